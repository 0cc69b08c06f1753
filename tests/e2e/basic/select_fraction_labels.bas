' A CASE label with a fraction, tested against a whole-number selector, is
' compared as a number with its fraction: CASE 2.5 does not take 2, and
' CASE 1.5 TO 2.2 takes 2. Whole-number labels keep their integer tests.
FUNCTION Pick(BYVAL i AS LONG) AS STRING
  SELECT CASE i
    CASE 2.5 : FUNCTION = "two and a half"
    CASE 1.5 TO 2.2 : FUNCTION = "between 1.5 and 2.2"
    CASE < 0.5 : FUNCTION = "below 0.5"
    CASE 3, 3.5 : FUNCTION = "three"
    CASE IS >= 9.75 : FUNCTION = "9.75 or more"
    CASE ELSE : FUNCTION = "other"
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, q AS QUAD, c AS CUR, d AS DOUBLE
  FOR i = -1 TO 10
    PRINT i; " "; Pick(i)
  NEXT
  q = 7
  d = 7.25
  SELECT CASE q
    CASE d : PRINT "q is d"
    CASE d - 0.25 : PRINT "q is d - 0.25"
  END SELECT
  c = 1.5
  i = 1
  SELECT CASE i
    CASE c : PRINT "i is c"
    CASE c - 0.5 : PRINT "i is c - 0.5"
  END SELECT
END FUNCTION
