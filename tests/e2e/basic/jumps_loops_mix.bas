' Jumps and loops together: EXIT SUB, EXIT FOR and ITERATE FOR in nested
' loops, ITERATE DO in a DO ... LOOP WHILE, GOSUB to a label after EXIT
' FUNCTION, ON ... GOTO (selector 1 picks the first label), WHILE/WEND
' with a negative end, FOR with fractional and negative STEPs, a FOR that
' never runs, and the MID$ statement.
SUB Show(BYVAL n AS LONG)
  IF n < 0 THEN EXIT SUB
  PRINT "show"; n
END SUB
FUNCTION Pick(BYVAL k AS LONG) AS STRING
  ON k GOTO One, Two
  FUNCTION = "none"
  EXIT FUNCTION
One:
  FUNCTION = "one"
  EXIT FUNCTION
Two:
  FUNCTION = "two"
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, j AS LONG, hits AS LONG, s AS STRING, d AS DOUBLE, n AS LONG
  Show -1
  Show 3
  FOR i = 1 TO 5
    FOR j = 1 TO 5
      IF j > i THEN EXIT FOR
      IF (i + j) MOD 2 = 1 THEN ITERATE FOR
      hits = hits + 1
    NEXT j
  NEXT i
  PRINT "hits"; hits
  i = 0
  DO
    i = i + 1
    IF i MOD 3 = 0 THEN ITERATE DO
    s = s + STR$(i)
  LOOP WHILE i < 10
  PRINT s
  GOSUB Sub1
  PRINT Pick(1); Pick(2); Pick(3); Pick(0)
  i = 5
  WHILE i > 0
    i = i - 2
  WEND
  PRINT "while"; i
  FOR d = 0 TO 1 STEP 0.25
    PRINT d * 4;
  NEXT
  PRINT
  n = 0
  FOR d = 1 TO 0 STEP -0.5
    n = n + 1
  NEXT
  PRINT "down"; n
  FOR n = 1 TO 0
    PRINT "never"
  NEXT
  PRINT "n"; n
  s = "abcdef"
  MID$(s, 2, 3) = "XYZ"
  PRINT s
  MID$(s, 5, 9) = "12345"
  PRINT s
  FUNCTION = hits
  EXIT FUNCTION
Sub1:
  PRINT "in gosub"
  RETURN
END FUNCTION
