' Console input from standard input (fed from a file): INPUT with a
' prompt into integers, floats and strings, LINE INPUT with and without a
' prompt, WAITKEY$, and the end of the input.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG
  LOCAL b AS QUAD
  LOCAL d AS DOUBLE
  LOCAL s AS STRING
  LOCAL t AS STRING
  INPUT "Two numbers: ", a, b
  PRINT
  PRINT "sum"; a + b
  INPUT d
  PRINT "float"; d * 4
  INPUT "Name? "; s
  PRINT
  PRINT "hello ["; s; "]"
  LINE INPUT "Line? "; t
  PRINT "line ["; t; "]"
  LINE INPUT t$
  PRINT "blank ["; t$; "]"
  INPUT a
  PRINT "negative"; a
  ' WAITKEY takes one byte.
  WAITKEY$
  LINE INPUT t
  PRINT "last ["; t; "]"
  ' At the end of the input a line is empty and a number 0.
  LINE INPUT t
  INPUT a
  PRINT "after the end ["; t; "]"; a
END FUNCTION
