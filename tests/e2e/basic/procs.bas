' Parameters and results: BYVAL and BYREF, STRING results, DOUBLE parameters,
' GLOBAL variables shared between routines, recursion, EXIT SUB.
GLOBAL counter AS LONG

SUB Bump
  INCR counter
END SUB

SUB AddInto(BYREF total AS LONG, BYVAL amount AS LONG)
  total = total + amount
END SUB

SUB Early(BYVAL n AS LONG)
  IF n > 1 THEN EXIT SUB
  PRINT "early "; n
END SUB

FUNCTION Fact(BYVAL n AS LONG) AS LONG
  IF n <= 1 THEN
    FUNCTION = 1
  ELSE
    FUNCTION = n * Fact(n - 1)
  END IF
END FUNCTION

FUNCTION Greeting(BYVAL who AS STRING) AS STRING
  FUNCTION = "hello " + who
END FUNCTION

SUB ShowHalf(BYVAL x AS DOUBLE)
  IF x / 2 > 4.4 AND x / 2 < 4.6 THEN PRINT "half ok" ELSE PRINT "half wrong"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL t AS LONG
  Bump
  Bump
  CALL Bump
  PRINT "counter "; counter
  AddInto t, 5
  AddInto(t, 6)
  PRINT "t "; t
  Early 1
  Early 2
  PRINT "fact "; Fact(5)
  PRINT Greeting("world")
  ShowHalf 9
  FUNCTION = counter
END FUNCTION
