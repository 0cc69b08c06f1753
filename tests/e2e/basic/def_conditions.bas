' %DEF in #IF: true for an equate written with or without its '%' or '$'
' (also one whose value is 0) and for a #DEFINE'd name; false for a missing
' name and for one that #UNDEF removed; combined with NOT, AND, OR and
' #ELSEIF.
%DEBUGGING = 0
%VERSION = 3
$TITLE = "ledger"
#DEFINE LEVEL 2
#DEFINE GONE 1
#UNDEF GONE

FUNCTION PBMAIN() AS LONG
  #IF %DEF(%DEBUGGING)
  PRINT "debugging defined, value="; %DEBUGGING
  #ENDIF
  #IF %DEF(VERSION) AND %VERSION >= 3
  PRINT "version 3 or later"
  #ENDIF
  #IF %DEF($TITLE)
  PRINT "title="; $TITLE
  #ENDIF
  #IF %DEF(%MISSING)
  PRINT "wrong: missing"
  #ELSEIF %DEF(LEVEL)
  PRINT "level defined"
  #ELSE
  PRINT "wrong: else"
  #ENDIF
  #IF %DEF(%GONE)
  PRINT "wrong: gone"
  #ELSE
  PRINT "gone after #UNDEF"
  #ENDIF
  #IF NOT %DEF(%MISSING) AND (%DEF(%MISSING) OR %DEF(%VERSION))
  PRINT "not missing, and one of two"
  #ENDIF
END FUNCTION
