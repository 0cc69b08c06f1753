' A BYREF parameter given a variable of another kind gets a temporary of
' its own kind holding the variable's value, converted; when the routine
' returns, what it left there is stored back into the variable by the
' variable's own rules, so no write is lost: a QUAD parameter given an
' EXT, a CUR, a VARIANT or a DOUBLE; a DOUBLE one given a QUAD and a BYTE
' (kept modulo 256); a CUR one given a LONG; a STRING one given a VARIANT
' and a STRINGZ; a VARIANT one given a LONG and a STRING; a STRINGZ * 8
' one given a STRING and a smaller STRINGZ (cut to it); a GLOBAL, a BYREF
' parameter passed on, and an element of another kind.
GLOBAL gx AS EXT

SUB SetQ(BYREF q AS QUAD)
  q = q + 123456789
END SUB

SUB SetD(BYREF d AS DOUBLE)
  d = d * 2 + 250
END SUB

SUB SetC(BYREF c AS CUR)
  c = c * 3
END SUB

SUB SetS(BYREF s AS STRING)
  s = s & "-more"
END SUB

SUB SetV(BYREF v AS VARIANT)
  v = v & "7"
END SUB

SUB SetZ(BYREF z AS STRINGZ * 8)
  z = z & "12345"
END SUB

SUB PassOn(BYREF x AS EXT)
  SetQ x
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL e AS EXT, c AS CUR, v AS VARIANT, d AS DOUBLE, q AS QUAD, b AS BYTE, n AS LONG
  LOCAL s AS STRING, z AS STRINGZ * 8, small AS STRINGZ * 4
  DIM a(3) AS LONG
  e = 1 : SetQ e : PRINT "QUAD from EXT: "; e
  c = 2 : SetQ c : PRINT "QUAD from CUR: "; c
  v = 3 : SetQ v : PRINT "QUAD from VARIANT: "; VARIANT$(v)
  d = 4 : SetQ d : PRINT "QUAD from DOUBLE: "; d
  q = 10 : SetD q : PRINT "DOUBLE from QUAD: "; q
  b = 4 : SetD b : PRINT "DOUBLE from BYTE: "; b
  n = 5 : SetC n : PRINT "CUR from LONG: "; n
  v = "ab" : SetS v : PRINT "STRING from VARIANT: "; VARIANT$(v)
  z = "zz" : SetS z : PRINT "STRING from STRINGZ * 8: "; z
  n = 6 : SetV n : PRINT "VARIANT from LONG: "; n
  s = "s" : SetV s : PRINT "VARIANT from STRING: "; s
  s = "abc" : SetZ s : PRINT "STRINGZ * 8 from STRING: "; s
  small = "xy" : SetZ small : PRINT "STRINGZ * 8 from STRINGZ * 4: "; small
  gx = 7 : SetQ gx : PRINT "QUAD from GLOBAL EXT: "; gx
  e = 8 : PassOn e : PRINT "EXT passed on to QUAD: "; e
  a(2) = 9 : SetD a(2) : PRINT "DOUBLE from LONG element: "; a(2)
END FUNCTION
