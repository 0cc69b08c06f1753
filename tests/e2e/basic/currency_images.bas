' MKCUR$ packs the eight bytes a CUR place holds, the amount times 10000,
' and CVCUR reads such bytes back as the amount: constants, variables and
' expressions agree, and the images round-trip through a binary file, by
' PUT/GET of MKCUR$ texts, of a CUR variable and of a record with a CUR
' field.
TYPE Entry
  id AS LONG
  amount AS CUR
  count AS LONG
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, back AS CUR, s AS STRING, n AS QUAD, d AS DOUBLE, i AS LONG
  LOCAL e AS Entry, r AS Entry

  c = 12.34 : s = MKCUR$(c)
  PRINT "variable len="; LEN(s); " image="; CVQ(s); " constant="; CVQ(MKCUR$(12.34))
  n = 5 : d = -0.0001
  PRINT "whole="; CVQ(MKCUR$(n)); " "; CVQ(MKCUR$(5)); " tiny="; CVQ(MKCUR$(d)); " "; CVQ(MKCUR$(-0.0001))
  PRINT "expression="; CVQ(MKCUR$(c * 2)); " rounded="; CVQ(MKCUR$(1.23456))

  back = CVCUR(s)
  PRINT "cvcur x100="; back * 100; " format="; FORMAT$(CVCUR(s)); " "; FORMAT$(CVCUR(MKCUR$(-7.5)))
  PRINT "equal="; (back = c); " "; (CVCUR(MKCUR$(c)) = c); " short="; FORMAT$(CVCUR(MKI$(10000)))

  ' A file of amounts written as MKCUR$ texts and read back with CVCUR.
  OPEN "amounts.bin" FOR BINARY AS #1
  FOR i = 1 TO 3
    c = i * 1.25
    s = MKCUR$(c)
    PUT #1,, s
  NEXT
  CLOSE #1
  OPEN "amounts.bin" FOR BINARY AS #1
  PRINT "file size="; LOF(1);
  FOR i = 1 TO 3
    s = SPACE$(8)
    GET #1,, s
    PRINT " "; FORMAT$(CVCUR(s));
  NEXT
  PRINT
  CLOSE #1

  ' A record's CUR field goes to the file as the same image (after the
  ' eight bytes of the LONG).
  e.id = 7 : e.amount = 99.95 : e.count = 3
  OPEN "entries.bin" FOR BINARY AS #1
  PUT #1, 1, e
  CLOSE #1
  OPEN "entries.bin" FOR BINARY AS #1
  GET #1, 1, r
  s = SPACE$(8)
  GET #1, 9, s
  CLOSE #1
  PRINT "record id="; r.id; " amount="; FORMAT$(r.amount); " count="; r.count; " field image="; FORMAT$(CVCUR(s))

  ' PUT # of a CUR variable writes the same eight bytes as its MKCUR$ text.
  c = -3.21
  OPEN "scalar.bin" FOR BINARY AS #1
  PUT #1,, c
  s = MKCUR$(c)
  PUT #1,, s
  CLOSE #1
  OPEN "scalar.bin" FOR BINARY AS #1
  GET #1,, back
  PRINT "scalar size="; LOF(1); " first="; FORMAT$(back);
  GET #1,, back
  s = SPACE$(8)
  GET #1, 1, s
  PRINT " second="; FORMAT$(back); " cvcur of first="; FORMAT$(CVCUR(s))
  CLOSE #1
  KILL "amounts.bin" : KILL "entries.bin" : KILL "scalar.bin"
END FUNCTION
