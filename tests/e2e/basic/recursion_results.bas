' Recursive FUNCTIONs (factorial in QUAD, Fibonacci, string reversal, a
' dynamic LOCAL array per call), FUNCTION results of several kinds used
' inside larger expressions, BYREF parameters of three kinds written by a
' SUB, and PBMAIN's result as the exit code.
TYPE Point
  x AS LONG
  y AS LONG
END TYPE

FUNCTION Fact(BYVAL n AS LONG) AS QUAD
  IF n <= 1 THEN
    FUNCTION = 1
  ELSE
    FUNCTION = n * Fact(n - 1)
  END IF
END FUNCTION

FUNCTION Fib(BYVAL n AS LONG) AS LONG
  IF n < 2 THEN FUNCTION = n : EXIT FUNCTION
  FUNCTION = Fib(n - 1) + Fib(n - 2)
END FUNCTION

FUNCTION Rev(BYVAL s AS STRING) AS STRING
  IF LEN(s) <= 1 THEN
    FUNCTION = s
  ELSE
    FUNCTION = Rev(MID$(s, 2)) + LEFT$(s, 1)
  END IF
END FUNCTION

' Each level fills its own array; the deeper call must not disturb it.
FUNCTION SquareSum(BYVAL n AS LONG) AS LONG
  LOCAL a() AS LONG
  LOCAL i AS LONG, t AS LONG
  DIM a(1 TO n)
  FOR i = 1 TO n
    a(i) = i * i
  NEXT
  IF n > 1 THEN t = SquareSum(n - 1)
  FUNCTION = t + a(n)
END FUNCTION

FUNCTION Area(BYREF p AS Point) AS LONG
  FUNCTION = p.x * p.y
END FUNCTION

FUNCTION Scaled(BYVAL q AS QUAD) AS QUAD
  FUNCTION = q * 1000000
END FUNCTION

FUNCTION Doubled(BYVAL x AS SINGLE) AS SINGLE
  FUNCTION = x * 2
END FUNCTION

FUNCTION Quarter(BYVAL x AS EXT) AS EXT
  FUNCTION = x / 4
END FUNCTION

FUNCTION Tripled(BYVAL s AS STRING, BYVAL n AS LONG) AS STRING
  FUNCTION = LEFT$(s + s + s, n * LEN(s)) + "."
END FUNCTION

SUB Bump(BYREF d AS DOUBLE, BYREF q AS QUAD, BYREF s AS STRING)
  d = d + 0.5
  q = q * 3
  s = s + "!"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, q AS QUAD, s AS STRING, p AS Point
  PRINT "fact"; Fact(10); " "; Fact(20)
  PRINT "fib"; Fib(20)
  PRINT "rev "; Rev("hello world"); "|"; Rev(""); "|"; Rev("a")
  PRINT "squares"; SquareSum(5); SquareSum(1)
  p.x = 6 : p.y = 7
  PRINT "area"; Area(p) + 1
  PRINT "quad"; Scaled(5000000) + 1
  PRINT "floats"; Doubled(1.25) * 4; Quarter(10) * 8
  PRINT "texts "; Tripled("ab", 3) + Tripled("c", 2); LEN(Tripled("x", 10))
  IF Tripled("a", 1) = "a." THEN PRINT "compared"
  d = 1.5 : q = 7 : s = "hi"
  Bump d, q, s
  PRINT "byref"; d * 2; q; s
  FUNCTION = Fib(10) + Area(p)
END FUNCTION
