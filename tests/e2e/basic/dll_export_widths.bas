' A BASIC DLL whose EXPORTed routines are called by a C host built by mingw
' gcc (dll_export_widths.host): each parameter arrives and each result
' leaves at its kind's own width. SINGLE parameters and results as 4-byte
' floats; BYTE, WORD and DWORD parameters cut to their width whatever the
' host leaves above it; BYREF BYTE, WORD, DWORD and SINGLE places written
' in their own width (the host's guard bytes after them are kept); an
' ASCIIZ parameter without BYREF holds the host's whole text; TYPEs of
' SIZEOF 8 arrive by value, a 16-byte one as the address of the host's
' copy; CUR as the amount times 10000, EXT as a double; a BYTE result cut.
#COMPILE DLL
TYPE R8
  a AS DWORD
  b AS DWORD
END TYPE
TYPE R16
  x AS QUAD
  y AS QUAD
END TYPE
FUNCTION Sng(BYVAL a AS SINGLE, BYVAL b AS SINGLE) EXPORT AS QUAD
  FUNCTION = a * 100 + b
END FUNCTION
FUNCTION Sng5(BYVAL a AS QUAD, BYVAL b AS QUAD, BYVAL c AS QUAD, BYVAL d AS QUAD, BYVAL e AS SINGLE) EXPORT AS SINGLE
  FUNCTION = a + b + c + d + e
END FUNCTION
FUNCTION Half(BYVAL a AS QUAD) EXPORT AS SINGLE
  FUNCTION = a / 2
END FUNCTION
SUB Bump(BYREF d AS DWORD, BYREF b AS BYTE, BYREF w AS WORD, BYREF s AS SINGLE) EXPORT
  d = d + 1 : b = b + 1 : w = w + 1 : s = s * 2
END SUB
SUB Count(BYREF b AS BYTE) EXPORT
  LOCAL total AS LONG
  FOR b = 250 TO 260
    total = total + 1
  NEXT
  b = total
END SUB
FUNCTION ZLen(z AS ASCIIZ) EXPORT AS LONG
  FUNCTION = LEN(z)
END FUNCTION
FUNCTION ZFirst(z AS ASCIIZ) EXPORT AS STRING
  FUNCTION = UCASE$(z)
END FUNCTION
FUNCTION Sv8(BYVAL r AS R8) EXPORT AS QUAD
  FUNCTION = r.a * 1000 + r.b
END FUNCTION
FUNCTION Sv16(BYVAL r AS R16) EXPORT AS QUAD
  r.x = 99
  FUNCTION = r.x * 10 + r.y
END FUNCTION
FUNCTION Narrow(BYVAL b AS BYTE, BYVAL w AS WORD, BYVAL d AS DWORD) EXPORT AS QUAD
  FUNCTION = b + w * 1000 + d * 1000000000
END FUNCTION
FUNCTION RetByte(BYVAL x AS QUAD) EXPORT AS BYTE
  FUNCTION = x
END FUNCTION
FUNCTION RetWord(BYVAL x AS QUAD) EXPORT AS WORD
  RETURN x
END FUNCTION
FUNCTION CurThird(BYVAL c AS CUR) EXPORT AS CUR
  FUNCTION = c / 3
END FUNCTION
FUNCTION ExtTwice(BYVAL e AS EXT) EXPORT AS EXT
  FUNCTION = e * 2
END FUNCTION
