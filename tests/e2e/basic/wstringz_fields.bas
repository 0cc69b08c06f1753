' A WSTRINGZ field is read within its declared size: GET # of a whole
' record can fill it with non-zero units up to its last one, and its text
' then ends there instead of running on through the next field. A zero
' unit inside still ends the text early; a stored text is cut to fit with
' its terminator. The field is read in a join, a comparison, PRINT and LEN.
TYPE Rec
  nm AS WSTRINGZ * 4
  tail AS WSTRINGZ * 2
  n AS QUAD
END TYPE

' The UTF-16 form of an ASCII text: each byte and a zero byte.
FUNCTION Wide(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, w AS STRING
  FOR i = 1 TO LEN(s)
    w = w + MID$(s, i, 1) + CHR$(0)
  NEXT
  FUNCTION = w
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Rec, copy AS STRING
  OPEN "wstringz_fields.dat" FOR BINARY AS #1
  ' Two 24-byte records: the fields' 12 bytes, 4 bytes of padding, the QUAD.
  PUT #1, 1, Wide("ABCDwx") + "....12345678"
  PUT #1, , Wide("AB") + CHR$(0, 0) + Wide("Dw") + CHR$(0, 0) + "....12345678"
  CLOSE #1
  OPEN "wstringz_fields.dat" FOR BINARY AS #1
  GET #1, 1, r
  PRINT "get: ["; r.nm; "] "; LEN(r.nm); " ["; r.tail; "] "; LEN(r.tail); " err"; ERR
  copy = r.nm & "|" & r.tail
  PRINT "joined: "; copy; " equal: "; (r.nm = "ABCD"); " "; (r.tail = "wx")
  GET #1, 25, r
  PRINT "zero inside: ["; r.nm; "] "; LEN(r.nm); " ["; r.tail; "] "; LEN(r.tail); " err"; ERR
  CLOSE #1
  KILL "wstringz_fields.dat"
  r.nm = "ab"
  PRINT "stored: ["; r.nm; "] "; LEN(r.nm)
  r.nm = "much longer than four"
  PRINT "cut: ["; r.nm; "] "; LEN(r.nm); " ["; r.tail; "]"
END FUNCTION
