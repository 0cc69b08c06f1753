' A WSTRING place lies in a file as its UTF-16 units: PUT # of a
' WSTRING * n variable, field or element writes n units (the text padded
' or cut to n characters), GET # reads n units back into one; a dynamic
' WSTRING moves as many units as it holds. A PUT then a GET give back the
' same value, also for characters outside ASCII and those that take two
' units.
TYPE Card
  id AS LONG
  nm AS WSTRING * 4
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL w AS WSTRING * 3, r AS WSTRING * 3, d AS WSTRING, back AS WSTRING, c AS Card, k AS Card
  LOCAL raw AS STRING
  DIM a(2) AS WSTRING * 5
  IF LEN(DIR$("wide.bin")) THEN KILL "wide.bin"
  OPEN "wide.bin" FOR BINARY AS #1
  w = "abcdef"
  PUT #1, 1, w
  PRINT "var lof="; LOF(1)
  GET #1, 1, r
  PRINT "var=["; r; "] len="; LEN(r); " same="; (r = w)
  ' The file holds the units little-endian: "a", 0, "b", 0, "c", 0.
  raw = SPACE$(6) : GET #1, 1, raw
  PRINT "bytes="; ASC(raw, 1); ASC(raw, 2); ASC(raw, 3); ASC(raw, 4)
  ' e-acute is one unit, the G clef two.
  w = "" & CHR$(&HC3, &HA9) & "x"
  PUT #1, 1, w
  GET #1, 1, r
  PRINT "accent len="; LEN(r); " same="; (r = w); " lof="; LOF(1)
  CLOSE #1
  KILL "wide.bin"
  OPEN "wide.bin" FOR BINARY AS #1
  d = "G" & CHR$(&HF0, &H9D, &H84, &H9E) & "!"
  PUT #1, 1, d
  PRINT "dynamic lof="; LOF(1); " len="; LEN(d)
  back = SPACE$(4)
  GET #1, 1, back
  PRINT "dynamic same="; (back = d); " len="; LEN(back)
  c.id = 7 : c.nm = "xy"
  PUT #1, 1, c.nm
  GET #1, 1, k.nm
  PRINT "field=["; k.nm; "] len="; LEN(k.nm)
  a(1) = "12345678"
  PUT #1, 1, a(1)
  GET #1, 1, a(2)
  PRINT "element=["; a(2); "] len="; LEN(a(2)); " lof="; LOF(1)
  CLOSE #1
  KILL "wide.bin"
END FUNCTION
