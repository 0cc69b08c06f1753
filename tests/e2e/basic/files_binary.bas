' Binary and random files: PUT # and GET # of every kind in its binary
' form, SEEK and SEEK(), LOC, LOF, READ$ and WRITE$ with every byte value,
' SETEOF, FLUSH, LEN record widths, LOCK and UNLOCK, records of a
' TYPE and STRING * n.
TYPE Entry
  id AS DWORD
  score AS DOUBLE
  tag AS STRINGZ * 7
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE
  LOCAL w AS WORD
  LOCAL dw AS DWORD
  LOCAL q AS QUAD
  LOCAL sg AS SINGLE
  LOCAL d AS DOUBLE
  LOCAL s AS STRING
  LOCAL all AS STRING
  LOCAL back AS STRING
  LOCAL i AS LONG
  LOCAL same AS LONG
  LOCAL e AS LONG

  ' Each kind takes its own width: 1 + 2 + 4 + 8 + 4 + 8 + 3 bytes.
  OPEN "values.bin" FOR BINARY AS #1
  b = 200
  w = 65000
  dw = 4000000000
  q = -5
  sg = 1.5
  d = -2.25
  PUT #1,, b
  PUT #1,, w
  PUT #1,, dw
  PUT #1,, q
  PUT #1,, sg
  PUT #1,, d
  PUT #1,, "abc"
  PRINT "lof "; LOF(1); " seek "; SEEK(1); " loc "; LOC(1)
  ' Read back from the start.
  SEEK #1, 1
  b = 0 : w = 0 : dw = 0 : q = 0 : sg = 0 : d = 0
  s = SPACE$(3)
  GET #1,, b
  GET #1,, w
  GET #1,, dw
  GET #1,, q
  GET #1,, sg
  GET #1,, d
  GET #1,, s
  PRINT b; ","; w; ","; dw; ","; q; ","; INT(sg * 10); ","; INT(d * 100); ","; s
  ' A position in GET and PUT: the QUAD starts at byte 8.
  GET #1, 8, q
  PRINT "at 8:"; q
  PUT #1, 8, 77
  GET #1, 8, q
  PRINT "now:"; q
  ' SETEOF cuts the file where the position stands.
  SEEK #1, 16
  SETEOF #1
  FLUSH #1
  PRINT "cut to"; LOF(1); "eof"; EOF(1)
  ' Reading past the end raises 62.
  TRY
    GET #1,, d
  CATCH e
    PRINT "past end:"; e
  END TRY
  CLOSE #1

  ' Every byte value a string can hold (1 to 255; a string ends at a zero
  ' byte) written with WRITE$ comes back the same with READ$.
  all = ""
  FOR i = 1 TO 255
    all = all + CHR$(i)
  NEXT i
  OPEN "bytes.bin" FOR OUTPUT AS #2
  WRITE$ #2, all
  WRITE$ #2, all
  CLOSE #2
  OPEN "bytes.bin" FOR BINARY AS #3
  PRINT "bytes"; LOF(3)
  SEEK #3, 256
  READ$ #3, 255, back
  same = 1
  FOR i = 1 TO 255
    IF ASC(MID$(back, i, 1)) <> i THEN same = 0
  NEXT i
  PRINT "same"; same; LEN(back); "loc"; LOC(3)
  CLOSE #3

  ' A RANDOM file counts positions in records: 128 bytes, or the width
  ' LEN gives.
  OPEN "records.dat" FOR RANDOM AS #4 LEN = 10
  FOR i = 1 TO 3
    PUT #4, i, i * 100
  NEXT i
  PRINT "records lof"; LOF(4); "loc"; LOC(4)
  GET #4, 2, q
  PRINT "record 2:"; q; "loc"; LOC(4); "seek"; SEEK(4)
  LOCK #4, 1, 2
  UNLOCK #4, 1, 2
  CLOSE #4
  ' LEN in OPEN gives a RANDOM file's record width (another mode takes no
  ' LEN: it is refused at its line).
  OPEN "len.dat" FOR RANDOM AS #5 LEN = 8
  PUT #5, 3, 42
  PUT #5, 1, 7
  PRINT "len 8:"; LOF(5); "loc"; LOC(5)
  GET #5, 3, q
  PRINT "record 3:"; q
  CLOSE #5
  KILL "len.dat"
  OPEN "records.dat" FOR BINARY AS #4
  PRINT "binary seek"; SEEK(4)
  CLOSE #4
  ' Records of a TYPE fill their records whole; a STRING * n field of the
  ' file takes n bytes, padded with blanks.
  LOCAL r AS Entry
  LOCAL code AS STRING * 4
  OPEN "entries.dat" FOR RANDOM AS #6 LEN = 32
  FOR i = 1 TO 3
    r.id = i * 11
    r.score = i * 0.25
    r.tag = "no" + STR$(i)
    PUT #6, i, r
  NEXT i
  code = "ab"
  PUT #6, 4, code
  r.id = 0 : r.score = 0 : r.tag = ""
  GET #6, 2, r
  PRINT "entry:"; r.id; INT(r.score * 100); " "; r.tag; " lof"; LOF(6)
  code = ""
  GET #6, 4, code
  PRINT "code ["; code; "]"; LEN(code)
  CLOSE #6
  KILL "entries.dat"
  KILL "values.bin"
  KILL "bytes.bin"
  KILL "records.dat"
  PRINT "done"; ISFILE("records.dat")
END FUNCTION
