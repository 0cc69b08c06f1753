' STATIC variables keep their values from one call of their routine to the
' next: integers, doubles and texts, through recursion (every level shares
' the one variable), and two routines' STATICs of one name stay apart. LOCAL
' variables start from zero at every call. Every kind keeps its value: a
' suffixed name, a record with a text field, fixed buffers, a SINGLE; and
' arrays, fixed ones and dynamic ones that grow by one element per call. A
' constant initializer gives the first value, once, not at every call. A
' STATIC of a GLOBAL's name is its routine's own and leaves the GLOBAL alone.
GLOBAL shared AS LONG
TYPE Pt
  x AS LONG
  nm AS STRING
END TYPE

SUB Kinds
  STATIC c&
  STATIC p AS Pt
  STATIC z AS STRINGZ * 8
  STATIC fx AS STRING * 3
  STATIC sg AS SINGLE
  c& = c& + 1
  p.x = p.x + 2
  p.nm = p.nm + "n"
  z = z + "z"
  fx = RTRIM$(fx) + "f"
  sg = sg + 0.5
  PRINT c&; p.x; " "; p.nm; " "; z; " "; fx; sg * 10
END SUB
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

SUB Started
  STATIC n AS LONG = 5
  STATIC d AS DOUBLE = 0.5
  STATIC k AS QUAD = -2
  n = n + 1
  d = d * 2
  k = k + 1
  PRINT "started"; n; d * 10; k
END SUB

SUB Fixed
  STATIC a(3) AS LONG
  STATIC s(1 TO 2) AS STRING
  LOCAL i AS LONG
  FOR i = 0 TO 3
    a(i) = a(i) + i
  NEXT
  s(1) = s(1) + "x"
  PRINT a(0); a(1); a(2); a(3); " "; s(1); LBOUND(s); UBOUND(a)
END SUB

SUB Grow(BYVAL v AS LONG)
  STATIC d() AS LONG
  STATIC t() AS STRING
  LOCAL i AS LONG
  IF UBOUND(d) < 0 THEN
    REDIM d(0)
    REDIM t(0)
  ELSE
    REDIM PRESERVE d(UBOUND(d) + 1)
    REDIM PRESERVE t(UBOUND(t) + 1)
  END IF
  d(UBOUND(d)) = v
  t(UBOUND(t)) = STR$(v)
  FOR i = 0 TO UBOUND(d)
    PRINT d(i); "/"; t(i); " ";
  NEXT
  PRINT
END SUB

FUNCTION OwnCount() AS LONG
  STATIC shared AS LONG
  INCR shared
  FUNCTION = shared
END FUNCTION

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
  FOR i = 1 TO 4
    Kinds
  NEXT
  Fixed
  Fixed
  Fixed
  Grow 5
  Grow 7
  Grow 9
  Started
  Started
  Started
  shared = 50
  PRINT "own static"; OwnCount(); OwnCount(); " global"; shared
END FUNCTION
