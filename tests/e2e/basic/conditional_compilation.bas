' #IF conditions: numbers give their own values inside AND/OR chains and
' parentheses; after a compiled branch every later branch of the level is
' skipped; a level nested in a skipped region stays skipped.
%ON = 1
%OFF = 0
FUNCTION PBMAIN() AS LONG
  #IF 0 AND 1
  PRINT "wrong 1"
  #ELSE
  PRINT "0 AND 1 is false"
  #ENDIF
  #IF 1 AND 0
  PRINT "wrong 2"
  #ELSEIF 0 OR 2
  PRINT "0 OR 2 is true"
  #ENDIF
  #IF (1 AND 0) OR 0
  PRINT "wrong 3"
  #ELSE
  PRINT "parentheses"
  #ENDIF
  #IF %ON AND 1
  PRINT "equate and number"
  #ENDIF
  #IF 1
  PRINT "first branch"
  #ELSEIF 1
  PRINT "wrong 4"
  #ELSEIF 1
  PRINT "wrong 5"
  #ELSE
  PRINT "wrong 6"
  #ENDIF
  #IF %OFF
    #IF 1
    PRINT "wrong 7"
    #ELSE
    PRINT "wrong 8"
    #ENDIF
  #ELSE
  PRINT "nested skipped"
  #ENDIF
END FUNCTION
