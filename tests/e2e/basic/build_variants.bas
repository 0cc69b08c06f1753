' A program built as one of several variants chosen by equates: %DEF
' written with and without '%', a #DEFINE'd name removed by #UNDEF,
' #IF/#ELSEIF/#ELSE chains inside routines and inside a block IF, nested
' #IF levels, equate values compared in conditions, and GLOBALs with
' initializers chosen by #IF outside the routines.
%TRACE = 1
%LEVEL = 2
$NAME = "variant"
#DEFINE FAST 1
#UNDEF FAST

#IF %DEF(%TRACE)
GLOBAL mode AS STRING = "traced"
GLOBAL depth AS LONG = 3
#ELSE
GLOBAL mode AS STRING = "silent"
GLOBAL depth AS LONG = 0
#ENDIF
#IF %DEF(FAST)
GLOBAL depth AS LONG = 99
#ENDIF

SUB Trace(BYVAL msg AS STRING)
  #IF %DEF(%TRACE) AND %TRACE
  PRINT "[trace] "; msg
  #ENDIF
END SUB

FUNCTION Speed() AS STRING
  #IF %DEF(FAST)
  FUNCTION = "fast"
  #ELSEIF %DEF(%LEVEL) AND %LEVEL >= 2
  FUNCTION = "level " + TRIM$(STR$(%LEVEL))
  #ELSE
  FUNCTION = "plain"
  #ENDIF
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  Trace "start"
  PRINT $NAME; " speed="; Speed()
  FOR i = 1 TO 3
    IF i = 2 THEN
      #IF %DEF(%TRACE)
      Trace "two"
      #ELSE
      PRINT "no trace"
      #ENDIF
    ELSE
      PRINT "i="; i
    END IF
  NEXT
  #IF NOT %DEF(%VERBOSE)
  PRINT "quiet build"
  #ENDIF
  #IF %DEF(%TRACE) OR %DEF(%VERBOSE)
    #IF %DEF(%VERBOSE)
    PRINT "wrong: verbose"
    #ELSE
    PRINT "trace only"
    #ENDIF
  #ENDIF
  PRINT "mode="; mode; " depth="; depth
  Trace "end"
END FUNCTION
