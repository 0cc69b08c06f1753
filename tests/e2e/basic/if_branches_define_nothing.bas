' A branch of #IF that is not compiled defines nothing, outside the
' routines and in a body: no equate, text equate, TYPE, MACRO, DECLARE,
' GLOBAL or routine of it is used, whether the branch is left by #IF,
' #ELSEIF or #ELSE. A condition knows the equates written outside every
' #IF (also further down) and those of a compiled branch above it, so a
' file guarded by #IF NOT %DEF(...) is read once however often it is
' included (as #INCLUDE ONCE reads its file). An equate defined twice with
' the same value is taken.
%DBG = 0
#INCLUDE "parts/counter.inc"
#INCLUDE "parts/counter.inc"
#INCLUDE ONCE "parts/counter.inc"
#INCLUDE ONCE "parts/greeting.inc"
#INCLUDE ONCE "parts/greeting.inc"

#IF %DBG
$MODE = "debug"
%LEVEL = 9
TYPE Sample
  a AS LONG
END TYPE
MACRO Show(x)
  PRINT "debug show"; x
END MACRO
DECLARE FUNCTION NotThere LIB "no_such_library.dll" () AS LONG
GLOBAL ratio AS LONG
#ELSE
$MODE = "release"
%LEVEL = 1
TYPE Sample
  a AS DOUBLE
END TYPE
MACRO Show(x)
  PRINT "release show"; x
END MACRO
GLOBAL ratio AS DOUBLE
#ENDIF

#IF %PICK = 1
$PICKED = "one"
#ELSEIF %PICK = 2

' An equate of a compiled branch is known from the line below it on.
#IF %DEF(%LATE)
$ORDER = "late equate seen above it"
#ELSE
$ORDER = "late equate unseen above it"
#ENDIF
#IF %PICK = 2
%LATE = 1
#ENDIF
$PICKED = "two"
#ELSE
$PICKED = "other"
#ENDIF
%PICK = 2

' The same value again is no second definition.
%LEVEL = 1
CONST Lines = 4
%LINES = 4

SUB Tune
  #IF %LEVEL > 5
  %TUNED = 100
  GLOBAL tuning AS DOUBLE
  #ELSE
  %TUNED = 7
  #ENDIF
  ratio = 2.5
  PRINT "tuned"; %TUNED
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS Sample, n AS LONG
  s.a = 2.5
  PRINT $MODE; " level"; %LEVEL; " picked "; $PICKED
  PRINT "field"; s.a; " size"; SIZEOF(Sample)
  Show(4)
  Tune
  PRINT "ratio"; ratio
  tuning = 1.5
  PRINT "tuning is a local"; tuning
  CountUp n
  CountUp n
  PRINT "counted"; n; " lines"; %LINES; " "; $GREETING
  PRINT $ORDER; %LATE
END FUNCTION
