' A BYTE, WORD or DWORD array element holds its value modulo its width,
' as a variable of its kind does, whatever statement stores it: an
' assignment (a float cut toward zero first), INCR and DECR, READ, INPUT,
' INPUT #, GET #, a routine's BYREF parameter stored back, ARRAY INSERT
' and ARRAY SHIFT; ARRAY SORT and ARRAY SCAN then see those values. Fixed
' and dynamic arrays alike.
SUB SetBig(BYREF x AS QUAD)
  x = 1000
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, i AS LONG, found AS LONG, t AS STRING
  DIM b(3) AS BYTE, w(2) AS WORD, dw(2) AS DWORD
  REDIM db(2) AS BYTE
  b(0) = 300 : b(1) = -1 : b(2) = 250 : b(2) = b(2) + 10
  PRINT "byte "; b(0); " "; b(1); " "; b(2)
  b(3) = 255 : INCR b(3) : DECR b(0), 50 : PRINT "incr "; b(3); " decr "; b(0)
  b(1) = 257.9 : PRINT "float "; b(1)
  w(0) = 70000 : w(1) = -1 : dw(0) = -1 : dw(1) = 4294967301
  PRINT "word "; w(0); " "; w(1); " dword "; dw(0); " "; dw(1)
  i = 2 : db(i) = 511 : db(i) = db(i) * 3 : PRINT "dynamic "; db(2)
  READ b(0), w(0) : PRINT "read "; b(0); " "; w(0)
  INPUT b(1), w(1) : PRINT "input "; b(1); " "; w(1)
  OPEN "narrow.txt" FOR OUTPUT AS #1
  PRINT #1, "300, 70000"
  CLOSE #1
  OPEN "narrow.txt" FOR INPUT AS #1
  INPUT #1, b(2), dw(2)
  CLOSE #1
  KILL "narrow.txt"
  PRINT "input # "; b(2); " "; dw(2)
  OPEN "narrow.dat" FOR RANDOM AS #1 LEN = 8
  q = 300 : PUT #1, 1, q
  GET #1, 1, b(3)
  CLOSE #1
  KILL "narrow.dat"
  PRINT "get "; b(3)
  SetBig b(0) : PRINT "byref "; b(0)
  b(0) = 1 : b(1) = 2 : b(2) = 3 : b(3) = 4
  ARRAY INSERT b(1), 300 : PRINT "insert "; b(0); " "; b(1); " "; b(2); " "; b(3)
  ARRAY SHIFT b(), 1, -1 : PRINT "shift "; b(0); " "; b(1); " "; b(2); " "; b(3)
  ARRAY SORT b() : PRINT "sort "; b(0); " "; b(1); " "; b(2); " "; b(3)
  ARRAY SCAN b(), 255, found : PRINT "scan "; found
  ARRAY INSERT w(0), -2 : PRINT "insert word "; w(0); " "; w(1)
  DATA 300, -2
END FUNCTION
