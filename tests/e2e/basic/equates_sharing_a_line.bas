' Equates written side by side on one line, separated by ':', are each
' defined: outside the routines and inside one, numbers and texts, with a
' ':' inside a text left to the text. #IF %DEF sees every one of them, and
' so does an equate or CONST written as an expression of them.
%LIMIT = 5 : %STEP = 2
$GREETING = "a:b" : %AFTER = %LIMIT * %STEP
CONST WIDTH = 40 : CONST HEIGHT = WIDTH \ 2

#IF %DEF(%STEP)
%STEP_SEEN = 1
#ELSE
%STEP_SEEN = 0
#ENDIF

FUNCTION Inner() AS LONG
  %INNER_A = 7 : %INNER_B = 8
  #IF %DEF(%INNER_B)
  PRINT "inner B defined"
  #ELSE
  PRINT "inner B missing"
  #ENDIF
  FUNCTION = %INNER_A * 10 + %INNER_B
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG
  PRINT "limit "; %LIMIT; ", step "; %STEP; ", after "; %AFTER
  PRINT $GREETING
  PRINT "width "; WIDTH; ", height "; HEIGHT
  PRINT "step seen "; %STEP_SEEN
  FOR i = 0 TO %LIMIT STEP %STEP
    total = total + i
  NEXT
  PRINT "total "; total
  total = Inner()
  PRINT "inner "; total
  ' Inside a routine, after the line.
  %LATE_A = 3 : $LATE_B = "late"
  PRINT %LATE_A; " "; $LATE_B
  #IF %DEF(%LATE_B)
  PRINT "late text equate seen"
  #ENDIF
END FUNCTION
