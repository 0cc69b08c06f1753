' The main road: variables, FOR/NEXT, WHILE/WEND, DO/LOOP, IF blocks,
' SELECT CASE, SUB and FUNCTION calls, PRINT and the exit code.
SUB Show(BYVAL label AS STRING, BYVAL n AS LONG)
  PRINT label; n
END SUB

FUNCTION Twice(BYVAL x AS LONG) AS LONG
  FUNCTION = x * 2
END FUNCTION

FUNCTION Classify(BYVAL n AS LONG) AS LONG
  SELECT CASE n
    CASE 0
      FUNCTION = 100
    CASE 1, 2
      FUNCTION = 200
    CASE 3 TO 9
      FUNCTION = 300
    CASE IS >= 10
      FUNCTION = 400
    CASE ELSE
      FUNCTION = 500
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG
  FOR i = 1 TO 4
    total = total + Twice(i)
  NEXT
  Show "sum=", total
  WHILE total > 15
    total = total - 2
  WEND
  Show "while=", total
  DO
    INCR total
  LOOP UNTIL total >= 18
  Show "do=", total
  FOR i = 3 TO 1 STEP -1
    PRINT i;
  NEXT
  PRINT
  IF total = 18 THEN
    PRINT "eighteen"
  ELSEIF total = 19 THEN
    PRINT "nineteen"
  ELSE
    PRINT "other"
  END IF
  IF total > 100 THEN PRINT "big" ELSE PRINT "small"
  PRINT Classify(0); Classify(2); Classify(5); Classify(12); Classify(-1)
  FUNCTION = total + 3
END FUNCTION
