' LEN of a value that is no text gives the storage size of its type, as
' SIZEOF does: a record variable its record's size, a field its field's
' size, a number that is no variable 8. LEN of a wide text counts UTF-16
' units, for a WSTRINGZ and a dynamic WSTRING alike.
TYPE Pair
  a AS BYTE
  b AS DWORD
  c AS DOUBLE
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, w AS WORD, dw AS DWORD, n AS LONG, q AS QUAD
  LOCAL f AS SINGLE, d AS DOUBLE, e AS EXT, c AS CUR, p AS Pair
  LOCAL ws AS WSTRING, wz AS WSTRINGZ * 20, s AS STRING
  n = 5 : q = 7 : d = 2.5
  PRINT "byte="; LEN(b); " word="; LEN(w); " dword="; LEN(dw); " long="; LEN(n); " quad="; LEN(q)
  PRINT "single="; LEN(f); " double="; LEN(d); " ext="; LEN(e); " cur="; LEN(c)
  PRINT "record="; LEN(p); " sizeof="; SIZEOF(Pair); " field a="; LEN(p.a); " field b="; LEN(p.b); " field c="; LEN(p.c)
  PRINT "constant="; LEN(5); " float constant="; LEN(2.5); " expression="; LEN(n * 2)
  ws = "héllo"
  wz = ws
  s = ws
  PRINT "wstring="; LEN(ws); " wstringz="; LEN(wz); " string="; LEN(s)
  ws = CHR$(&HF0, &H9F, &H98, &H80)
  PRINT "wstring outside the BMP="; LEN(ws); " bytes="; LEN(CHR$(&HF0, &H9F, &H98, &H80))
END FUNCTION
