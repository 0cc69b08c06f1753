' OPEN ... FOR RANDOM with a record length below 1 (LEN = 0, a negative
' LEN, or one computed at run time) raises error 59 (Bad record length)
' and opens nothing: a file that did not exist is not made, one that did
' keeps its bytes, and the file number stays closed, so a PUT or GET
' through it raises 52 (Bad file number) and moves nothing. The same
' number then opens with a good length; a handler sees 59 as well.
TYPE Rec
  a AS QUAD
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL d AS Rec, n AS LONG, e AS LONG
  OPEN "bad_len.dat" FOR OUTPUT AS #1
  PRINT #1, "12345678";
  CLOSE #1

  ERRCLEAR
  OPEN "bad_len.dat" FOR RANDOM AS #2 LEN = 0
  PRINT "LEN = 0: err"; ERR
  ERRCLEAR
  d.a = 7
  PUT #2, 2, d
  PRINT "PUT through it: err"; ERR
  ERRCLEAR
  GET #2, 1, d
  PRINT "GET through it: err"; ERR; " a"; d.a

  ERRCLEAR
  OPEN "never.dat" FOR RANDOM AS #3 LEN = -8
  PRINT "LEN = -8: err"; ERR; " made"; ISFILE("never.dat")
  n = 0
  ERRCLEAR
  OPEN "never.dat" FOR RANDOM AS #3 LEN = n
  PRINT "LEN = n (0): err"; ERR; " made"; ISFILE("never.dat")
  TRY
    OPEN "never.dat" FOR RANDOM AS #3 LEN = n - 1
    PRINT "not reached"
  CATCH e
    PRINT "caught:"; e; " made"; ISFILE("never.dat")
  END TRY

  ERRCLEAR
  OPEN "bad_len.dat" FOR RANDOM AS #2 LEN = 8
  PRINT "LEN = 8: err"; ERR; " length"; LOF(2)
  d.a = &H41424344
  PUT #2, 3, d
  PRINT "PUT record 3: err"; ERR; " length"; LOF(2)
  CLOSE #2
  KILL "bad_len.dat"
END FUNCTION
