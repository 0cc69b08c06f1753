' ARRAY SORT orders each element kind by its own comparison: floats by
' value (negative ones too), texts by their bytes, integers as numbers;
' ASCEND is the default and DESCEND reverses it; only the elements from
' LBOUND to UBOUND take part. Large arrays check the order pairwise.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, bad AS LONG, seed AS QUAD, before AS DOUBLE, after AS DOUBLE

  DIM d(1 TO 5) AS DOUBLE
  d(1) = 2.5 : d(2) = -1.25 : d(3) = 10 : d(4) = 0.5 : d(5) = -3
  ARRAY SORT d()
  PRINT "double";
  FOR i = 1 TO 5 : PRINT " "; d(i) * 100; : NEXT : PRINT
  ARRAY SORT d(), DESCEND
  PRINT "double descend";
  FOR i = 1 TO 5 : PRINT " "; d(i) * 100; : NEXT : PRINT

  REDIM g(3) AS SINGLE
  g(0) = 0.75 : g(1) = -0.5 : g(2) = 0.25 : g(3) = -2
  ARRAY SORT g() ASCEND
  PRINT "single";
  FOR i = 0 TO 3 : PRINT " "; g(i) * 100; : NEXT : PRINT

  REDIM s(5) AS STRING
  s(0) = "pear" : s(1) = "Apple" : s(2) = "apple" : s(3) = "" : s(4) = "app" : s(5) = "Zebra"
  ARRAY SORT s()
  PRINT "string";
  FOR i = 0 TO 5 : PRINT " ["; s(i); "]"; : NEXT : PRINT
  ARRAY SORT s(), DESCEND
  PRINT "string descend";
  FOR i = 0 TO 5 : PRINT " ["; s(i); "]"; : NEXT : PRINT

  DIM n(2 TO 5) AS LONG
  n(2) = 5 : n(3) = -7 : n(4) = 0 : n(5) = 2
  ARRAY SORT n(), DESCEND
  PRINT "long descend";
  FOR i = 2 TO 5 : PRINT " "; n(i); : NEXT : PRINT
  ARRAY SORT n()
  PRINT "long";
  FOR i = 2 TO 5 : PRINT " "; n(i); : NEXT : PRINT

  REDIM q(2) AS QUAD
  q(0) = 4000000000000 : q(1) = -4000000000000 : q(2) = 1
  ARRAY SORT q()
  PRINT "quad "; q(0); " "; q(1); " "; q(2)

  ' 2000 doubles from a fixed sequence: ascending pairwise, same sum.
  REDIM big(1999) AS DOUBLE
  seed = 12345
  FOR i = 0 TO 1999
    seed = (seed * 1103515245 + 12345) MOD 2147483648
    big(i) = (seed MOD 100000) / 8 - 6000
    before = before + big(i)
  NEXT
  ARRAY SORT big()
  FOR i = 1 TO 1999
    IF big(i - 1) > big(i) THEN bad = bad + 1
  NEXT
  FOR i = 0 TO 1999 : after = after + big(i) : NEXT
  PRINT "big double out of order "; bad; " sum moved "; before - after
  ARRAY SORT big(), DESCEND
  bad = 0
  FOR i = 1 TO 1999
    IF big(i - 1) < big(i) THEN bad = bad + 1
  NEXT
  PRINT "big double descend out of order "; bad

  ' 500 texts of hex digits.
  REDIM t(499) AS STRING
  FOR i = 0 TO 499
    seed = (seed * 1103515245 + 12345) MOD 2147483648
    t(i) = HEX$(seed MOD 1000000)
  NEXT
  ARRAY SORT t()
  bad = 0
  FOR i = 1 TO 499
    IF t(i - 1) > t(i) THEN bad = bad + 1
  NEXT
  PRINT "big string out of order "; bad
END FUNCTION
