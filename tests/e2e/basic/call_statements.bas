' Calls written as statements: a SUB called without parentheses whose
' arguments are calls themselves; a builtin written as a statement for its
' effect; routines named like statement keywords that do nothing, called by
' name, with CALL and with parentheses; a routine named like a statement
' that does something, called with CALL.
GLOBAL trail AS STRING

FUNCTION Twice(BYVAL n AS LONG) AS LONG
  FUNCTION = n * 2
END FUNCTION

FUNCTION Half(BYVAL x AS DOUBLE) AS DOUBLE
  FUNCTION = x / 2
END FUNCTION

FUNCTION Greet(BYVAL s AS STRING) AS STRING
  FUNCTION = "hi " + s
END FUNCTION

SUB Show(BYVAL v AS LONG)
  PRINT "show "; v
END SUB

SUB ShowPair(BYVAL a AS LONG, BYVAL b AS DOUBLE)
  PRINT "pair "; a; " "; b * 100
END SUB

SUB Tell(s AS STRING)
  PRINT "tell "; s
END SUB

SUB Say(s AS STRING)
  PRINT "say "; s
END SUB

SUB Chain
  trail = trail + "c"
END SUB

SUB Page(BYVAL n AS LONG)
  trail = trail + "p" + FORMAT$(n)
END SUB

FUNCTION Shift(BYVAL n AS LONG) AS LONG
  trail = trail + "s" + FORMAT$(n)
  FUNCTION = n
END FUNCTION

SUB Screen
  trail = trail + "S"
END SUB

SUB Display(BYVAL n AS LONG)
  trail = trail + "d" + FORMAT$(n)
END SUB

SUB Beat(BYVAL n AS LONG)
  trail = trail + "b" + FORMAT$(n)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, d AS DOUBLE, p AS DWORD, r AS LONG
  DIM a(3) AS LONG
  n = 4 : d = 1.5 : a(2) = 7

  Show Twice(n)
  Show Twice(Twice(n)) + 1
  Show Twice(a(2))
  Show LEN("abc")
  Show (n) + 1
  ShowPair Twice(n), Half(d)
  Tell Greet("you")
  Tell UCASE$(Greet(MID$("xworld", 2)))
  IF n = 4 THEN Show Twice(n) : Show 0

  ' Builtins as statements.
  p = ALLOCATE(64)
  POKE p, 1
  FREE(p)
  SLEEP(0)
  PRINT "builtin statements done"

  ' Keyword-named routines.
  Say "plain"
  Say Greet("keyword")
  CALL Say("called")
  Chain
  CALL Chain
  CALL Chain()
  Page 3
  Page(4)
  CALL Page(5)
  Shift(6)
  r = Shift(7)
  Screen
  Beat(8)
  CALL Display(9)
  PRINT "trail "; trail
END FUNCTION
