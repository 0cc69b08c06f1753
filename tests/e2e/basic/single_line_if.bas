' Single-line IF: every statement after THEN belongs to the IF, every
' statement after ELSE to the ELSE; an ELSE after a nested single-line IF
' belongs to the inner IF.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS LONG, y AS LONG, n AS LONG
  x = 0
  IF x = 1 THEN PRINT "a" : PRINT "b"
  PRINT "1 after false THEN"
  x = 1
  IF x = 1 THEN PRINT "c" : PRINT "d" ELSE PRINT "e" : PRINT "f"
  x = 0
  IF x = 1 THEN PRINT "c" : PRINT "d" ELSE PRINT "e" : PRINT "f"
  y = 2
  IF x = 0 THEN IF y = 1 THEN PRINT "g" ELSE PRINT "h"
  IF x = 1 THEN IF y = 1 THEN PRINT "i" ELSE PRINT "j"
  IF x = 0 THEN PRINT "k" : IF y = 2 THEN PRINT "l" : PRINT "m" ELSE PRINT "n"
  IF x = 0 THEN PRINT "o" : IF y = 3 THEN PRINT "p" ELSE PRINT "q" : PRINT "r"
  n = 0
  IF x = 1 THEN n = n + 1 : n = n + 10
  PRINT "n "; n
  IF x = 0 THEN n = n + 1 : n = n + 10
  PRINT "n "; n
  IF x = 0 THEN PRINT "s" ELSE PRINT "t" : n = 99
  PRINT "n "; n
  PRINT "u" : IF x = 1 THEN PRINT "v" : PRINT "w"
  PRINT "x: a colon in text" : IF x = 0 THEN PRINT "y: in text" : PRINT "z"
END FUNCTION
