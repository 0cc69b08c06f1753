' A SELECT CASE whose only clause is CASE ELSE runs that clause. Statements
' written between SELECT CASE and its first CASE run before the tests, in
' their order, also when they hold an IF or a loop of their own; the tests
' compare the selector's value at the SELECT line, a text as a number, so a
' statement there that changes the selector's variable changes no test.
FUNCTION Kind(BYVAL k AS LONG) AS STRING
  SELECT CASE k
    CASE ELSE
      FUNCTION = "anything"
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL k AS LONG, n AS LONG, i AS LONG, s AS STRING
  k = 3
  SELECT CASE k
    CASE ELSE
      PRINT "else only"
  END SELECT
  PRINT Kind(5)
  SELECT CASE k
    n = 7
    CASE ELSE
      PRINT "else after"; n
  END SELECT
  FOR i = 1 TO 4
    SELECT CASE i
      IF i = 2 THEN n = n + 100 ELSE n = n + 1
      DO WHILE n > 200 : n = n - 50 : LOOP
      CASE 1 : PRINT "one"; n
      CASE 2, 3 : PRINT "two or three"; n
      CASE ELSE : PRINT "else"; n
    END SELECT
  NEXT
  s = "b"
  SELECT CASE s
    IF LEN(s) = 1 THEN s = s + s
    CASE "bb" : PRINT "doubled"
    CASE ELSE : PRINT "kept"
  END SELECT
END FUNCTION
