' INPUT # and LINE INPUT # of a file number whose file is closed raise
' error 52 (Bad file name or number), as every other file statement does,
' and leave their variable as it was. OPEN of a number whose file is still
' open raises 55 (File already open) and the first file stays open under
' the number; after CLOSE the number opens again.
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, s AS STRING, e AS LONG, line$

  FOR n = 3 TO 5
    OPEN "closed.txt" FOR OUTPUT AS #3 : OPEN "closed.txt" FOR APPEND AS #4
    OPEN "closed.txt" FOR APPEND AS #5 : CLOSE #3, #4, #5
  NEXT
  KILL "closed.txt"
  n = 7 : s = "kept"
  INPUT #3, n
  PRINT "input #3: err="; ERR; " n="; n
  ERRCLEAR
  LINE INPUT #4, s
  PRINT "line input #4: err="; ERR; " s="; s
  ERRCLEAR
  TRY
    LINE INPUT #5, s
    PRINT "not reached"
  CATCH e
    PRINT "caught"; e
  END TRY

  OPEN "first.txt" FOR OUTPUT AS #1
  PRINT #1, "one"
  OPEN "second.txt" FOR OUTPUT AS #1
  PRINT "open again: err="; ERR; " ERROR$="; ERROR$(ERR)
  ERRCLEAR
  PRINT #1, "two"
  TRY
    OPEN "third.txt" FOR OUTPUT AS #1
  CATCH e
    PRINT "caught"; e
  END TRY
  ERRCLEAR
  CLOSE #1
  PRINT "second made:"; ISFILE("second.txt"); " third made:"; ISFILE("third.txt")

  ' Each PRINT # ended its line: the texts are two lines of the file.
  OPEN "first.txt" FOR INPUT AS #2
  LINE INPUT #2, line$
  PRINT "first.txt: "; line$
  LINE INPUT #2, line$
  PRINT "first.txt line 2: "; line$
  CLOSE #2
  ' A closed number opens again without an error.
  OPEN "first.txt" FOR APPEND AS #1
  PRINT "after close: err="; ERR
  CLOSE #1
  KILL "first.txt"
END FUNCTION
