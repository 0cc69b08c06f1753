' One name, one meaning: what a program may write beside a definition of a
' name. A DECLARE announces the routine it names; a GLOBAL declared again
' inside a routine in its own type is that GLOBAL; a DIM gives an array
' declared "name()" its bounds; a LOCAL hides a GLOBAL of its name in its
' routine, and a variable of one routine may be named like a SUB, FUNCTION
' or MACRO defined elsewhere, a variable or parameter of a SUB like the SUB
' itself (whose name takes no value in it); a TYPE and a variable, or a label and a
' variable, of one name are of different kinds. A name is one name whatever
' the case it is written in (Total is total), and a variable may be named
' like a statement keyword (Local, Dim, Global, Lock). A branch of #IF that
' is not compiled defines nothing, so each branch may define the name.
%WIDE = 0

DECLARE FUNCTION Twice(BYVAL n AS LONG) AS LONG

GLOBAL counter AS LONG
GLOBAL shared AS DOUBLE

TYPE Point
  x AS LONG
  y AS LONG
END TYPE

MACRO Bump(v)
  v = v + 1
END MACRO

FUNCTION Twice(BYVAL n AS LONG) AS LONG
  FUNCTION = 2 * n
END FUNCTION

SUB Count
  GLOBAL counter AS LONG
  counter = counter + 1
END SUB

SUB Shadow
  LOCAL counter AS LONG
  counter = 100
  PRINT "local counter="; counter
END SUB

SUB Elsewhere
  ' Named like a FUNCTION, a SUB and a MACRO of the program.
  LOCAL twice AS LONG, count AS LONG, bump AS LONG
  twice = 3 : count = 4 : bump = 5
  PRINT "variables="; twice; " "; count; " "; bump
END SUB

SUB Show
  LOCAL show AS LONG
  show = 7
  PRINT "show="; show
END SUB

SUB Scale(BYVAL scale AS LONG)
  PRINT "scale="; scale * 2
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL point AS Point
  LOCAL Total AS LONG, i AS LONG
  LOCAL Local AS LONG
  LOCAL Dim AS LONG
  LOCAL Global AS LONG
  LOCAL Lock AS LONG
  LOCAL items() AS STRING
  #IF %WIDE
  LOCAL value AS STRING
  #ELSE
  LOCAL value AS LONG
  #ENDIF
  PRINT "twice="; Twice(21)
  Count : Count
  PRINT "counter="; counter
  Shadow
  PRINT "global counter="; counter
  Elsewhere
  Show
  Scale 4
  point.x = 3 : point.y = 4
  PRINT "point="; point.x; " "; point.y
  total = 5
  TOTAL = TOTAL + 1
  Bump(Total)
  PRINT "total="; Total
  Local = 1 : Dim = 2 : Global = 3 : Lock = 4
  PRINT "keywords="; Local; " "; Dim; " "; Global; " "; Lock
  DIM items(2)
  items(2) = "two"
  PRINT "items="; UBOUND(items); " "; items(2)
  value = 5
  PRINT "value="; value + 1
  shared = 1.5
  GOTO done
  i = 99
done:
  LOCAL done AS LONG
  done = 8
  PRINT "done="; done; " i="; i
  PRINT "shared="; shared
END FUNCTION
