' A STRINGZ field is read within its declared size: GET # of a whole
' record can fill it with non-zero bytes up to its last one, and its text
' then ends there instead of running on through the next field. A zero
' byte inside still ends the text early; a stored text is cut to fit with
' its terminator.
TYPE Rec
  nm AS STRINGZ * 8
  tail AS STRINGZ * 4
  n AS QUAD
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Rec, copy AS STRING
  OPEN "stringz_fields.dat" FOR BINARY AS #1
  ' Two 24-byte records: the fields' bytes, 4 bytes of padding, the QUAD.
  PUT #1, 1, "ABCDEFGHwxyz" + "....12345678"
  PUT #1, , "AB" + CHR$(0) + "DEFGHwx" + CHR$(0) + "z....12345678"
  CLOSE #1
  OPEN "stringz_fields.dat" FOR BINARY AS #1
  GET #1, 1, r
  PRINT "get: ["; r.nm; "] "; LEN(r.nm); " ["; r.tail; "] "; LEN(r.tail); " err"; ERR
  copy = r.nm + "|" + r.tail
  PRINT "joined: "; copy
  GET #1, 25, r
  PRINT "zero inside: ["; r.nm; "] "; LEN(r.nm); " ["; r.tail; "] "; LEN(r.tail); " err"; ERR
  CLOSE #1
  KILL "stringz_fields.dat"
  r.nm = "short"
  PRINT "stored: ["; r.nm; "] "; LEN(r.nm)
  r.nm = "much longer than eight"
  PRINT "cut: ["; r.nm; "] "; LEN(r.nm); " ["; r.tail; "]"
END FUNCTION
