' Arrays: storage for every element of fixed arrays of any size (also
' GLOBAL ones), counts computed where DIM and REDIM stand, REDIM PRESERVE
' after ERASE, a GLOBAL dynamic array REDIMmed in a SUB and read elsewhere,
' UBOUND and LBOUND from the real bounds, elements read and written in their
' own kind, subscripts outside an array kept away from its neighbours, and
' ARRAY SORT and JOIN$ over LBOUND to UBOUND.
GLOBAL g() AS LONG
GLOBAL fixed(100) AS LONG
GLOBAL wide(3000) AS LONG
GLOBAL words() AS STRING

SUB Grow(BYVAL n AS LONG)
  LOCAL i AS LONG
  REDIM g(n)
  FOR i = 0 TO n
    g(i) = i * 10
  NEXT
END SUB

SUB FillGlobals
  fixed(0) = 1
  fixed(100) = 100
  wide(3000) = 3
  REDIM words(2)
  words(0) = "alpha"
  words(1) = "beta"
  words(2) = "gamma"
END SUB

FUNCTION WideSum() AS LONG
  FUNCTION = wide(0) + wide(3000) + fixed(100)
END FUNCTION

SUB Append(BYREF s AS STRING)
  s = s + "+"
END SUB

SUB Twice(BYREF n AS LONG)
  n = n * 2
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, n AS LONG, total AS QUAD, sep AS STRING
  LOCAL before AS LONG
  DIM a(2000) AS LONG
  LOCAL after AS LONG
  before = 11
  after = 22
  FOR i = 0 TO 2000
    a(i) = i
  NEXT
  FOR i = 0 TO 2000
    total = total + a(i)
  NEXT
  PRINT "fixed 2001 "; total; " "; LBOUND(a); " "; UBOUND(a)
  i = 2001
  a(i) = 99
  i = -1
  a(i) = 98
  PRINT "outside "; before; " "; after; " "; a(2000); " "; a(0)

  DIM h(100000) AS LONG
  h(100000) = 7
  PRINT "large "; h(100000) + h(0); " "; UBOUND(h)

  n = 7
  DIM b(n) AS LONG
  FOR i = 0 TO n
    b(i) = i
  NEXT
  total = 0
  FOR i = 0 TO UBOUND(b)
    total = total + b(i)
  NEXT
  PRINT "dim by variable "; total; " "; LBOUND(b); " "; UBOUND(b)
  REDIM c(n)
  PRINT "redim by variable "; LBOUND(c); " "; UBOUND(c)
  DIM d(2 TO n + 1) AS LONG
  PRINT "dim to "; LBOUND(d); " "; UBOUND(d)
  DIM e() AS LONG
  REDIM e(3)
  PRINT "declared then redim "; LBOUND(e); " "; UBOUND(e)
  n = -5
  REDIM z(n)
  PRINT "negative "; UBOUND(z)

  REDIM p(2)
  p(2) = 5
  ERASE p()
  PRINT "erased "; UBOUND(p)
  REDIM PRESERVE p(4)
  p(4) = 4
  PRINT "preserve after erase "; p(4); " "; p(2); " "; UBOUND(p)
  REDIM q(2)
  q(0) = 1
  q(1) = 2
  q(2) = 3
  REDIM PRESERVE q(5)
  PRINT "preserve grows "; q(0) + q(1) + q(2); " "; q(5); " "; UBOUND(q)
  REDIM PRESERVE q(1)
  PRINT "preserve shrinks "; UBOUND(q); " "; q(1)
  REDIM q(2)
  PRINT "redim clears "; q(0) + q(1) + q(2)

  Grow 4
  PRINT "global redim in a sub "; g(4); " "; UBOUND(g); " "; LBOUND(g)
  Grow 6
  PRINT "again "; g(6); " "; UBOUND(g)
  FillGlobals
  PRINT "global fixed "; fixed(0) + fixed(100); " "; UBOUND(fixed); " "; WideSum(); " "; UBOUND(wide)
  PRINT "global strings "; words(0); " "; words(2); " "; UBOUND(words)

  DIM s(2) AS STRING
  s(1) = "hi"
  s(2) = s(1) + "!"
  Append s(1)
  PRINT "strings ["; s(0); "] "; s(1); " "; s(2)
  DIM t(1 TO 3) AS STRING
  t(1) = "a"
  t(2) = "b"
  t(3) = "c"
  sep = "-"
  PRINT "join "; JOIN$(t(), ","); " "; JOIN$(s(), "/"); " "; JOIN$(words(), sep)
  DIM r(3) AS DOUBLE
  r(1) = 2.5
  r(2) = r(1) * 2
  PRINT "doubles "; r(2) * 10; " "; r(1) * 100
  b(3) = 21
  Twice b(3)
  PRINT "element byref "; b(3)

  DIM w(1 TO 4) AS LONG
  w(1) = 4
  w(2) = 2
  w(3) = 3
  w(4) = 1
  ARRAY SORT w()
  PRINT "sort 1 to 4 "; w(1); w(2); w(3); w(4)
  REDIM v(3)
  v(0) = 3
  v(1) = 0
  v(2) = 2
  v(3) = 1
  ARRAY SORT v()
  PRINT "sort redim "; v(0); v(1); v(2); v(3)
  ' One REDIM re-dimensions every array of its list; an array without an
  ' AS of its own takes the type written after it, and PRESERVE keeps the
  ' elements of each.
  LOCAL k AS LONG
  REDIM r1(2), r2(4) AS DOUBLE, r3(1 TO 3) AS STRING
  r1(2) = 7 : r2(4) = 2.5 : r3(3) = "three"
  PRINT "redim list "; UBOUND(r1); UBOUND(r2); UBOUND(r3); " "; r1(2) * 2; r2(4) * 2; " "; r3(3)
  REDIM PRESERVE r1(k + 5), r3(6)
  r3(6) = "six"
  PRINT "redim preserve list "; UBOUND(r1); UBOUND(r2); UBOUND(r3); " "; r1(2); " "; r3(3); r3(6)
END FUNCTION
