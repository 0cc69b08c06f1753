' PRINT USING and USING$ of floating values and CUR amounts: the value is
' rounded half away from zero to the mask's fraction digits from its exact
' binary value (2.675 is a little below 2.675, 0.125 is exact), "#" and
' "0" pad with zeros, "," groups thousands and "$" leads. A value that
' rounds to zero loses its sign; one whose whole part is wider than the
' text can hold, an infinity or a NaN is written as PRINT writes it. Each
' line gives the folded constant, then the same value from a variable.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, c AS CUR, s AS SINGLE, n AS QUAD, v AS VARIANT, m AS STRING
  m = "#.##"
  d = 0.125 : PRINT "tie    "; USING$("#.##", 0.125); " "; USING$(m, d)
  d = -0.125 : PRINT "tie-   "; USING$("#.##", -0.125); " "; USING$(m, d)
  d = 2.675 : PRINT "below  "; USING$("#.##", 2.675); " "; USING$(m, d)
  d = 2.5 : PRINT "whole  "; USING$("#", 2.5); " "; USING$("#", d); " "; USING$("#", -d)
  d = 9.999 : PRINT "carry  "; USING$("#.##", 9.999); " "; USING$(m, d)
  d = -0.001 : PRINT "zero   "; USING$("#.##", -0.001); " "; USING$(m, d)
  d = 1234567.891 : PRINT "groups "; USING$("$#,###.##", 1234567.891); " "; USING$("$#,###.##", d)
  d = 0.5 : PRINT "point  "; USING$(".##", 0.5); " "; USING$(".##", d)
  d = 3.14159 : PRINT "pad    "; USING$("0000.000", 3.14159); " "; USING$("0000.000", d)
  d = 1E300 : PRINT "wide   "; USING$("#.##", 1E300); " "; USING$(m, d)
  d = 1E308 : d = d * 10 : PRINT "special "; USING$(m, d); " "; USING$(m, -d); " "; USING$(m, d - d)
  s = CSNG(0.1) : PRINT "single "; USING$("#.#########", CSNG(0.1)); " "; USING$("#.#########", s)
  c = 1.2345 : PRINT "cur    "; USING$("#.###", CCUR(1.2345)); " "; USING$("#.###", c)
  c = -1.2345 : PRINT "cur-   "; USING$("#.###", CCUR(-1.2345)); " "; USING$("#.###", c)
  c = 922337203685477.5807 : PRINT "cur top "; USING$("#,###.##", c)
  c = 12.5 : PRINT "cur pad "; USING$("#####.######", CCUR(12.5)); " "; USING$("#####.######", c)
  n = 42 : PRINT "int    "; USING$("###.#", 42); " "; USING$("###.#", n)
  v = 2.75 : PRINT "variant "; USING$("#.#", v)
  d = 2.555 : PRINT USING "##.##"; 2.555
  PRINT USING m; d
  PRINT USING "$###.##"; c
END FUNCTION
