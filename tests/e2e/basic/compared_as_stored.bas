' SELECT CASE AS LONG converts its selector as a store into a LONG does
' (a float cut toward zero, a VARIANT's number) before the tests, which then
' compare that whole number with each label as a comparison does: 1.25 takes
' CASE 1, not CASE 1.25. ARRAY SCAN compares the value with each element as
' a comparison does too: 2.5 is not found in a LONG array holding 2 (as
' CASE 2.5 does not take 2), and a VARIANT is compared by what it holds.
FUNCTION AsLong(BYVAL d AS DOUBLE) AS STRING
  SELECT CASE AS LONG d
    CASE 1.25
      FUNCTION = "1.25"
    CASE 1
      FUNCTION = "1"
    CASE -1
      FUNCTION = "-1"
    CASE 2 TO 3
      FUNCTION = "2 TO 3"
    CASE ELSE
      FUNCTION = "else"
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, v AS VARIANT, n AS LONG, q AS QUAD, c AS CUR
  DIM l(4) AS LONG, f(2) AS DOUBLE, b(1 TO 3) AS BYTE

  PRINT "AS LONG 1.25: "; AsLong(1.25); "  1.99: "; AsLong(1.99); "  -1.75: "; AsLong(-1.75)
  PRINT "AS LONG 3.5: "; AsLong(3.5); "  0.5: "; AsLong(0.5)
  d = 1.25
  SELECT CASE d
    CASE 1.25
      PRINT "without AS LONG 1.25 takes CASE 1.25"
  END SELECT
  v = 2.75
  SELECT CASE AS LONG v
    CASE 2
      PRINT "AS LONG of a VARIANT 2.75 takes CASE 2"
    CASE ELSE
      PRINT "AS LONG of a VARIANT: else"
  END SELECT
  c = 7.9
  SELECT CASE AS LONG c
    CASE 7
      PRINT "AS LONG of a CUR 7.9 takes CASE 7"
  END SELECT

  l(0) = 5 : l(1) = 2 : l(2) = 7 : l(3) = 3 : l(4) = -2
  ARRAY SCAN l() 2.5, n : PRINT "scan 2.5:"; n
  ARRAY SCAN l() 2, n : PRINT "scan 2:"; n
  ARRAY SCAN l() 2.0, n : PRINT "scan 2.0:"; n
  d = 7 : ARRAY SCAN l() d, n : PRINT "scan double 7:"; n
  d = -2.5 : ARRAY SCAN l() d, n : PRINT "scan double -2.5:"; n
  v = 3 : ARRAY SCAN l() v, n : PRINT "scan VARIANT 3:"; n
  v = 3.5 : ARRAY SCAN l() v, n : PRINT "scan VARIANT 3.5:"; n
  c = 5 : ARRAY SCAN l() c, n : PRINT "scan CUR 5:"; n
  q = 7 : ARRAY SCAN l() q, n : PRINT "scan QUAD 7:"; n
  f(0) = 1.5 : f(1) = 2 : f(2) = 2.5
  ARRAY SCAN f() 2, n : PRINT "scan doubles 2:"; n
  ARRAY SCAN f() 2.5, n : PRINT "scan doubles 2.5:"; n
  v = 1.5 : ARRAY SCAN f() v, n : PRINT "scan doubles VARIANT 1.5:"; n
  b(1) = 10 : b(2) = 20 : b(3) = 30
  ARRAY SCAN b() 20.5, n : PRINT "scan bytes 20.5:"; n
  ARRAY SCAN b() 20, n : PRINT "scan bytes 20:"; n
END FUNCTION
