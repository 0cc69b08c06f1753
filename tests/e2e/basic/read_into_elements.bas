' INPUT #, LINE INPUT #, GET #, console INPUT and LINE INPUT into array
' elements, and PUT # of them: each element takes and gives the value in its
' own kind and width, the subscript evaluated where the statement stands.
FUNCTION PBMAIN() AS LONG
  DIM a(3) AS LONG
  DIM s(2) AS STRING
  DIM d(1 TO 2) AS DOUBLE
  LOCAL i AS LONG
  OPEN "e.txt" FOR OUTPUT AS #1
  WRITE #1, 5, 6, "x,y", 2.5
  PRINT #1, "line"
  CLOSE #1
  OPEN "e.txt" FOR INPUT AS #1
  i = 1
  INPUT #1, a(i), a(i + 1), s(0), d(2)
  LINE INPUT #1, s(1)
  CLOSE #1
  PRINT a(1); a(2); s(0); " "; s(1); STR$(d(2) * 4)
  INPUT a(3), s(2), d(1)
  PRINT a(3); " "; s(2); STR$(d(1) * 2)
  LINE INPUT "? "; s(2)
  PRINT "["; s(2); "]"
  OPEN "e.bin" FOR BINARY AS #2
  PUT #2,, 258
  PUT #2,, 1.5
  SEEK #2, 1
  GET #2,, a(0)
  GET #2,, d(1)
  PRINT a(0); STR$(d(1) * 2)
  ' A BYTE element is written and read in its one byte.
  DIM b(2) AS BYTE
  b(1) = 200
  SEEK #2, 1
  PUT #2,, b(1)
  PUT #2,, b(1)
  SEEK #2, 1
  GET #2,, b(2)
  GET #2,, a(1)
  PRINT b(2); " "; a(1); LOC(2)
  CLOSE #2
  KILL "e.txt"
  KILL "e.bin"
END FUNCTION
