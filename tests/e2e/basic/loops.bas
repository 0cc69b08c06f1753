' Loop forms: FOR over a DOUBLE with a float STEP, a FOR whose end changes in
' the body (the end is read once, when the loop starts), STEP 0 counted as
' 1, DO WHILE / DO UNTIL / LOOP WHILE, WHILE that never runs, nested loops
' with EXIT and ITERATE reaching the right loop.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, i AS LONG, j AS LONG, n AS LONG, limit AS LONG
  n = 0
  FOR d = 0.5 TO 2 STEP 0.5
    INCR n
  NEXT
  PRINT "double steps "; n
  n = 0
  FOR d = 3 TO 1 STEP -1
    INCR n
  NEXT
  PRINT "down "; n
  limit = 3
  n = 0
  FOR i = 1 TO limit
    INCR n
    IF i = 1 THEN limit = 5
  NEXT
  PRINT "moving end "; n; " i "; i
  n = 0
  FOR i = 1 TO 3 STEP 0
    INCR n
  NEXT
  PRINT "step zero "; n
  n = 0
  WHILE n > 0
    PRINT "never"
  WEND
  DO WHILE n < 4
    INCR n
  LOOP
  DO UNTIL n >= 6
    INCR n
  LOOP
  DO
    INCR n
  LOOP WHILE n < 9
  PRINT "do forms "; n
  n = 0
  FOR i = 1 TO 3
    j = 0
    DO
      INCR j
      IF j = 2 THEN ITERATE DO
      IF j > 3 THEN EXIT DO
      n = n + 10
    LOOP
    IF i = 2 THEN EXIT FOR
  NEXT
  PRINT "nested "; n; " i "; i
  FUNCTION = n
END FUNCTION
