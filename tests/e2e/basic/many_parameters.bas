' Routines with many parameters (more than travel in registers): integer,
' DOUBLE, SINGLE, QUAD and STRING parameters BYVAL and BYREF mixed in one
' list, results of such calls used as arguments of further calls, and a
' polynomial evaluated at float points.
FUNCTION Mix(BYVAL a AS LONG, BYVAL b AS DOUBLE, BYVAL c AS QUAD, BYVAL d AS SINGLE, BYVAL e AS STRING, BYVAL f AS LONG, BYVAL g AS DOUBLE, BYVAL h AS LONG) AS DOUBLE
  FUNCTION = a + b * 10 + c * 100 + d * 1000 + LEN(e) * 10000 + f * 100000 + g * 1000000 + h * 10000000
END FUNCTION
SUB Many(BYREF a AS LONG, BYREF b AS DOUBLE, BYREF c AS STRING, BYVAL d AS LONG, BYREF e AS QUAD, BYVAL f AS DOUBLE, BYREF g AS LONG)
  a = a + d : b = b * f : c = c + "!" : e = e - d : g = a + g
END SUB
FUNCTION Poly(BYVAL x AS DOUBLE, BYVAL c0 AS DOUBLE, BYVAL c1 AS DOUBLE, BYVAL c2 AS DOUBLE, BYVAL c3 AS DOUBLE, BYVAL c4 AS DOUBLE) AS DOUBLE
  FUNCTION = (((c4 * x + c3) * x + c2) * x + c1) * x + c0
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS DOUBLE, c AS STRING, e AS QUAD, g AS LONG, i AS LONG, acc AS DOUBLE
  PRINT Mix(1, 2, 3, 4, "abcde", 6, 7, 8)
  a = 1 : b = 1.5 : c = "hi" : e = 100 : g = 7
  FOR i = 1 TO 3
    Many a, b, c, i, e, 2, g
  NEXT
  PRINT a; " "; b * 10; " "; c; " "; e; " "; g
  FOR i = -2 TO 2
    acc = acc + Poly(i / 2.0, 1, -2, 3, -4, 5)
  NEXT
  PRINT acc * 1000
  PRINT Poly(Mix(0, 0, 0, 0, "", 0, 0, 0) + 1, Poly(1, 1, 1, 1, 1, 1), 0, 0, 0, 0) + Mix(1, 0.5, 0, 0, "x", 0, 0, 0)
END FUNCTION
