' A number field of a record given to a BYREF parameter is the field
' itself: what the routine stores there is in the field when it returns.
' A field of another kind than the parameter's is lent as a temporary of
' the parameter's kind, stored back into the field in the field's own width
' (a BYTE wraps, a SINGLE keeps single precision). A STRING field given to
' a BYREF STRING parameter takes the text the routine stores (a STRING * n
' field made n characters again). Fields of a record reached
' through a BYREF record parameter and of a GLOBAL record arrive the same
' way; an expression built from a field is only a value.
TYPE Pt
  x AS LONG
  w AS INTEGER
  y AS DOUBLE
  g AS SINGLE
  q AS QUAD
  b AS BYTE
  c AS CUR
  n AS STRING
  k AS STRING * 4
END TYPE
GLOBAL gp AS Pt
SUB Bump(BYREF a AS LONG)
  a = a + 5
END SUB
SUB BumpD(BYREF d AS DOUBLE)
  d = d * 2
END SUB
SUB BumpQ(BYREF d AS QUAD)
  d = d + 1
END SUB
SUB BumpC(BYREF d AS CUR)
  d = d + 0.25
END SUB
SUB ViaRef(BYREF r AS Pt)
  Bump r.x
  BumpD r.y
END SUB
SUB Twice(BYREF a AS LONG, BYREF b AS LONG)
  a = a + 1
  b = b + 10
END SUB
SUB AddSuffix(BYREF t AS STRING)
  t = t + "-renamed"
END SUB
FUNCTION Grow(BYREF a AS LONG) AS LONG
  a = a * 2
  FUNCTION = a + 1
END FUNCTION
FUNCTION PBMAIN() AS LONG
  DIM p AS Pt
  p.x = 1 : p.y = 1.5 : p.w = 3 : p.g = 2.5 : p.q = 7 : p.b = 254 : p.c = 1.5
  p.n = "kept"
  Bump p.x
  BumpD p.y
  PRINT "same kind: x="; p.x; " y="; p.y
  Bump p.w
  BumpD p.g
  Bump p.b
  BumpQ p.q
  BumpC p.c
  PRINT "other kinds: w="; p.w; " g="; p.g; " b="; p.b; " q="; p.q; " c="; p.c
  CALL Bump(p.x)
  PRINT "CALL: x="; p.x
  Bump p.x + 0
  PRINT "expression: x="; p.x
  ViaRef p
  PRINT "through a reference: x="; p.x; " y="; p.y
  gp.x = 100
  Bump gp.x
  PRINT "global: x="; gp.x
  Twice p.x, p.w
  PRINT "two fields: x="; p.x; " w="; p.w
  PRINT "function: result="; Grow(p.x); " x="; p.x
  AddSuffix p.n
  p.k = "ab"
  AddSuffix p.k
  PRINT "text fields: n="; p.n; " k="; p.k; " len(k)="; LEN(p.k)
  AddSuffix p.n
  PRINT "again: n="; p.n
END FUNCTION
