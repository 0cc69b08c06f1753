' ERASE of an array declared with constant bounds resets every element
' (0, an empty text, n blanks in a STRING * n, an empty VARIANT) and keeps
' the array's bounds, in
' the frame, in a GLOBAL, in a STATIC, with several dimensions and when
' large enough to live on the heap; the elements take values again
' afterwards. ERASE of a dynamic array still leaves it without elements.
GLOBAL g() AS LONG
GLOBAL gf(2) AS LONG

SUB FillGlobal()
  gf(0) = 7 : gf(2) = 9
END SUB

FUNCTION KeepStatic(BYVAL wipe AS LONG) AS LONG
  STATIC st(3) AS LONG
  IF wipe THEN ERASE st()
  st(1) = st(1) + 5
  FUNCTION = st(1)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG
  DIM n(4) AS LONG
  DIM d(1 TO 3) AS DOUBLE
  DIM s(2) AS STRING
  DIM f(1) AS STRING * 4
  DIM v(1) AS VARIANT
  DIM c(1) AS CUR
  DIM m(1, 2) AS LONG
  DIM big(9000) AS QUAD

  FOR i = 0 TO 4 : n(i) = i + 10 : NEXT
  d(1) = 1.5 : d(3) = -2.25
  s(0) = "alpha" : s(2) = "gamma"
  f(0) = "abcdefg"
  v(0) = "text" : v(1) = 42
  c(1) = 12.5
  m(1, 2) = 6 : m(0, 0) = 3
  big(0) = 1 : big(9000) = 2
  PRINT "before n(4)="; n(4); " d(3)="; d(3); " s(2)="; s(2); " f(0)="; f(0); " v(0)="; v(0)

  ERASE n(), d()
  ERASE s, f(), v(), c(), m(), big()
  total = 0
  FOR i = 0 TO 4 : total = total + n(i) : NEXT
  PRINT "n total="; total; " lbound="; LBOUND(n); " ubound="; UBOUND(n)
  PRINT "d(1)="; d(1); " d(3)="; d(3); " lbound="; LBOUND(d); " ubound="; UBOUND(d)
  PRINT "s(0)=["; s(0); "] s(2)=["; s(2); "] len="; LEN(s(2)); " ubound="; UBOUND(s)
  PRINT "f(0)=["; f(0); "]"
  PRINT "VARIANTVT(v(0))="; VARIANTVT(v(0)); " VARIANTVT(v(1))="; VARIANTVT(v(1))
  PRINT "c(1)="; c(1)
  PRINT "m(1,2)="; m(1, 2); " m(0,0)="; m(0, 0)
  PRINT "big(0)="; big(0); " big(9000)="; big(9000); " ubound="; UBOUND(big)

  ' The elements take values again.
  n(2) = 5 : s(1) = "again" : f(1) = "wxyz12" : d(2) = 0.5
  PRINT "after n(2)="; n(2); " s(1)="; s(1); " f(1)=["; f(1); "] d(2)="; d(2)

  FillGlobal
  ERASE gf()
  PRINT "gf(0)="; gf(0); " gf(2)="; gf(2); " ubound="; UBOUND(gf)

  PRINT "static"; KeepStatic(0); ","; KeepStatic(0); ","; KeepStatic(1); ","; KeepStatic(0)

  ' A dynamic array is freed: no elements are left.
  REDIM g(3)
  g(3) = 8
  ERASE g()
  PRINT "dynamic ubound="; UBOUND(g)
END FUNCTION
