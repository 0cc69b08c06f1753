' Forms that used to do nothing now do what they say: BIT CALC v, n, flag
' sets bit n when flag is true and clears it when false, BIT CLEAR clears
' it; POKE with a type word and no comma after it stores with that width;
' THREAD CREATE without TO starts the thread all the same.
GLOBAL done AS LONG

THREAD FUNCTION Worker(BYVAL n AS LONG) AS LONG
  done = n * 2
  FUNCTION = 0
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL v AS LONG, q AS QUAD, i AS LONG
  BIT CALC v, 0, 1
  BIT CALC v, 3, -1
  BIT CALC v, 5, 0
  PRINT "BIT CALC bits 0 and 3 set, 5 clear: v="; v
  BIT CALC v, 3, 0
  PRINT "BIT CALC v, 3, 0: v="; v
  v = 255
  BIT CLEAR v, 7
  BIT CLEAR v, 0
  PRINT "BIT CLEAR bits 7 and 0 of 255: v="; v
  q = 0
  BIT CALC q, 40, q = 0
  PRINT "BIT CALC q, 40 on a QUAD: q="; q

  DIM b(4) AS BYTE
  DIM w(2) AS QUAD
  POKE BYTE VARPTR(b(1)), 300
  PRINT "POKE BYTE without the comma: b(1)="; b(1); " b(2)="; b(2)
  POKE WORD VARPTR(w(1)), 65537
  PRINT "POKE WORD without the comma: w(1)="; w(1)
  POKE DWORD, VARPTR(w(2)), 7
  PRINT "POKE DWORD with the comma: w(2)="; w(2)

  THREAD CREATE Worker(21)
  FOR i = 1 TO 500
    IF done <> 0 THEN EXIT FOR
    SLEEP 10
  NEXT
  PRINT "THREAD CREATE without TO ran the thread: done="; done
END FUNCTION
