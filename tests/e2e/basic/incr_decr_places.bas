' INCR and DECR of an array element or a record field: the place changes by
' the amount (1 when none is given) in its own kind, with the subscript
' evaluated where the statement stands; a BYTE field keeps its width.
TYPE Pt
  x AS LONG
  d AS DOUBLE
  b AS BYTE
END TYPE
FUNCTION PBMAIN() AS LONG
  DIM a(3) AS LONG
  DIM f(2) AS DOUBLE
  LOCAL p AS Pt, i AS LONG
  a(1) = 5
  INCR a(1)
  i = 2
  INCR a(i), 10
  DECR a(i - 1), 3
  PRINT a(1); a(2); a(3)
  f(1) = 1.5
  INCR f(1), 0.25
  DECR f(1)
  PRINT f(1) * 100
  p.x = 3 : p.d = 2.5 : p.b = 255
  INCR p.x
  DECR p.d, 0.5
  INCR p.b
  PRINT p.x; p.d * 10; p.b
  FOR i = 0 TO 3
    INCR a(i), i
  NEXT
  PRINT a(0); a(1); a(2); a(3)
END FUNCTION
