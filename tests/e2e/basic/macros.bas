' Macros with parameters, %PARAMCOUNT, MACROTEMP names and labels inside
' a macro body (a label named by MACROTEMP is unique per expansion, and so
' are the jumps to it); #IF conditional compilation inside a routine.
%LIMIT = 3
MACRO AddTo(target, amount)
  target = target + amount
END MACRO
MACRO CountDown(start)
  MACROTEMP t, top
  t = start
top:
  PRINT t;
  t = t - 1
  IF t > 0 THEN GOTO top
  PRINT
END MACRO
MACRO ShowCount(a, b, c)
  PRINT %PARAMCOUNT
END MACRO

FUNCTION PBMAIN() AS LONG
  LOCAL x AS LONG, t_1 AS LONG, t_2 AS LONG
  x = 1
  AddTo(x, 5)
  AddTo(x, x * 2)
  PRINT "x="; x
  CountDown(3)
  CountDown(2)
  ShowCount(1, 2)
  #IF %LIMIT = 3
  PRINT "limit three"
  #ELSE
  PRINT "limit other"
  #ENDIF
  #IF %DEF(NOPE)
  PRINT "nope"
  #ELSEIF 1
  PRINT "elseif taken"
  #ELSE
  PRINT "else"
  #ENDIF
  FUNCTION = x
END FUNCTION
