' The loop of doubles.bas with QUADs: PRINT # of 1,000,000 integers of
' about the same length as the doubles' texts, one a line.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, q AS QUAD
  OPEN "integers.txt" FOR OUTPUT AS #1
  FOR i = 1 TO 1000000
    q = i * 142857142857
    IF i MOD 10 = 0 THEN q = -q
    PRINT #1, q
  NEXT i
  CLOSE #1
  PRINT "printed"; i - 1
END FUNCTION
