' STATIC variables keep their values from one call of their routine to the
' next: integers, doubles and texts, through recursion (every level shares
' the one variable), and two routines' STATICs of one name stay apart. LOCAL
' variables start from zero at every call.
FUNCTION Counter() AS LONG
  STATIC n AS LONG
  LOCAL fresh AS LONG
  n = n + 1
  fresh = fresh + 1
  FUNCTION = n * 10 + fresh
END FUNCTION

FUNCTION Trail(BYVAL c AS STRING) AS STRING
  STATIC s AS STRING, d AS DOUBLE
  s = s + c
  d = d + 0.5
  FUNCTION = s + STR$(d * 10)
END FUNCTION

FUNCTION Depth(BYVAL k AS LONG) AS LONG
  STATIC calls AS LONG
  calls = calls + 1
  IF k > 0 THEN Depth(k - 1)
  FUNCTION = calls
END FUNCTION

SUB Other
  STATIC n AS LONG
  n = n + 100
  PRINT "other"; n
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  PRINT Counter(); Counter(); Counter()
  Other
  Other
  PRINT Counter()
  FOR i = 1 TO 3
    PRINT Trail(CHR$(96 + i))
  NEXT
  PRINT Depth(3); Depth(0)
END FUNCTION
