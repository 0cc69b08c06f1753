' Labels, GOTO, GOSUB/RETURN, ON GOTO/GOSUB, EXIT and ITERATE, EXIT FUNCTION.
FUNCTION FirstOver(BYVAL limit AS LONG) AS LONG
  LOCAL i AS LONG
  FOR i = 1 TO 100
    IF i * i > limit THEN
      FUNCTION = i
      EXIT FUNCTION
    END IF
  NEXT
  FUNCTION = -1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, k AS LONG, s AS LONG
  n = 0
again:
  n = n + 1
  IF n < 3 THEN GOTO again
  PRINT "n="; n
  GOSUB addten
  GOSUB addten
  PRINT "after gosub "; n
  ON 1 GOTO zero, one, two
zero:
  PRINT "zero"
one:
  PRINT "one"
  k = 2
  ON k GOSUB p0, p1, p2
  PRINT "back"
  FOR k = 1 TO 10
    IF k MOD 2 = 0 THEN ITERATE FOR
    IF k > 7 THEN EXIT FOR
    s = s + k
  NEXT
  PRINT "odd sum "; s
  k = 0
  DO
    INCR k
    IF k = 5 THEN EXIT DO
  LOOP
  PRINT "k="; k
  PRINT "first over 50: "; FirstOver(50)
  GOTO done
two:
  PRINT "never"
p0:
  PRINT "p0"
  RETURN
p1:
  PRINT "p1"
  RETURN
p2:
  PRINT "p2"
  RETURN
addten:
  n = n + 10
  RETURN
done:
  FUNCTION = 7
END FUNCTION
