' Whole arrays passed to array parameters: the callee sees the caller's
' elements and bounds, its writes reach the caller, and a REDIM or ERASE of
' a dynamic array in the callee is what the caller has afterwards. A fixed
' array keeps its size: a REDIM of it through the parameter raises error 10
' and changes nothing.
' Every call form takes them: CALL, a bare name, parentheses, a FUNCTION.
' PRINT writes a float truncated, so fractions print scaled.
GLOBAL g() AS QUAD

SUB Rev(a() AS LONG)
  ARRAY REVERSE a()
END SUB

SUB Fill(a() AS LONG, BYVAL start AS LONG)
  LOCAL i AS LONG
  FOR i = LBOUND(a) TO UBOUND(a)
    a(i) = start + i
  NEXT
END SUB

FUNCTION Total(v() AS DOUBLE) AS DOUBLE
  LOCAL i AS LONG, t AS DOUBLE
  FOR i = LBOUND(v) TO UBOUND(v)
    t = t + v(i)
  NEXT
  FUNCTION = t
END FUNCTION

FUNCTION Span(a() AS LONG) AS LONG
  FUNCTION = UBOUND(a) - LBOUND(a) + 1
END FUNCTION

SUB Grow(s() AS STRING)
  REDIM PRESERVE s(3)
  s(3) = "three"
  s(0) = s(0) + "!"
END SUB

SUB Shrink(s() AS STRING)
  REDIM PRESERVE s(0)
END SUB

SUB Drop(q() AS QUAD)
  ERASE q
END SUB

SUB Twice(q() AS QUAD)
  LOCAL i AS LONG
  FOR i = 0 TO UBOUND(q)
    q(i) = q(i) * 2
  NEXT
END SUB

SUB Inner(a() AS LONG)
  a(LBOUND(a)) = 99
END SUB

SUB Outer(a() AS LONG)
  Inner a()
  REDIM PRESERVE a(1 TO 4)
END SUB

FUNCTION PBMAIN() AS LONG
  DIM x(1 TO 3) AS LONG
  x(1) = 1 : x(2) = 2 : x(3) = 3
  Rev x()
  PRINT "rev"; x(1); x(2); x(3)
  CALL Rev(x())
  PRINT "call"; x(1); x(2); x(3)
  Rev(x())
  PRINT "paren"; x(1); x(2); x(3)
  Fill x(), 10
  PRINT "fill"; x(1); x(2); x(3)
  PRINT "span"; Span(x()); Span(x()) * 2

  DIM d(2) AS DOUBLE
  d(0) = 1.5 : d(1) = 2.25 : d(2) = 3
  PRINT "total"; Total(d()) * 100

  DIM s() AS STRING
  REDIM s(1)
  s(0) = "a" : s(1) = "b"
  Grow s()
  PRINT "grow"; UBOUND(s); s(0); s(1); s(2); s(3)
  Shrink s()
  PRINT "shrink"; UBOUND(s); s(0)

  DIM f(2) AS STRING
  f(0) = "x" : f(1) = "y" : f(2) = "z"
  Shrink f()
  PRINT "fixed"; UBOUND(f); f(0); "["; f(1); "]["; f(2); "] err"; ERR
  ERRCLEAR
  Grow f()
  PRINT "fixed"; UBOUND(f); f(0); f(1); f(2); " err"; ERR

  REDIM g(2)
  g(0) = 5 : g(1) = 6 : g(2) = 7
  Twice g()
  PRINT "global"; g(0); g(1); g(2)
  Drop g()
  PRINT "erased"; UBOUND(g) + 1

  DIM n() AS LONG
  REDIM n(1 TO 2)
  Outer n()
  PRINT "nested"; LBOUND(n); UBOUND(n); n(1)
END FUNCTION
