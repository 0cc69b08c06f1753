' An #IF outside the routines chooses which SUB and FUNCTION blocks are
' compiled: the routines of a branch not taken are left out, even when they
' share a name with the one taken or hold lines that would not compile, and
' a condition may name an equate written further down.
%DEBUG = 0

#IF %DEBUG
FUNCTION Scale(BYVAL x AS LONG) AS LONG
  FUNCTION = x * 100
END FUNCTION
#ELSE
FUNCTION Scale(BYVAL x AS LONG) AS LONG
  FUNCTION = x * 2
END FUNCTION
#ENDIF

#IF 0
FUNCTION Unfinished() AS LONG
  FUNCTION = not_written_yet(
END FUNCTION
#ENDIF

#IF %FAST
SUB Report(BYVAL n AS LONG)
  PRINT "report fast"
END SUB
#ELSEIF %DEF(%VERBOSE)
SUB Report(BYVAL n AS LONG)
  PRINT "report verbose n=" & FORMAT$(n)
END SUB
#ELSE
SUB Report(BYVAL n AS LONG)
  PRINT "report plain"
END SUB
#ENDIF

%FAST = 0
%VERBOSE = 1

FUNCTION PBMAIN () AS LONG
  PRINT "scale(21)=" & FORMAT$(Scale(21))
  Report 7
END FUNCTION
