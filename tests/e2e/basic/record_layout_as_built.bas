' The record layout a C author matches: every field stands at a multiple
' of its alignment, 1, 2, 4 or 8 from its size (BYTE and BOOL 1, WORD 2,
' DWORD and SINGLE 4, the 8-byte kinds and EXT 8, a `STRINGZ * 3` 2, a
' `STRINGZ * 5` 4, a `STRINGZ * 16` 8, a `WSTRINGZ * 3` of 6 bytes 4); a
' `STRING * n` field is an 8-byte handle, not n bytes of text, as are
' `WSTRING * n`, STRING and VARIANT fields; an inner UNION starts at the
' running offset without alignment, its fields all there, and the offset
' goes on after its widest field, not rounded; the record's SIZEOF is
' rounded up to 8, a UNION's too. THREAD CLOSE ... TO gives the thread's
' 32-bit exit code read as unsigned: the whole part of the routine's
' result cut to 32 bits.
TYPE Mixed
  b AS BYTE
  w AS WORD
  f AS BYTE
  d AS DWORD
  g AS BYTE
  s AS SINGLE
  h AS BYTE
  q AS QUAD
  t AS BOOL
  e AS EXT
  z3 AS STRINGZ * 3
  k AS BYTE
  z5 AS STRINGZ * 5
  m AS BYTE
  z16 AS STRINGZ * 16
  n AS BYTE
  y3 AS WSTRINGZ * 3
  p AS BYTE
  fixed AS STRING * 20
  u AS BYTE
  wide AS WSTRING * 4
  v AS BYTE
  text AS STRING
  o AS BYTE
  var AS VARIANT
  c AS CUR
END TYPE

TYPE Inner
  a AS BYTE
  UNION
    q AS QUAD
    w AS WORD
  END UNION
  UNION
    z AS STRINGZ * 3
    x AS BYTE
  END UNION
  c AS BYTE
  d AS DWORD
END TYPE

TYPE OneDword
  d AS DWORD
END TYPE

UNION Either
  b AS BYTE
  z AS STRINGZ * 9
END UNION

FUNCTION Code(BYVAL which AS LONG) AS QUAD
  SELECT CASE which
    CASE 1 : FUNCTION = -1
    CASE 2 : FUNCTION = 5000000000
    CASE 3 : FUNCTION = 4294967296 + 42
    CASE ELSE : FUNCTION = 7
  END SELECT
END FUNCTION

FUNCTION HalfCode(BYVAL x AS DOUBLE) AS DOUBLE
  FUNCTION = x / 2
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Mixed, i AS Inner, base AS QUAD, h AS QUAD, code AS QUAD, n AS LONG
  base = VARPTR(r)
  PRINT "b="; VARPTR(r.b) - base; " w="; VARPTR(r.w) - base; " f="; VARPTR(r.f) - base; _
        " d="; VARPTR(r.d) - base; " g="; VARPTR(r.g) - base; " s="; VARPTR(r.s) - base
  PRINT "h="; VARPTR(r.h) - base; " q="; VARPTR(r.q) - base; " t="; VARPTR(r.t) - base; _
        " e="; VARPTR(r.e) - base; " z3="; VARPTR(r.z3) - base; " k="; VARPTR(r.k) - base
  PRINT "z5="; VARPTR(r.z5) - base; " m="; VARPTR(r.m) - base; " z16="; VARPTR(r.z16) - base; _
        " n="; VARPTR(r.n) - base; " y3="; VARPTR(r.y3) - base; " p="; VARPTR(r.p) - base
  ' The STRING * 20 field is the 8 bytes from 96 (p at 90, aligned up),
  ' which hold the address of its text; u follows at 104. The WSTRING * 4,
  ' STRING and VARIANT fields are 8 bytes each too.
  PRINT "u="; VARPTR(r.u) - base; " v="; VARPTR(r.v) - base; " o="; VARPTR(r.o) - base; _
        " c="; VARPTR(r.c) - base; " SIZEOF="; SIZEOF(Mixed)
  r.fixed = "abc"
  PRINT "handle at 96 -> "; PEEK$(PEEK(QUAD, base + 96), 5); "| "; LEN(r.fixed); " characters"
  base = VARPTR(i)
  PRINT "inner a="; VARPTR(i.a) - base; " q="; VARPTR(i.q) - base; " w="; VARPTR(i.w) - base; _
        " z="; VARPTR(i.z) - base; " x="; VARPTR(i.x) - base; " c="; VARPTR(i.c) - base; _
        " d="; VARPTR(i.d) - base; " SIZEOF="; SIZEOF(Inner)
  PRINT "OneDword SIZEOF="; SIZEOF(OneDword); " Either SIZEOF="; SIZEOF(Either)

  FOR n = 1 TO 4
    THREAD CREATE Code(n) TO h
    THREAD CLOSE h TO code
    PRINT "code"; n; "="; code
  NEXT
  THREAD CREATE HalfCode(-5) TO h
  THREAD CLOSE h TO code
  PRINT "code of -2.5="; code
END FUNCTION
