' RANDOM files: PUT and GET of a value wider than the record length raise
' error 59 (Bad record length) and move nothing, so the next record keeps
' its bytes and the variable its value; TRY catches the error. A narrower
' value fills its record up: zero bytes after a number or a record, blanks
' after a text, so nothing of what the record held before stays behind it.
' A BINARY file has no records and takes the same values whole.
TYPE Pair
  a AS WORD
  b AS WORD
END TYPE
TYPE Wide
  a AS QUAD
  b AS QUAD
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL d AS DWORD, q AS QUAD, w AS WORD, e AS LONG, s AS STRING, f AS STRING * 4
  LOCAL p AS Pair, x AS Wide, one AS DOUBLE, sg AS SINGLE
  OPEN "random_record_length.dat" FOR RANDOM AS #1 LEN = 4
  d = &H11223344 : PUT #1, 1, d
  d = &H55667788 : PUT #1, 2, d
  q = &H0102030405060708
  ERRCLEAR
  PUT #1, 1, q
  PRINT "put quad: err"; ERR; " length"; LOF(1)
  GET #1, 1, d : PRINT "record 1: "; HEX$(d)
  GET #1, 2, d : PRINT "record 2: "; HEX$(d)
  TRY
    PUT #1, 2, q
    PRINT "not reached"
  CATCH e
    PRINT "caught put:"; e
  END TRY
  q = 99
  ERRCLEAR
  GET #1, 1, q
  PRINT "get quad: err"; ERR; " value"; q
  one = 1.5
  ERRCLEAR : PUT #1, 1, one : PRINT "put double: err"; ERR
  sg = 1.5
  ERRCLEAR : PUT #1, 3, sg : GET #1, 3, sg : PRINT "single fits: err"; ERR; sg * 2
  s = "abcdef"
  ERRCLEAR : PUT #1, 2, s : PRINT "put text: err"; ERR
  s = "abcdef"
  ERRCLEAR : GET #1, 2, s : PRINT "get text: err"; ERR; " "; s
  ' Narrower values: the rest of the record is filled.
  w = &H0A0B
  PUT #1, 2, w
  GET #1, 2, d : PRINT "word padded: "; HEX$(d)
  s = "hi"
  PUT #1, 1, s
  GET #1, 1, f : PRINT "text padded: ["; f; "]"
  PRINT "records:"; LOF(1) \ 4
  CLOSE #1
  KILL "random_record_length.dat"

  ' Records (8 and 16 bytes) in 8-byte records.
  OPEN "random_record_length.dat" FOR RANDOM AS #1 LEN = 8
  q = -1 : PUT #1, 2, q
  x.a = 7 : x.b = 8
  ERRCLEAR : PUT #1, 1, x : PRINT "put record: err"; ERR; " length"; LOF(1)
  ERRCLEAR : GET #1, 2, x : PRINT "get record: err"; ERR; x.a; x.b
  p.a = 258 : p.b = 3
  PUT #1, 1, p
  GET #1, 1, q : PRINT "record fits: "; HEX$(q)
  GET #1, 2, q : PRINT "next record: "; q
  CLOSE #1
  KILL "random_record_length.dat"

  OPEN "random_record_length.dat" FOR BINARY AS #1
  q = &H0102030405060708
  ERRCLEAR
  PUT #1, 1, q
  q = 0
  GET #1, 1, q
  PRINT "binary: err"; ERR; " "; HEX$(q); " length"; LOF(1)
  CLOSE #1
  KILL "random_record_length.dat"
END FUNCTION
