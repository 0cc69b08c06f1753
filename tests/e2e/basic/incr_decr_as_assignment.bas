' INCR place, amount and DECR place, amount give exactly what
' place = place + amount and place = place - amount give, in every kind of
' place (an integer kind cuts the fractional sum toward zero, a BYTE, WORD
' or DWORD wraps, a CUR keeps four places, SINGLE, DOUBLE and EXT keep the
' fraction, a VARIANT holds the sum) and for every place: a variable, an
' array element, a record field, a GLOBAL and a BYREF parameter. Each line
' prints the INCR or DECR result, then the assignment's.
TYPE Rec
  b AS BYTE
  w AS WORD
  dw AS DWORD
  i AS INTEGER
  l AS LONG
  q AS QUAD
  s AS SINGLE
  d AS DOUBLE
  e AS EXT
  c AS CUR
END TYPE
GLOBAL gl AS LONG, gc AS CUR, gs AS SINGLE

SUB ByRefLong(BYREF x AS LONG, BYREF y AS LONG)
  x = 4 : DECR x, 2.5
  y = 4 : y = y - 2.5
END SUB

SUB ByRefCur(BYREF x AS CUR, BYREF y AS CUR)
  x = 1 : INCR x, 0.00005
  y = 1 : y = y + 0.00005
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b1 AS BYTE, b2 AS BYTE, w1 AS WORD, w2 AS WORD, dw1 AS DWORD, dw2 AS DWORD
  LOCAL i1 AS INTEGER, i2 AS INTEGER, l1 AS LONG, l2 AS LONG, q1 AS QUAD, q2 AS QUAD
  LOCAL s1 AS SINGLE, s2 AS SINGLE, d1 AS DOUBLE, d2 AS DOUBLE, e1 AS EXT, e2 AS EXT
  LOCAL c1 AS CUR, c2 AS CUR, v1 AS VARIANT, v2 AS VARIANT, half AS DOUBLE
  LOCAL r1 AS Rec, r2 AS Rec
  DIM la(2) AS LONG, ba(2) AS BYTE, ca(2) AS CUR, sa(2) AS SINGLE
  half = 2.5

  ' Variables.
  l1 = 4 : DECR l1, 2.5 : l2 = 4 : l2 = l2 - 2.5 : PRINT "long decr "; l1; " "; l2
  l1 = -4 : INCR l1, 2.5 : l2 = -4 : l2 = l2 + 2.5 : PRINT "long incr "; l1; " "; l2
  q1 = 10 : DECR q1, half : q2 = 10 : q2 = q2 - half : PRINT "quad decr "; q1; " "; q2
  i1 = -1 : INCR i1, 0.75 : i2 = -1 : i2 = i2 + 0.75 : PRINT "integer incr "; i1; " "; i2
  b1 = 255 : INCR b1, 1.5 : b2 = 255 : b2 = b2 + 1.5 : PRINT "byte incr "; b1; " "; b2
  b1 = 1 : DECR b1, 2.5 : b2 = 1 : b2 = b2 - 2.5 : PRINT "byte decr "; b1; " "; b2
  w1 = 0 : DECR w1, 1.25 : w2 = 0 : w2 = w2 - 1.25 : PRINT "word decr "; w1; " "; w2
  dw1 = 0 : DECR dw1 : dw2 = 0 : dw2 = dw2 - 1 : PRINT "dword decr "; dw1; " "; dw2
  s1 = 1 : INCR s1, 0.1 : s2 = 1 : s2 = s2 + 0.1 : PRINT "single incr "; s1; " "; s2
  d1 = 1 : DECR d1, 0.1 : d2 = 1 : d2 = d2 - 0.1 : PRINT "double decr "; d1; " "; d2
  e1 = 0.5 : INCR e1, 0.25 : e2 = 0.5 : e2 = e2 + 0.25 : PRINT "ext incr "; e1; " "; e2
  c1 = 1 : INCR c1 : c2 = 1 : c2 = c2 + 1 : PRINT "cur incr "; c1; " "; c2
  c1 = 1 : DECR c1, 0.33335 : c2 = 1 : c2 = c2 - 0.33335 : PRINT "cur decr "; c1; " "; c2
  v1 = 4 : DECR v1, 2.5 : v2 = 4 : v2 = v2 - 2.5 : PRINT "variant decr "; v1; " "; v2

  ' Array elements.
  la(1) = 4 : DECR la(1), 2.5 : la(2) = 4 : la(2) = la(2) - 2.5 : PRINT "long element "; la(1); " "; la(2)
  ba(1) = 0 : DECR ba(1), 0.5 : ba(2) = 0 : ba(2) = ba(2) - 0.5 : PRINT "byte element "; ba(1); " "; ba(2)
  ba(1) = 0 : DECR ba(1), 1.5 : ba(2) = 0 : ba(2) = ba(2) - 1.5 : PRINT "byte element wraps "; ba(1); " "; ba(2)
  ca(1) = 2 : INCR ca(1), 0.12345 : ca(2) = 2 : ca(2) = ca(2) + 0.12345 : PRINT "cur element "; ca(1); " "; ca(2)
  sa(1) = 3 : DECR sa(1), 0.2 : sa(2) = 3 : sa(2) = sa(2) - 0.2 : PRINT "single element "; sa(1); " "; sa(2)

  ' Record fields.
  r1.l = 4 : DECR r1.l, 2.5 : r2.l = 4 : r2.l = r2.l - 2.5 : PRINT "long field "; r1.l; " "; r2.l
  r1.b = 250 : INCR r1.b, 10.5 : r2.b = 250 : r2.b = r2.b + 10.5 : PRINT "byte field "; r1.b; " "; r2.b
  r1.w = 1 : DECR r1.w, 2.5 : r2.w = 1 : r2.w = r2.w - 2.5 : PRINT "word field "; r1.w; " "; r2.w
  r1.dw = 1 : DECR r1.dw, 1.5 : r2.dw = 1 : r2.dw = r2.dw - 1.5 : PRINT "dword field "; r1.dw; " "; r2.dw
  r1.i = 3 : INCR r1.i, -4.5 : r2.i = 3 : r2.i = r2.i + -4.5 : PRINT "integer field "; r1.i; " "; r2.i
  r1.q = 3 : DECR r1.q, 0.5 : r2.q = 3 : r2.q = r2.q - 0.5 : PRINT "quad field "; r1.q; " "; r2.q
  r1.s = 2 : INCR r1.s, 0.3 : r2.s = 2 : r2.s = r2.s + 0.3 : PRINT "single field "; r1.s; " "; r2.s
  r1.d = 2 : DECR r1.d, 0.3 : r2.d = 2 : r2.d = r2.d - 0.3 : PRINT "double field "; r1.d; " "; r2.d
  r1.e = 2 : INCR r1.e, 0.125 : r2.e = 2 : r2.e = r2.e + 0.125 : PRINT "ext field "; r1.e; " "; r2.e
  r1.c = 5 : DECR r1.c, 0.00004 : r2.c = 5 : r2.c = r2.c - 0.00004 : PRINT "cur field "; r1.c; " "; r2.c

  ' GLOBALs.
  gl = 4 : DECR gl, 2.5 : l2 = 4 : l2 = l2 - 2.5 : PRINT "long global "; gl; " "; l2
  gc = 1 : INCR gc, 0.5 : c2 = 1 : c2 = c2 + 0.5 : PRINT "cur global "; gc; " "; c2
  gs = 1 : DECR gs, 0.1 : s2 = 1 : s2 = s2 - 0.1 : PRINT "single global "; gs; " "; s2

  ' BYREF parameters.
  ByRefLong l1, l2 : PRINT "long byref "; l1; " "; l2
  ByRefCur c1, c2 : PRINT "cur byref "; c1; " "; c2
END FUNCTION
