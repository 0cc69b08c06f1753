' A label written in a MACRO body without MACROTEMP is defined in the
' routine that uses the macro, under its own name: the body's jumps and the
' routine's own GOTO and GOSUB reach it. A macro used once in each of two
' routines defines the label in each. A label named by MACROTEMP is one
' label per use, so such a macro may be used twice in one routine.
MACRO Loop3()
  i = 0
Again:
  i = i + 1
  IF i < 3 THEN GOTO Again
END MACRO

MACRO Helper()
  GOTO SkipHelper
Greet:
  PRINT "greet"; i
  RETURN
SkipHelper:
END MACRO

MACRO CountTo(n)
  MACROTEMP again
  i = 0
again:
  i = i + 1
  IF i < n THEN GOTO again
END MACRO

MACRO Finish()
Done:
  PRINT "done"; i
END MACRO

SUB Other
  LOCAL i AS LONG
  Loop3()
  PRINT "other"; i
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  Loop3()
  PRINT "loop"; i
  Helper()
  i = 7
  GOSUB Greet
  i = 8
  GOSUB Greet
  Other
  CountTo(4)
  PRINT "count"; i
  CountTo(2)
  PRINT "count"; i
  ' The routine jumps forward to the label a macro defines below.
  IF i = 2 THEN GOTO Done
  PRINT "not skipped"
  Finish()
END FUNCTION
