' Every place that asks for a constant takes a literal, an equate, a CONST
' of the program or of the routine, an ENUM member and an expression of
' them alike: a FOR's STEP, the subscript of VARPTR(a(i)), the text of
' REPEAT$, the length of STRING * n and STRINGZ * n (LOCAL, GLOBAL, a
' TYPE's field), the bounds of DIM (a fixed array: REDIM would be refused)
' and a condition of #IF. A CONST that reads a variable is known only at
' run time and is read from its place.
%STEP = 2
CONST Stride = 3
ENUM Sizes
  Small = 2
  Middle
  Large = 5
END ENUM
CONST Wide = Stride + %STEP
GLOBAL g AS STRING * Stride
TYPE Coded
  code AS STRING * Middle
  tag AS STRINGZ * Large
  n AS LONG
END TYPE

FUNCTION PBMAIN() AS LONG
  CONST Four = 4
  CONST Dash = "-"
  CONST Twice = Four * 2
  LOCAL i AS LONG, n AS LONG
  DIM a(10) AS QUAD
  LOCAL s1 AS STRING * 2, s2 AS STRING * %STEP, s3 AS STRING * Stride
  LOCAL s4 AS STRING * Four, s5 AS STRING * Middle, s6 AS STRING * (Four + 1)
  LOCAL z AS STRINGZ * Twice
  LOCAL r AS Coded
  DIM d1(3) AS LONG, d2(%STEP) AS LONG, d3(Stride) AS LONG, d4(Four) AS LONG
  DIM d5(Large) AS LONG, d6(Small TO Wide) AS LONG, d7(-Four TO -Small) AS LONG

  PRINT "step";
  FOR i = 1 TO 12 STEP 2 : PRINT " "; i; : NEXT
  PRINT " |";
  FOR i = 1 TO 12 STEP %STEP : PRINT " "; i; : NEXT
  PRINT " |";
  FOR i = 1 TO 12 STEP Stride : PRINT " "; i; : NEXT
  PRINT " |";
  FOR i = 1 TO 12 STEP Four : PRINT " "; i; : NEXT
  PRINT " |";
  FOR i = 1 TO 12 STEP Large : PRINT " "; i; : NEXT
  PRINT " |";
  FOR i = 12 TO 1 STEP -Wide : PRINT " "; i; : NEXT
  PRINT " |";
  FOR i = 1 TO 12 STEP Twice - 1 : PRINT " "; i; : NEXT
  PRINT

  PRINT "varptr"; " "; VARPTR(a(2)) - VARPTR(a(0)); " "; VARPTR(a(%STEP)) - VARPTR(a(0));
  PRINT " "; VARPTR(a(Stride)) - VARPTR(a(0)); " "; VARPTR(a(Four)) - VARPTR(a(0));
  PRINT " "; VARPTR(a(Middle)) - VARPTR(a(0)); " "; VARPTR(a(Wide + 1)) - VARPTR(a(0))

  PRINT "repeat "; REPEAT$(2, "+"); " "; REPEAT$(2, Dash); " "; REPEAT$(Stride, Dash + "="); " "; REPEAT$(Small, Dash)

  s1 = "abcdefgh" : s2 = "abcdefgh" : s3 = "abcdefgh" : s4 = "abcdefgh" : s5 = "abcdefgh" : s6 = "abcdefgh"
  z = "abcdefghijkl" : g = "abcdefgh"
  r.code = "abcdefgh" : r.tag = "abcdefgh"
  PRINT "lengths "; s1; "|"; s2; "|"; s3; "|"; s4; "|"; s5; "|"; s6; "|"; z; "|"; g; "|"; r.code; "|"; r.tag
  PRINT "sizes "; SIZEOF(s4); " "; SIZEOF(z); " "; SIZEOF(r.code); " "; SIZEOF(r.tag); " "; SIZEOF(g)

  PRINT "bounds "; UBOUND(d1); " "; UBOUND(d2); " "; UBOUND(d3); " "; UBOUND(d4); " "; UBOUND(d5);
  PRINT " "; LBOUND(d6); " TO "; UBOUND(d6); " "; LBOUND(d7); " TO "; UBOUND(d7)

#IF Stride = 3 AND Large = 5
  PRINT "if program constants"
#ELSE
  PRINT "if wrong"
#ENDIF
#IF Four * 2 = Twice
  PRINT "if routine constants"
#ENDIF

  ' A CONST that reads a variable holds what the variable held.
  n = 6
  CONST Later = n + 1
  n = 100
  PRINT "read at its line "; Later
END FUNCTION
