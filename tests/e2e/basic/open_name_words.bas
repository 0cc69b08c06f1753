' OPEN finds its FOR as a whole word outside quotes and parentheses, and
' each clause word (AS, LEN) the same way: a file name in a variable whose
' name begins with the letters FOR, a name made by FORMAT$ or joined with
' it, a quoted name holding " for ", and a record width in a variable whose
' name begins with LEN all open the file they name.
FUNCTION PBMAIN() AS LONG
  LOCAL fortune AS STRING, forms AS STRING, line1 AS STRING
  LOCAL n AS LONG, lenx AS LONG, v AS QUAD, w AS QUAD

  fortune = "fortune.txt"
  OPEN fortune FOR OUTPUT AS #1
  PRINT #1, "lucky"
  CLOSE #1
  OPEN fortune FOR INPUT AS #1
  LINE INPUT #1, line1
  CLOSE #1
  PRINT "fortune: "; line1

  n = 42
  OPEN FORMAT$(n) FOR OUTPUT AS #2
  PRINT #2, "made by format"
  CLOSE #2
  OPEN "42" FOR INPUT AS #2
  LINE INPUT #2, line1
  CLOSE #2
  PRINT "format: "; line1

  forms = "form"
  OPEN forms & FORMAT$(n, "000") & ".txt" FOR OUTPUT AS #3
  PRINT #3, "joined"
  CLOSE #3
  OPEN "form042.txt" FOR INPUT AS #3
  LINE INPUT #3, line1
  CLOSE #3
  PRINT "joined: "; line1

  OPEN "for you.txt" For Append As #4
  PRINT #4, "quoted"
  CLOSE #4
  OPEN LCASE$("FOR YOU.TXT") FOR INPUT AS #4
  LINE INPUT #4, line1
  CLOSE #4
  PRINT "quoted: "; line1

  lenx = 8
  v = 1234567
  OPEN "records.dat" FOR RANDOM AS #5 LEN = lenx
  PUT #5, 2, v
  GET #5, 2, w
  PRINT "record 2: "; w; " bytes:"; LOF(5)
  CLOSE #5

  KILL "fortune.txt"
  KILL "42"
  KILL "form042.txt"
  KILL "for you.txt"
  KILL "records.dat"
END FUNCTION
