' Statements that stand after a jump (EXIT FUNCTION, GOTO, RETURN) and
' before the next label are never run, whatever their kind; the code after
' the label runs as written. A jump written between SELECT CASE and its
' first CASE leaves the SELECT before any test.
FUNCTION Skips(BYVAL k AS LONG) AS LONG
  FUNCTION = k
  IF k > 5 THEN GOTO Later
  EXIT FUNCTION
  IF k THEN PRINT "never"
  FOR k = 1 TO 3 : PRINT "never"; k : NEXT
  DO : PRINT "never" : LOOP UNTIL k
  WHILE k < 0 : WEND
  ASSERT k = 99
  ERROR 5
  ON k GOTO Later, Later
  SELECT CASE k
    CASE 1 : PRINT "never"
  END SELECT
  k = k + 1000
Later:
  FUNCTION = k * 10
  EXIT FUNCTION
  INCR k
  ERRCLEAR
  REDIM a(3) AS LONG
END FUNCTION

FUNCTION Leading(BYVAL k AS LONG) AS STRING
  FUNCTION = "before"
  SELECT CASE k
    IF k = 2 THEN GOTO Out
    CASE 1 : FUNCTION = "one"
    CASE ELSE : FUNCTION = "else"
  END SELECT
  EXIT FUNCTION
Out:
  FUNCTION = "left before the tests"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  GOSUB Show
  PRINT Skips(3); Skips(7)
  FOR i = 1 TO 3
    PRINT Leading(i)
  NEXT
  EXIT FUNCTION
Show:
  PRINT "subroutine"
  RETURN
  PRINT "never"
  GOSUB Show
END FUNCTION
