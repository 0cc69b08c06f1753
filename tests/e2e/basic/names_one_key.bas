' One key for a name: a name means one thing whatever its letter case or
' type suffix. A FUNCTION F& sets its result through F, Twice(3) calls
' FUNCTION Twice&, n% = 7 is read back as n, a GLOBAL total& is total in
' every routine; #UNDEF removes an equate however it is written, #DEFINE
' %L defines %L, and a name #UNDEF removed is defined again by a later
' #DEFINE. A builtin spelt with its suffix (MID$) stays the builtin beside
' an array named mid.
#DEFINE LEVEL 3
#UNDEF LEVEL
#DEFINE LEVEL 4
%E = 5
#UNDEF %E
#DEFINE %L 6
$T = "title"
#UNDEF $T
GLOBAL total&

FUNCTION F&()
  F = 42
END FUNCTION

FUNCTION Twice&(BYVAL k AS LONG)
  Twice = k * 2
  total = total + 1
END FUNCTION

FUNCTION Label$(BYVAL k AS LONG)
  Label = "k" & FORMAT$(k)
END FUNCTION

SUB Count(BYREF c%)
  c = c + 10
END SUB

FUNCTION PBMAIN() AS LONG
  n% = 7 : PRINT "n="; n
  N = n + 1 : PRINT "n%="; n%
  PRINT "F()="; F(); " F&()="; F&()
  PRINT "Twice(3)="; Twice(3); " Twice&(4)="; Twice&(4); " TWICE(5)="; TWICE(5)
  PRINT "Label(2)="; Label(2); " Label$(3)="; Label$(3)
  Count n
  PRINT "after Count n: n="; n%
  PRINT "total="; total&
  s$ = "ab" : s = s & "c" : PRINT "s$="; s$
  DIM mid(2) AS LONG : mid(1) = 5
  PRINT "MID$="; MID$("abcdef", 2, 3); " mid(1)="; mid(1)
  PRINT "%LEVEL="; %LEVEL; " %L="; %L
  #IF %DEF(%E)
    PRINT "%E defined"
  #ELSE
    PRINT "%E removed"
  #ENDIF
  #IF %DEF($T)
    PRINT "$T defined"
  #ELSE
    PRINT "$T removed"
  #ENDIF
END FUNCTION
