' Equates that #UNDEF changes, read in source order across included
' files: the lines an #INCLUDE outside the routines brings stand in its
' place (a routine among them sees %A as defined above the #UNDEF that
' follows the #INCLUDE), and a file included inside a routine defines and
' removes its equates at the #INCLUDE line, in the order its lines stand.
%A = 1
#INCLUDE "parts/show.inc"
#UNDEF A
%A = 2

FUNCTION PBMAIN() AS LONG
  Show
  PRINT "main: A ="; %A
  Inner
END FUNCTION

SUB Inner
  #INCLUDE "parts/body.inc"
  #IF %DEF(%B)
  PRINT "wrong: B after the #UNDEF of body.inc"
  #ELSE
  PRINT "inner: B removed, C ="; %C
  #ENDIF
END SUB
