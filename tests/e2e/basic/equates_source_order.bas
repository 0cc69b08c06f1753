' An equate that #UNDEF changes is read in source order, in the routines
' and outside them: a routine above the #UNDEF sees the definition, one
' between the #UNDEF and a later #DEFINE sees none, one below sees the new
' value; an equate's value is read at its own line; a #DEFINE and an
' #UNDEF in a routine's body hold from their lines on. A comment after
' #ELSE (REM or ') leaves it an #ELSE, also after a false #IF.
#DEFINE LEVEL 3
%SCALE = %LEVEL * 10
#IF %DEF(%LEVEL)
$FIRST = "top: LEVEL defined"
#ELSE
$FIRST = "wrong: top sees no LEVEL"
#ENDIF

SUB Above
  #IF %DEF(%LEVEL)
  PRINT "above: LEVEL ="; %LEVEL
  #ELSE
  PRINT "wrong: above sees no LEVEL"
  #ENDIF
END SUB

#UNDEF LEVEL

#IF %DEF(%LEVEL)
$MIDDLE = "wrong: LEVEL defined after #UNDEF"
#ELSE REM nothing is in force here
$MIDDLE = "middle: LEVEL removed"
#ENDIF

SUB Between
  #IF %DEF(%LEVEL) OR %LEVEL = 3
  PRINT "wrong: between sees LEVEL"
  #ELSE ' the #UNDEF above is in force
  PRINT "between: no LEVEL"
  #ENDIF
END SUB

#DEFINE LEVEL 4

SUB Below
  PRINT "below: LEVEL ="; %LEVEL
END SUB

FUNCTION PBMAIN() AS LONG
  PRINT $FIRST
  PRINT $MIDDLE
  PRINT "SCALE ="; %SCALE
  Above
  Between
  Below
  PRINT "main: LEVEL ="; %LEVEL
  #DEFINE FLAG 1
  #IF %DEF(%FLAG)
  PRINT "body: FLAG ="; %FLAG
  #ENDIF
  #UNDEF FLAG
  #IF %DEF(%FLAG)
  PRINT "wrong: FLAG after #UNDEF"
  #ELSE REM removed two lines up
  PRINT "body: FLAG removed"
  #ENDIF
END FUNCTION
