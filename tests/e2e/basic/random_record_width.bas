' OPEN ... FOR RANDOM takes a record width from 1 to 32,767: LEN above
' that raises error 59 (Bad record length) as LEN below 1 does, makes no
' file and leaves the number closed, so a later PUT raises 52 and writes
' nothing. The widest record, 32,767 bytes, opens and pads its records.
FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, n AS QUAD
  q = 5
  OPEN "wide.dat" FOR RANDOM AS #1 LEN = 2147483648
  PRINT "2^31 err"; ERR; " made ["; DIR$("wide.dat"); "]" : ERRCLEAR
  PUT #1, 1, q
  PRINT "put err"; ERR; " made ["; DIR$("wide.dat"); "]" : ERRCLEAR
  n = 32768
  OPEN "wide.dat" FOR RANDOM AS #1 LEN = n
  PRINT "32768 err"; ERR; " made ["; DIR$("wide.dat"); "]" : ERRCLEAR
  n = 0
  OPEN "wide.dat" FOR RANDOM AS #1 LEN = n
  PRINT "0 err"; ERR; " made ["; DIR$("wide.dat"); "]" : ERRCLEAR
  TRY
    OPEN "wide.dat" FOR RANDOM AS #2 LEN = 40000
    PRINT "not reached"
  CATCH
    PRINT "try "; ERR; " "; ERROR$(ERR)
  END TRY
  ERRCLEAR
  OPEN "wide.dat" FOR RANDOM AS #1 LEN = 32767
  PUT #1, 2, q
  PRINT "32767 err"; ERR; " size"; LOF(1)
  q = 0 : GET #1, 2, q : PRINT "read back"; q
  CLOSE #1
  KILL "wide.dat"
END FUNCTION
