' "/" is floating division: two whole numbers give a DOUBLE quotient, folded
' and at run time, in an expression and through a function (7 / 2 is 3.5,
' 1 / 3 keeps 15 digits); stored into an integer variable the quotient is
' cut toward zero as every float stored there is; "\" stays the integer
' division. A SINGLE divided by a whole number stays a SINGLE. A LONG FOR
' counter starts and ends at its bounds cut as stores cut them. An equate
' written with "/" holds the quotient, which bounds an array as any float
' does.
%COUNT = 10
%HALF = %COUNT / 2
%QUARTER = %COUNT / 4
FUNCTION Average(BYVAL total AS LONG, BYVAL count AS LONG) AS DOUBLE
  FUNCTION = total / count
END FUNCTION

FUNCTION HalfOf(BYVAL n AS QUAD) AS LONG
  FUNCTION = n / 2
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, m AS INTEGER, total AS QUAD, q AS LONG, d AS DOUBLE, s AS SINGLE, b AS BYTE
  PRINT "7/2="; 7 / 2; " 1/3="; 1 / 3; " -7/2="; -7 / 2; " 6/3="; 6 / 3; " 7\2="; 7 \ 2
  n = 7 : m = -7 : total = 10
  PRINT "n/2="; n / 2; " n/4="; n / 4; " m/2="; m / 2; " total/4="; total / 4; " n\2="; n \ 2
  PRINT "(n/2)*2="; (n / 2) * 2; " n/2+n/2="; n / 2 + n / 2; " 1/n="; 1 / n
  d = n / 4 : PRINT "d=n/4 "; d
  q = n / 2 : PRINT "q=n/2 "; q
  q = m / 2 : PRINT "q=m/2 "; q
  q = 2 / 3 : PRINT "q=2/3 "; q
  b = 9 / 2 : PRINT "b=9/2 "; b
  PRINT "Average(10,4)="; Average(10, 4); " Average(total,3)="; Average(total, 3)
  PRINT "HalfOf(7)="; HalfOf(7); " HalfOf(-9)="; HalfOf(-9)
  s = 1 : PRINT "single/3="; s / 3; " single/n="; s / n
  IF n / 2 > 3 THEN PRINT "3.5 > 3" ELSE PRINT "cut to 3"
  PRINT "FOR q = n / 2 TO n / 1.5:";
  FOR q = n / 2 TO n / 1.5
    PRINT " "; q;
  NEXT
  PRINT
  PRINT "FORMAT$="; FORMAT$(n / 8, "0.000"); " STR$="; STR$(n / 8); " INT="; INT(n / 2)
  DIM cells(%QUARTER) AS LONG
  PRINT "%HALF="; %HALF; " %QUARTER="; %QUARTER; " %QUARTER*2="; %QUARTER * 2; " UBOUND="; UBOUND(cells)
  #IF %QUARTER > 2
  PRINT "#IF %QUARTER > 2 holds"
  #ENDIF
END FUNCTION
