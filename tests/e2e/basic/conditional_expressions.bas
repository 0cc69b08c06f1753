' #IF and #ELSEIF read their whole constant expression: arithmetic,
' comparisons, numbers in other bases, equates (an undefined one counts as
' 0) and %DEF inside it. AND, OR and NOT join truths, so NOT 1 is false and
' 1 AND 2 true. Outside the routines the same choice picks a routine.
%A = 3
%B = %A * 2
$NAME = "ledger"

#IF %B - 6
FUNCTION Pick() AS LONG
  FUNCTION = 1
END FUNCTION
#ELSEIF %B / 2 = %A
FUNCTION Pick() AS LONG
  FUNCTION = 2
END FUNCTION
#ENDIF

FUNCTION PBMAIN() AS LONG
  #IF 2 - 2
  PRINT "#IF 2 - 2: compiled"
  #ELSE
  PRINT "#IF 2 - 2: skipped"
  #ENDIF
  #IF %A - 3
  PRINT "#IF %A - 3: compiled"
  #ELSEIF %A * 2 = 6 AND NOT %DEF(%MISSING)
  PRINT "#ELSEIF %A * 2 = 6 AND NOT %DEF(%MISSING): compiled"
  #ENDIF
  #IF (%A + 1) * 2 > 7 OR %MISSING
  PRINT "#IF (%A + 1) * 2 > 7 OR %MISSING: compiled"
  #ENDIF
  #IF &H10 = 16 AND %A MOD 2 = 1 AND %A \ 2 = 1
  PRINT "#IF &H10 = 16 AND %A MOD 2 = 1 AND %A \ 2 = 1: compiled"
  #ENDIF
  #IF NOT 1
  PRINT "#IF NOT 1: compiled"
  #ELSE
  PRINT "#IF NOT 1: skipped"
  #ENDIF
  #IF 1 AND 2
  PRINT "#IF 1 AND 2: compiled"
  #ENDIF
  #IF -%A < 0 AND %MISSING + 1 = 1
  PRINT "#IF -%A < 0 AND %MISSING + 1 = 1: compiled"
  #ENDIF
  #IF %DEF(%A) + %DEF(%B) = -2
  PRINT "#IF %DEF(%A) + %DEF(%B) = -2: compiled"
  #ENDIF
  #IF $NAME = "ledger" AND LEN($NAME) = 6
  PRINT "#IF $NAME = ""ledger"" AND LEN($NAME) = 6: compiled"
  #ENDIF
  #IF %A > 5
  PRINT "wrong"
  #ELSEIF %A > 4
  PRINT "wrong"
  #ELSEIF %A > 2
  PRINT "#ELSEIF %A > 2: compiled"
  #ELSE
  PRINT "wrong"
  #ENDIF
  PRINT "Pick()="; Pick()
END FUNCTION
