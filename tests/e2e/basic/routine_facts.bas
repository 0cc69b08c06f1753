' DATACOUNT gives the DATA items of the routine it stands in (also DATA
' written below it), FUNCNAME$ the routine's name, ARRAYATTR(a(), 3) an
' array's dimensions and ARRAYATTR(a(), 4) its elements.
SUB Inner
  PRINT FUNCNAME$; ": DATACOUNT="; DATACOUNT
  DATA 1, 2
END SUB

FUNCTION CountOf(BYVAL n AS LONG) AS LONG
  DIM d() AS DOUBLE
  REDIM d(n)
  FUNCTION = ARRAYATTR(d(), 4)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM a(2 TO 9) AS LONG
  DIM m(1 TO 3, 4) AS LONG
  PRINT FUNCNAME$; ": DATACOUNT="; DATACOUNT
  Inner
  PRINT "ARRAYATTR(a(), 3)="; ARRAYATTR(a(), 3); " ARRAYATTR(a(), 4)="; ARRAYATTR(a(), 4)
  PRINT "ARRAYATTR(m(), 3)="; ARRAYATTR(m(), 3); " ARRAYATTR(m(), 4)="; ARRAYATTR(m(), 4)
  PRINT "REDIM d(5): ARRAYATTR(d(), 4)="; CountOf(5)
  PRINT "REDIM d(-1): ARRAYATTR(d(), 4)="; CountOf(-1)
  DATA "x", 3.5, hello
END FUNCTION
