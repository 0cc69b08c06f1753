' EXP is exact to within a unit of the last place at every size of its
' argument: e^700 is 1.0142320547350045E+304 to its last bit. Each line
' shows the bits of EXP(x) as a QUAD in hexadecimal.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, x AS DOUBLE, i AS LONG
  DIM xs(9) AS DOUBLE
  xs(0) = 700 : xs(1) = -700 : xs(2) = 1 : xs(3) = 0.5 : xs(4) = 100
  xs(5) = 709.5 : xs(6) = -740 : xs(7) = 2.302585092994046 : xs(8) = -0.25 : xs(9) = 355.125
  FOR i = 0 TO 9
    x = xs(i)
    d = EXP(x)
    PRINT STR$(x); " "; HEX$(PEEK(QUAD, VARPTR(d))); " "; d
  NEXT
END FUNCTION
