' PRINT # of 1,000,000 DOUBLEs to a file, one a line: sevenths, so most
' take all 15 significant digits (0.142857142857143), and one in ten made
' very large and one in ten very small, written with an exponent.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, d AS DOUBLE
  OPEN "doubles.txt" FOR OUTPUT AS #1
  FOR i = 1 TO 1000000
    d = i / 7.0
    IF i MOD 10 = 0 THEN d = d * 1E+300
    IF i MOD 10 = 5 THEN d = d * 1E-300
    PRINT #1, d
  NEXT i
  CLOSE #1
  PRINT "printed"; i - 1
END FUNCTION
