' A name that an #UNDEF inside a branch of #IF names is read in source
' order everywhere, also by a condition above the line that defines it:
' there nothing is in force yet, whether the #UNDEF's branch is compiled or
' not. Below the definition the name is defined until a compiled #UNDEF.
#IF %DEF(%MODE)
$EARLY = "wrong: MODE seen above its line"
#ELSE
$EARLY = "early: no MODE yet"
#ENDIF

%MODE = 2

#IF %DEF(%MODE)
$AFTER = "after: MODE ="
#ELSE
$AFTER = "wrong: MODE not seen below its line"
#ENDIF

#IF %MODE = 2
  #UNDEF MODE
#ELSE
  #UNDEF NEVER
#ENDIF

%NEVER = 7

FUNCTION PBMAIN() AS LONG
  PRINT $EARLY
  PRINT $AFTER; 2
  #IF %DEF(%MODE)
  PRINT "wrong: MODE after its #UNDEF"
  #ELSE
  PRINT "main: MODE removed"
  #ENDIF
  ' The #UNDEF of NEVER stands in a branch that is not compiled.
  PRINT "NEVER ="; %NEVER
END FUNCTION
