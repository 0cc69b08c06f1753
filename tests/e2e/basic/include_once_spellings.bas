' #INCLUDE ONCE knows a file by the file its name reaches, not by its
' spelling: "lib\util.inc", "lib/util.inc", "./lib/util.inc" and
' "lib/../lib/util.inc" are one file, read once (a second reading would
' define its routines twice). Inside a routine too: the lines of
' lib/step.inc run once, whichever spelling names it again.
#INCLUDE ONCE "lib\util.inc"
#INCLUDE ONCE "lib/util.inc"
#INCLUDE ONCE "./lib/util.inc"
#INCLUDE ONCE "lib/../lib/util.inc"

FUNCTION PBMAIN() AS LONG
  LOCAL steps AS LONG
  Greet "once"
  PRINT "triple "; Triple(4); " version "; %UTIL_VERSION
  #INCLUDE ONCE "lib/step.inc"
  #INCLUDE ONCE "lib\step.inc"
  #INCLUDE ONCE "./lib/./step.inc"
  PRINT "steps "; steps
END FUNCTION
