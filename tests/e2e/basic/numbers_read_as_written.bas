' VAL and INPUT # read a text whole as a decimal number (as C's strtod
' reads it, its 0x hexadecimal too) or give 0 with ERR left 0: the
' dialect's &H, &O and &B forms are no such number. A DECLARE of a Windows
' function that returns a 32-bit int says AS DWORD (a LONG is 8 bytes
' here) and converts the result with CLNG. CVI reads 16 bits without sign.
DECLARE FUNCTION MulDiv LIB "KERNEL32.DLL" ALIAS "MulDiv" (BYVAL a AS LONG, BYVAL b AS LONG, BYVAL c AS LONG) AS DWORD

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, i AS LONG, d AS DOUBLE, n AS LONG, t AS STRING
  DIM texts(5) AS STRING
  texts(0) = "&H1F" : texts(1) = "&B101" : texts(2) = "&O17" : texts(3) = "12abc"
  texts(4) = " 2.5e1 " : texts(5) = "0x1F"
  FOR i = 0 TO 5
    s = texts(i)
    PRINT "val ["; s; "]"; VAL(s); " err"; ERR; " const"; VAL("&H1F")
  NEXT

  OPEN "numbers_read_as_written.txt" FOR OUTPUT AS #1
  PRINT #1, "abc,&H10,12abc,0x10,7"
  CLOSE #1
  OPEN "numbers_read_as_written.txt" FOR INPUT AS #1
  INPUT #1, d, n, t, i
  PRINT "input #"; d; n; " ["; t; "]"; i; " err"; ERR
  INPUT #1, d
  PRINT "input #"; d; " err"; ERR
  CLOSE #1
  KILL "numbers_read_as_written.txt"

  PRINT "muldiv"; MulDiv(-5, 2, 1); CLNG(MulDiv(-5, 2, 1))
  PRINT "cvi"; CVI(MKI$(-1)); CVI(CHR$(1, 128))
END FUNCTION
