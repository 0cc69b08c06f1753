' Variables used without a declaration take the type their suffix names:
' w$ a STRING, n% an INTEGER, q&& and k& LONGs, d# a DOUBLE, s! a SINGLE,
' m## a CUR; a name with or without its suffix is one variable (a$ is a).
' A FUNCTION named with a suffix and no AS returns that type, parameters
' written with a suffix and no AS take theirs, a FOR counter d# steps by a
' fraction, and INPUT into an undeclared who$ reads a line of text.
FUNCTION Greet$(who$)
  Greet$ = "hello " & who$
END FUNCTION

FUNCTION Half#(BYVAL x#)
  FUNCTION = x# / 2
END FUNCTION

FUNCTION Scaled&(BYVAL n%, OPTIONAL BYVAL k& = 3)
  FUNCTION = n% * 10 + k&
END FUNCTION

FUNCTION PBMAIN() AS LONG
  w$ = "word"
  n% = 7
  q&& = 1234567890123
  d# = 2.5
  s! = 0.5
  m## = 1.25
  PRINT "w$="; w$; " len="; LEN(w$); " n%="; n%; " q&&="; q&&
  PRINT "d#*2="; FORMAT$(d# * 2); " s!+d#="; FORMAT$(s! + d#); " m##*3="; FORMAT$(m## * 3)
  w$ = w$ & "s" : n% = n% \ 2
  PRINT "w$="; w$; " n%="; n%
  a$ = "text" : a$ = a & "s"
  PRINT "a$="; a$; " a="; a
  PRINT Greet$("bob"); " half="; FORMAT$(Half#(5)); " scaled="; Scaled&(4); " "; Scaled&(4, 1)
  FOR t# = 0 TO 1 STEP 0.25
    PRINT FORMAT$(t#); " ";
  NEXT
  PRINT
  INPUT "name? ", who$
  PRINT Greet$(who$); " ("; LEN(who$); ")"
END FUNCTION
