' A type suffix at a use is the name's own type: a name declared, made by
' its first store, passed as a parameter, declared GLOBAL or named by a
' FUNCTION is written with the suffix of its type (or, for the 64-bit
' integers INTEGER, LONG and QUAD, any of theirs) and reaches the same
' place. A builtin spelt with a suffix that no variable of the program's
' key takes (TIME$ beside a LONG named time) stays the builtin.
GLOBAL total AS DOUBLE
GLOBAL tally() AS LONG

FUNCTION Half#(BYVAL v AS DOUBLE)
  Half# = v / 2
END FUNCTION

FUNCTION Label$(BYVAL n AS LONG)
  Label = "n" + FORMAT$(n)
END FUNCTION

SUB Add(BYVAL amount#, BYREF into AS LONG)
  total# = total# + amount#
  into& = into& + 1
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL count AS LONG, big AS QUAD, price AS CUR, ratio AS SINGLE, wide AS EXT, name AS STRING
  LOCAL time AS LONG
  count& = 5 : big&& = count% * 1000000000 : price## = 2.25 : ratio! = 0.5 : wide?? = 1.25
  name$ = "box"
  PRINT "count="; count; " count%="; count%; " count&&="; count&&; " big&="; big&
  PRINT "price##*2="; price## * 2; " ratio!!="; ratio!!; " wide??*4="; wide?? * 4
  PRINT "name$="; name$; " len(name$)="; LEN(name$)
  n% = 7 : s$ = "t" : d# = 0.5
  INCR n& : s$ = s$ + "u" : d# = d# * 3
  PRINT "n="; n; " n&&="; n&&; " s="; s; " d#="; d#
  DIM cells(2) AS DOUBLE
  DIM words$(1) AS STRING
  cells#(1) = 1.5 : words$(0) = "a" : words(1) = "b"
  PRINT "cells#(1)="; cells#(1); " words$="; words$(0); words(1)
  REDIM tally(3)
  Add 1.5, tally&(2)
  Add 2, tally%(2)
  PRINT "total="; total; " total#="; total#; " tally&&(2)="; tally&&(2)
  PRINT "Half#(5)="; Half#(5); " Half(3)="; Half(3); " Label$(4)="; Label$(4); " Label(9)="; Label(9)
  time = 12
  PRINT "time="; time; " time&="; time&; " len(TIME$)="; LEN(TIME$)
  FOR i& = 1 TO 3 : big&& = big&& + i% : NEXT i&&
  PRINT "big="; big
END FUNCTION
