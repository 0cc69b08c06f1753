' OPTION EXPLICIT: a program whose variables are all declared (LOCAL,
' STATIC, GLOBAL, DIM, parameters, FOR counters) compiles and runs as
' without it; the refusal of an undeclared one is a compile-time test.
OPTION EXPLICIT
GLOBAL total AS LONG

FUNCTION Twice(BYVAL n AS LONG) AS LONG
  STATIC calls AS LONG
  calls = calls + 1
  FUNCTION = n * 2
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING
  LOCAL first AS STRING, second AS STRING
  FOR k = 1 TO 3
    total = total + Twice(k)
  NEXT
  s = "a,b,c"
  PARSE s, ",", first, second
  PRINT "total="; total; " k="; k
  PRINT "PARSE: "; first; second
END FUNCTION
