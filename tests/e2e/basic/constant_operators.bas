' The logic and comparison operators give the same value whether their
' operands are known while compiling or only at run time: each line computes
' one expression on variables and on constants. AND, OR, XOR, EQV and IMP
' are bitwise; NOT and the comparisons give 1 or 0, and NOT of a floating
' value that is not zero (0.5) is 0.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, six AS LONG, one AS LONG, zero AS LONG, r AS LONG, d AS DOUBLE
  a = &HF0 : b = &H3C : six = 6 : one = 1
  r = a AND b : PRINT "AND var="; r; " const="; &HF0 AND &H3C
  r = a OR b : PRINT "OR var="; r; " const="; &HF0 OR &H3C
  r = a XOR b : PRINT "XOR var="; r; " const="; &HF0 XOR &H3C
  r = a EQV b : PRINT "EQV var="; r; " const="; &HF0 EQV &H3C
  r = a IMP b : PRINT "IMP var="; r; " const="; &HF0 IMP &H3C
  r = six AND one : PRINT "6 AND 1 var="; r; " const="; 6 AND 1
  r = six OR one : PRINT "6 OR 1 var="; r; " const="; 6 OR 1
  r = a AND zero OR b : PRINT "chain var="; r; " const="; &HF0 AND 0 OR &H3C
  r = NOT a : PRINT "NOT var="; r; " const="; NOT &HF0
  r = NOT zero : PRINT "NOT 0 var="; r; " const="; NOT 0
  r = (a > b) : PRINT "GT var="; r; " const="; (&HF0 > &H3C)
  r = (a < b) - 1 : PRINT "LT-1 var="; r; " const="; (&HF0 < &H3C) - 1
  r = -(a = a) : PRINT "-EQ var="; r; " const="; -(5 = 5)
  r = (a > 1) AND (b > 1) : PRINT "cmp AND var="; r; " const="; (&HF0 > 1) AND (&H3C > 1)
  r = (a > 1) XOR (b > 1) : PRINT "cmp XOR var="; r; " const="; (&HF0 > 1) XOR (&H3C > 1)
  d = 0.5
  r = NOT d : PRINT "NOT 0.5 var="; r; " const="; NOT 0.5
  d = 2.5
  r = (d > 2) : PRINT "GT float var="; r; " const="; (2.5 > 2)
  IF six AND one THEN PRINT "IF var: true" ELSE PRINT "IF var: false"
  IF 6 AND 1 THEN PRINT "IF const: true" ELSE PRINT "IF const: false"
  IF six OR zero THEN PRINT "IF var OR: true" ELSE PRINT "IF var OR: false"
  IF 6 OR 0 THEN PRINT "IF const OR: true" ELSE PRINT "IF const OR: false"
END FUNCTION
