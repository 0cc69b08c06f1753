' A BYREF BYTE, WORD or DWORD parameter is the caller's place in the kind's
' own width: every statement that writes it writes that width, so a record
' field lent itself keeps its neighbours (set to 170 each) whatever writes
' it: assignment, INCR, DECR, SWAP, SHIFT, ROTATE, BIT, READ, INPUT #,
' GET #, a FOR counter, and CLEAR.
TYPE Row
  g1 AS BYTE
  b AS BYTE
  g2 AS BYTE
  g3 AS BYTE
  w AS WORD
  g4 AS WORD
  d AS DWORD
  g5 AS DWORD
END TYPE

SUB Show(label AS STRING, r AS Row)
  PRINT label; ": b="; r.b; " w="; r.w; " d="; r.d; " guards="; r.g1; r.g2; r.g3; r.g4; r.g5
END SUB

SUB Work(BYREF b AS BYTE, BYREF w AS WORD, BYREF d AS DWORD, which AS LONG)
  LOCAL other AS BYTE, i AS LONG
  SELECT CASE which
    CASE 1 : b = 300 : w = 70000 : d = -1
    CASE 2 : INCR b : INCR w, 2 : INCR d
    CASE 3 : DECR b : DECR w : DECR d, 5
    CASE 4 : other = 9 : SWAP b, other
    CASE 5 : SHIFT LEFT b, 1 : SHIFT LEFT w, 4 : SHIFT RIGHT d, 1
    CASE 6 : ROTATE LEFT b, 1 : ROTATE RIGHT w, 1
    CASE 7 : BIT SET b, 0 : BIT RESET w, 15 : BIT TOGGLE d, 31
    CASE 8 : READ b, w, d
    CASE 9
      OPEN "narrow.txt" FOR OUTPUT AS #1 : PRINT #1, "77" : PRINT #1, "65535" : PRINT #1, "4294967295" : CLOSE #1
      OPEN "narrow.txt" FOR INPUT AS #1 : INPUT #1, b, w, d : CLOSE #1
    CASE 10
      OPEN "narrow.bin" FOR BINARY AS #1 : PUT #1, , 513 : SEEK #1, 1 : GET #1, , b : CLOSE #1
    CASE 11
      i = 0
      FOR b = 250 TO 260 : INCR i : NEXT
      w = i
    CASE 12 : CLEAR
  END SELECT
  DATA 513, 65537, 4294967298
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Row, k AS LONG
  r.g1 = 170 : r.g2 = 170 : r.g3 = 170 : r.g4 = 43690 : r.g5 = 2863311530
  r.b = 255 : r.w = 65535 : r.d = 4294967295
  FOR k = 1 TO 12
    Work r.b, r.w, r.d, k
    Show "step" & STR$(k), r
  NEXT
END FUNCTION
