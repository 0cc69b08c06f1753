' GLOBAL dynamic arrays shared by several routines (a word table grown with
' REDIM PRESERVE and searched by a FUNCTION), STATIC counters kept across
' calls and across recursion, and their results inside expressions; a
' LOCAL of a GLOBAL's name is the routine's own variable and leaves the
' GLOBAL alone, also while a routine it calls changes that GLOBAL, and a
' parameter of a GLOBAL's name is the argument, not the GLOBAL.
GLOBAL names() AS STRING
GLOBAL counts() AS LONG
GLOBAL used AS LONG

FUNCTION Find(BYVAL w AS STRING) AS LONG
  LOCAL i AS LONG
  FOR i = 1 TO used
    IF names(i) = w THEN FUNCTION = i : EXIT FUNCTION
  NEXT
  FUNCTION = 0
END FUNCTION

SUB Count(BYVAL w AS STRING)
  LOCAL k AS LONG
  k = Find(w)
  IF k = 0 THEN
    INCR used
    IF used > UBOUND(names) THEN
      REDIM PRESERVE names(used + 4)
      REDIM PRESERVE counts(used + 4)
    END IF
    names(used) = w
    k = used
  END IF
  INCR counts(k)
END SUB

FUNCTION Serial() AS LONG
  STATIC n AS LONG
  INCR n
  FUNCTION = n
END FUNCTION

FUNCTION Depth(BYVAL d AS LONG) AS LONG
  STATIC deepest AS LONG
  IF d > deepest THEN deepest = d
  IF d < 6 THEN Depth(d + 1)
  FUNCTION = deepest
END FUNCTION

SUB Tally
  INCR used
  names(0) = names(0) + "t"
END SUB

FUNCTION Scaled(BYVAL used AS LONG, BYREF names AS STRING) AS LONG
  names = names + "+"
  FUNCTION = used * 2 + LEN(names)
END FUNCTION

FUNCTION Shadowed() AS LONG
  LOCAL used AS LONG
  LOCAL names AS STRING
  used = 100
  names = "local"
  Tally
  FUNCTION = used + LEN(names)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL text AS STRING, i AS LONG, w AS STRING, best AS LONG
  REDIM names(0)
  REDIM counts(0)
  text = "the cat and the dog and the bird saw the cat"
  FOR i = 1 TO PARSECOUNT(text, " ")
    Count PARSE$(text, " ", i)
  NEXT
  FOR i = 1 TO used
    PRINT names(i); "="; counts(i); " ";
    IF counts(i) > counts(best) THEN best = i
  NEXT
  PRINT
  PRINT "most "; names(best); " distinct"; used; " room"; UBOUND(names)
  PRINT Serial(); Serial(); Serial() + Serial() * 10
  PRINT Depth(1); Depth(2)
  LOCAL before AS LONG
  before = used
  PRINT "shadowed"; Shadowed(); " global"; used - before; " "; names(0)
  LOCAL word AS STRING
  word = "ab"
  PRINT "parameter"; Scaled(21, word); " "; word; " global"; used - before
END FUNCTION
