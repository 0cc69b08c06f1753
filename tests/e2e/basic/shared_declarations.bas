' A file of equates, a record, DECLAREs and helper routines included at
' the top of the program shares them with every routine: nested includes
' are read, an #INCLUDE ONCE of a file read before is skipped, and an
' #INCLUDE in a branch of #IF that is not compiled is never read. Equates
' written in a routine body, or in a file included there, hold for the
' whole program.
#INCLUDE ONCE "lib\units.inc"
#INCLUDE ONCE "LIB\Units.inc"
%VERBOSE = 0
#IF %VERBOSE
#INCLUDE "lib/missing.inc"
#ENDIF

FUNCTION PBMAIN() AS LONG
  LOCAL p AS POINT2
  p.x = %ORIGIN_X + 3
  p.y = 4
  PRINT "scale="; %SCALE; " origin="; %ORIGIN_X
  PRINT "unit="; $UNIT_NAME
  PRINT "dist2="; Dist2(p)
  PRINT "double="; Twice(21)
  PRINT "limit="; %LIMIT
  PRINT "counter="; counter
  Bump
  Bump
  PRINT "counter="; counter
  #INCLUDE "lib/step.inc"
  PRINT "step="; %STEP; " tries="; %TRIES
END FUNCTION

SUB Retry
  %TRIES = 3
  PRINT %TRIES
END SUB
