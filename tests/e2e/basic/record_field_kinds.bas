' Records with fields of every width (BYTE to QUAD, DOUBLE, SINGLE, STRING)
' filled through a BYREF parameter, read back in their own kinds, a BYVAL
' copy changed by the callee only, a whole-record copy, and a UNION whose
' narrow members overlay the low bytes of its QUAD.
TYPE Mixed
  b AS BYTE
  w AS WORD
  d AS DWORD
  l AS LONG
  q AS QUAD
  f AS DOUBLE
  s AS SINGLE
  t AS STRING
END TYPE
UNION Parts
  whole AS QUAD
  low AS DWORD
  b AS BYTE
END UNION
FUNCTION Describe(BYVAL m AS Mixed) AS STRING
  m.t = m.t + "?"
  FUNCTION = m.t + STR$(m.b + m.w + m.d + m.l + m.q)
END FUNCTION
SUB Fill(BYREF m AS Mixed)
  m.b = 250
  m.w = 65000
  m.d = 4000000000
  m.l = -7
  m.q = 1234567890123
  m.f = 2.75
  m.s = 0.5
  m.t = "filled"
END SUB
FUNCTION PBMAIN() AS LONG
  LOCAL m AS Mixed, u AS Parts, c AS Mixed
  Fill m
  PRINT m.b; " "; m.w; " "; m.d; " "; m.l; " "; m.q
  PRINT m.f * 4; " "; m.s * 4; " "; m.t
  PRINT Describe(m); " "; m.t
  c = m
  m.t = "changed"
  PRINT c.t; " "; c.q; " "; m.t
  u.whole = &H1122334455667788
  PRINT HEX$(&H1122334455667788); " "; u.low; " "; u.b
  u.b = 0
  PRINT u.whole
  PRINT SIZEOF(Mixed); SIZEOF(Parts)
END FUNCTION
