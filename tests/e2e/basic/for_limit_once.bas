' A FOR loop evaluates its limit once, when the loop starts, as it does
' its start: a body that changes what the limit reads (the counter itself,
' a variable, a global, a text's length) does not change the number of
' passes. Every kind of counter, STEP up and down, EXIT FOR and ITERATE
' FOR, nested loops whose inner limit the body moves, a limit that needs a
' routine call, and a jump within the body, which keeps the limit computed
' at the FOR line (a jump into the body from outside is refused).
GLOBAL g AS LONG
GLOBAL calls AS LONG

FUNCTION Limit(BYVAL n AS LONG) AS LONG
  calls = calls + 1
  FUNCTION = n
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, n AS LONG, c AS LONG, j AS LONG, m AS LONG
  LOCAL bt AS BYTE, w AS WORD, dw AS DWORD, it AS INTEGER, q AS QUAD
  LOCAL sg AS SINGLE, d AS DOUBLE, e AS EXT, cu AS CUR, s AS STRING

  i = 5
  FOR i = i TO i + 2 : c = c + 1 : NEXT
  PRINT "FOR i = i TO i + 2: passes="; c; " i="; i
  n = 10 : c = 0
  FOR i = 1 TO n : n = n - 1 : c = c + 1 : NEXT
  PRINT "limit lowered in the body: passes="; c; " n="; n
  n = 2 : c = 0
  FOR i = 1 TO n : n = n + 1 : c = c + 1 : NEXT
  PRINT "limit raised in the body: passes="; c; " n="; n
  n = 10 : c = 0
  FOR i = 1 TO i + n : i = i : c = c + 1 : NEXT
  PRINT "limit read from the counter before it starts: passes="; c

  n = 3 : c = 0
  FOR bt = 250 TO 250 + n : n = 0 : c = c + 1 : NEXT
  PRINT "BYTE: passes="; c
  n = 4 : c = 0
  FOR w = n TO 1 STEP -1 : n = 100 : c = c + 1 : NEXT
  PRINT "WORD down: passes="; c; " w="; w
  n = 5 : c = 0
  FOR dw = 1 TO n STEP 2 : n = 50 : c = c + 1 : NEXT
  PRINT "DWORD step 2: passes="; c; " dw="; dw
  n = 3 : c = 0
  FOR it = -n TO n : n = 0 : c = c + 1 : NEXT
  PRINT "INTEGER: passes="; c
  n = 1 : c = 0
  FOR q = 10 TO n STEP -3 : n = n + 5 : c = c + 1 : NEXT
  PRINT "QUAD down: passes="; c; " q="; q
  n = 3 : c = 0
  FOR sg = 1 TO n : n = 0 : c = c + 1 : NEXT
  PRINT "SINGLE: passes="; c
  n = 3 : c = 0
  FOR d = 0.5 TO n STEP 0.5 : n = n + 1 : c = c + 1 : NEXT
  PRINT "DOUBLE step 0.5: passes="; c; " d="; d
  n = 3 : c = 0
  FOR e = n TO 1 STEP -1 : n = 50 : c = c + 1 : NEXT
  PRINT "EXT down: passes="; c
  n = 2 : c = 0
  FOR cu = 0 TO n STEP 0.25 : n = 100 : c = c + 1 : NEXT
  PRINT "CUR step 0.25: passes="; c; " cu="; cu

  g = 4 : c = 0
  FOR i = 1 TO g
    g = g + 1
    IF i = 2 THEN ITERATE FOR
    c = c + 1
    IF i = 3 THEN EXIT FOR
  NEXT
  PRINT "GLOBAL limit, ITERATE and EXIT: counted="; c; " i="; i; " g="; g
  s = "abc" : c = 0
  FOR i = 1 TO LEN(s) : s = s + "x" : c = c + 1 : NEXT
  PRINT "LEN limit while the text grows: passes="; c; " s="; s
  calls = 0 : c = 0
  FOR i = 1 TO Limit(6) : c = c + 1 : NEXT
  PRINT "limit from a call: passes="; c; " calls="; calls

  c = 0 : m = 2
  FOR i = 1 TO 3
    FOR j = 1 TO m : m = m + 1 : c = c + 1 : NEXT
  NEXT
  PRINT "nested, inner limit moved: passes="; c; " m="; m

  c = 0
  FOR i = 10 TO 5 STEP -1
    GOTO Inside
    c = c + 100
Inside:
    c = c + 1
  NEXT
  PRINT "jump within the loop's body: passes="; c
END FUNCTION
