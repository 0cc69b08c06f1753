' INPUT # reads into CUR places (a variable, an array element, a record
' field: the amount rounded to four places, as its assignment does) and
' into `STRINGZ * n` places (a field or a variable keeps at most n - 1
' characters); LINE INPUT # into a `STRINGZ * n` field too. GET # and
' PUT # move a `STRINGZ * n` variable or field in its width, n bytes, so a
' round trip through a file gives back the same text, and a record that
' holds one is moved with it. SWAP exchanges a `STRINGZ * n` field with a
' variable of its size.
TYPE Rec
  z AS STRINGZ * 6
  c AS CUR
  n AS LONG
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, r AS Rec, back AS Rec, z AS STRINGZ * 5, y AS STRINGZ * 5, n AS LONG, z6 AS STRINGZ * 6
  DIM ca(2) AS CUR

  OPEN "amounts.txt" FOR OUTPUT AS #1
  PRINT #1, "12.34567, -0.00005, 3"
  PRINT #1, "abc, toolongtext, hi"
  PRINT #1, "a whole line"
  CLOSE #1
  OPEN "amounts.txt" FOR INPUT AS #1
  INPUT #1, c, ca(1), r.c
  PRINT "cur variable="; c; " element="; ca(1); " field="; r.c
  INPUT #1, r.z, z, y
  PRINT "stringz field="; r.z; " variable="; z; " len"; LEN(z); " y="; y
  LINE INPUT #1, r.z
  PRINT "line into stringz field="; r.z
  CLOSE #1

  ' GET # and PUT # of STRINGZ * n places: n bytes each.
  z = "ab" : r.z = "cde" : r.n = 77
  OPEN "buffers.bin" FOR BINARY AS #2
  PUT #2, z
  PUT #2, r.z
  PUT #2, r
  PRINT "bytes written"; LOF(2)
  z = "" : y = "zz" : r.z = "" : r.n = 0
  SEEK #2, 1
  GET #2, y
  GET #2, r.z
  GET #2, back
  PRINT "stringz variable="; y; " len"; LEN(y)
  PRINT "stringz field="; r.z; " len"; LEN(r.z)
  PRINT "record field="; back.z; " n="; back.n
  CLOSE #2

  ' A buffer read from bytes that fill it keeps n - 1 characters.
  OPEN "full.bin" FOR BINARY AS #3
  PUT #3, "ABCDEFGH"
  SEEK #3, 1
  GET #3, z
  PRINT "full buffer="; z; " len"; LEN(z)
  CLOSE #3

  z6 = "swap" : r.z = "me"
  SWAP r.z, z6
  PRINT "swapped field="; r.z; " variable="; z6
END FUNCTION
