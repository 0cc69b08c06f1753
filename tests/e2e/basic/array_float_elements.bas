' DOUBLE, SINGLE and EXT elements keep their fractions through stores,
' arithmetic, loops, exchanges and calls; REDIM PRESERVE keeps every element,
' also with a count computed from UBOUND, whether it grows or shrinks the
' array. Fractions are printed scaled up, so each shows as a whole number
' where it can.
FUNCTION Mean(BYVAL a AS DOUBLE, BYVAL b AS DOUBLE) AS DOUBLE
  FUNCTION = (a + b) / 2
END FUNCTION

SUB Bump(BYREF x AS DOUBLE)
  x = x + 0.125
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS DOUBLE
  DIM d(4) AS DOUBLE
  DIM s(2) AS SINGLE
  DIM e(1) AS EXT

  d(0) = 2.75
  d(1) = d(0) / 2
  d(2) = Mean(d(0), d(1))
  d(3) = 1 / 3.0
  PRINT "stores "; d(0) * 100; " "; d(1) * 1000; " "; d(2) * 10000; " "; d(3) * 1000000
  FOR i = 0 TO 4
    d(i) = i + 0.5
  NEXT
  FOR i = 0 TO 4
    total = total + d(i)
  NEXT
  PRINT "loop "; total * 10; " "; d(4) * 10
  total = d(0) : d(0) = d(4) : d(4) = total
  PRINT "exchanged "; d(0) * 10; " "; d(4) * 10
  Bump d(1)
  PRINT "byref element "; d(1) * 1000
  s(1) = 0.25
  s(2) = s(1) * 3
  e(1) = -1.875
  PRINT "single ext "; s(2) * 100; " "; e(1) * 1000
  d(2) = d(2) + 1
  PRINT "added "; d(2) * 10

  REDIM r(2) AS DOUBLE
  r(0) = 0.5 : r(1) = 1.5 : r(2) = 2.5
  REDIM PRESERVE r(UBOUND(r) + 2)
  r(4) = r(0) + r(2)
  PRINT "grown "; UBOUND(r);
  FOR i = 0 TO UBOUND(r) : PRINT " "; r(i) * 10; : NEXT : PRINT
  REDIM PRESERVE r(UBOUND(r) - 3)
  PRINT "shrunk "; UBOUND(r); " "; r(0) * 10; " "; r(1) * 10

  REDIM k(1) AS LONG
  k(0) = 11 : k(1) = 22
  FOR i = 1 TO 3
    REDIM PRESERVE k(UBOUND(k) + 1)
    k(UBOUND(k)) = k(UBOUND(k) - 1) + 11
  NEXT
  PRINT "long grown "; UBOUND(k);
  FOR i = LBOUND(k) TO UBOUND(k) : PRINT " "; k(i); : NEXT : PRINT

  REDIM t(0) AS STRING
  t(0) = "a"
  REDIM PRESERVE t(UBOUND(t) + 1)
  t(1) = t(0) + "b"
  REDIM PRESERVE t(UBOUND(t) + 1)
  PRINT "text grown "; UBOUND(t); " "; t(0); " "; t(1); " ["; t(2); "]"
END FUNCTION
