' PEEK and POKE take the type codes 1 (BYTE) to 11 (STRING), written as a
' type word, a number, or a value known only at run time: PEEK of a code
' in a variable reads the kind it names (a VARIANT holding that value),
' POKE of one writes it as a store into that kind converts it, and a code
' that names no kind raises error 5 (Illegal function call).
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, d AS DOUBLE, c AS CUR, f AS SINGLE, q AS QUAD, i AS LONG, v AS VARIANT, x AS LONG
  POKE 5, VARPTR(a), 7 : PRINT "poke 5: "; a
  POKE LONG, VARPTR(a), 8 : PRINT "poke long: "; a
  i = 5 : POKE i, VARPTR(a), 123456 : PRINT "long: "; a; " peek "; PEEK(i, VARPTR(a)); " err"; ERR
  i = 8 : POKE i, VARPTR(d), 2.75 : PRINT "double: "; d; " peek "; PEEK(i, VARPTR(d))
  i = 10 : POKE i, VARPTR(c), 12.3456 : PRINT "cur: "; c; " peek "; PEEK(i, VARPTR(c))
  i = 7 : POKE i, VARPTR(f), 0.1 : PRINT "single: "; f; " peek "; PEEK(i, VARPTR(f))
  i = 1 : POKE i, VARPTR(q), 300 : PRINT "byte: "; q; " peek "; PEEK(i, VARPTR(q))
  i = 2 : q = -1 : PRINT "word of -1: "; PEEK(i, VARPTR(q)); " dword: "; PEEK(i + 1, VARPTR(q))
  i = 6 : x = POKE(i, VARPTR(q), 5.75) : PRINT "poke(): "; q
  v = PEEK(10, VARPTR(c)) : PRINT "kinds: cur"; VARIANTVT(v);
  v = PEEK(i, VARPTR(q)) : PRINT " quad"; VARIANTVT(v);
  v = PEEK(8, VARPTR(d)) : PRINT " double"; VARIANTVT(v)
  i = 12 : v = PEEK(i, VARPTR(a)) : PRINT "code 12: ["; v; "] err"; ERR : ERRCLEAR
  i = 0 : POKE i, VARPTR(a), 9 : PRINT "code 0: "; a; " err"; ERR : ERRCLEAR
  TRY
    i = -4 : a = PEEK(i, VARPTR(a))
  CATCH
    PRINT "caught"; ERR
  END TRY
END FUNCTION
