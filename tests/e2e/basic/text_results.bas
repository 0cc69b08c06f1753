' FUNCTION text results are handed to the caller: a RETURN of a local
' variable, of a literal or of an expression, the result variable set with
' FUNCTION = or by name, and no result at all all arrive intact, whether the
' caller keeps them in a variable or element, uses them in an expression or
' drops them, many times over.
FUNCTION FromLocal(BYVAL n AS LONG) AS STRING
  LOCAL s AS STRING
  s = STRING$(40, "q") + FORMAT$(n)
  RETURN s
END FUNCTION

FUNCTION FromLiteral() AS STRING
  RETURN "literal"
END FUNCTION

FUNCTION FromExpression(BYVAL a AS STRING) AS STRING
  RETURN a + a
END FUNCTION

FUNCTION ByFunction(BYVAL n AS LONG) AS STRING
  FUNCTION = "fn" + FORMAT$(n)
END FUNCTION

FUNCTION ByName() AS STRING
  ByName = "named"
END FUNCTION

FUNCTION Maybe(BYVAL n AS LONG) AS STRING
  IF n = 1 THEN RETURN "one"
  IF n = 2 THEN EXIT FUNCTION
  Maybe = "other"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, u AS STRING, i AS LONG, total AS LONG
  t = FromLocal(1)
  u = FromLocal(2)
  PRINT "locals "; RIGHT$(t, 3); " "; RIGHT$(u, 3); " "; LEN(t)
  PRINT "literal "; FromLiteral(); " "; FromLiteral()
  PRINT "expression "; FromExpression("ab"); " "; ByFunction(3); " "; ByName()
  PRINT "maybe ["; Maybe(1); "] ["; Maybe(2); "] ["; Maybe(3); "]"
  REDIM a(2) AS STRING
  a(0) = FromLocal(5)
  a(1) = FromLiteral()
  a(2) = Maybe(2)
  PRINT "elements "; RIGHT$(a(0), 2); " "; a(1); " ["; a(2); "]"
  FOR i = 1 TO 2000
    t = FromLocal(i)
    FromLiteral()
    FromLocal(i)
    total = total + LEN(ByFunction(i))
    a(1) = FromExpression(FORMAT$(i))
  NEXT
  PRINT "loops "; RIGHT$(t, 5); " "; total; " "; a(1)
  IF FromLiteral() = "literal" AND Maybe(3) = "other" THEN PRINT "compare ok"
END FUNCTION
