' RANDOM files: a record number below 1, or one whose byte offset does not
' fit in 63 bits (2^61 + 1 with LEN = 8 would wrap to offset 0, 2^60 + 1
' lies just past the end), raises error 63 (Bad record number) and moves
' nothing: PUT writes no record (record 1 keeps its value, the file keeps
' its length), GET leaves its variable as it was, SEEK keeps the position.
' The largest record number whose record ends within that range (2^60 - 1)
' is accepted by SEEK.
FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, r AS QUAD
  OPEN "random_record_numbers.tmp" FOR RANDOM AS #1 LEN = 8
  q = 111 : PUT #1, 1, q
  q = 222 : PUT #1, 2, q
  q = 999
  PUT #1, 2305843009213693953, q
  PRINT "PUT 2^61+1: err="; ERR : ERRCLEAR
  PUT #1, 1152921504606846977, q
  PRINT "PUT 2^60+1: err="; ERR : ERRCLEAR
  PUT #1, 0, q
  PRINT "PUT 0: err="; ERR : ERRCLEAR
  PUT #1, -1, q
  PRINT "PUT -1: err="; ERR : ERRCLEAR
  r = 5
  GET #1, 0, r
  PRINT "GET 0: err="; ERR; " r="; r : ERRCLEAR
  GET #1, 2305843009213693953, r
  PRINT "GET 2^61+1: err="; ERR; " r="; r : ERRCLEAR
  SEEK #1, 2
  SEEK #1, -5
  PRINT "SEEK -5: err="; ERR; " position="; SEEK(1) : ERRCLEAR
  SEEK #1, 1152921504606846976
  PRINT "SEEK 2^60: err="; ERR; " position="; SEEK(1) : ERRCLEAR
  SEEK #1, 1152921504606846975
  PRINT "SEEK 2^60-1: err="; ERR; " position="; SEEK(1) : ERRCLEAR
  TRY
    PUT #1, 0, q
    PRINT "not reached"
  CATCH
    PRINT "caught: err="; ERR
  END TRY
  GET #1, 1, r : PRINT "record 1="; r
  GET #1, 2, r : PRINT "record 2="; r
  PRINT "length="; LOF(1)
  CLOSE #1
  KILL "random_record_numbers.tmp"
END FUNCTION
