' RESUME NEXT inside FOR, SELECT CASE, DO and IF blocks and in a GOSUB: each
' goes on with the statement after the one that failed, in its block.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  LOCAL x AS LONG
  ON ERROR GOTO H
  FOR i = 1 TO 4
    SELECT CASE i
      CASE 1
        PRINT "one"
      CASE 2
        ERROR 2
        PRINT "two"
      CASE 3
      CASE ELSE
        PRINT "else"; i
    END SELECT
  NEXT i
  x = 0
  DO WHILE x < 3
    x = x + 1
    IF x = 2 THEN
      ERROR 12
    ELSE
      PRINT "x"; x
    END IF
  LOOP
  GOSUB Sub1
  PRINT "end"
  EXIT FUNCTION
Sub1:
  PRINT "in gosub"
  ERROR 99
  PRINT "after 99"
  RETURN
H:
  PRINT "H"; ERR
  RESUME NEXT
END FUNCTION
