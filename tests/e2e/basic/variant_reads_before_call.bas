' A VARIANT read from a variable keeps the value it had when it was read
' while a routine of the program runs later in the same expression or
' argument list, even when that routine stores into the variable: the read
' is taken as a VARIANT of its own. Covered: a join (gv & F()), a sum
' (gv + Bump()), a BYVAL VARIANT argument followed by such a call, and a
' builtin's argument (VARIANT$(gv) & F() reads after F, left to right
' evaluation reads gv first). Then the forms run 1,000 and 300,000 times and
' the peak working set may grow by less than 3 MB: the copies are released.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

GLOBAL gv AS VARIANT

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

FUNCTION F() AS STRING
  gv = "new"
  FUNCTION = "|f"
END FUNCTION

FUNCTION Bump() AS LONG
  gv = 100
  FUNCTION = 1
END FUNCTION

FUNCTION Pair(BYVAL a AS VARIANT, BYVAL b AS STRING) AS STRING
  FUNCTION = VARIANT$(a) & b
END FUNCTION

SUB Exercise(BYVAL n AS LONG)
  LOCAL i AS LONG, s AS STRING, x AS DOUBLE
  FOR i = 1 TO n
    gv = "old"
    gv = gv & F()
    gv = 5
    x = gv + Bump()
    gv = "arg"
    s = Pair(gv, F())
  NEXT
  PRINT "last: gv="; VARIANT$(gv); " x="; x; " s="; s
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL before AS QUAD, x AS DOUBLE
  gv = "old"
  gv = gv & F()
  PRINT "join: "; VARIANT$(gv)
  gv = 5
  x = gv + Bump()
  PRINT "sum:"; x; " gv="; VARIANT$(gv)
  gv = "arg"
  PRINT "BYVAL: "; Pair(gv, F())
  gv = "first"
  PRINT "builtin: "; VARIANT$(gv) & F()
  Exercise 1000
  before = PeakBytes()
  Exercise 300000
  IF before > 0 AND PeakBytes() - before < 3000000 THEN PRINT "memory: flat" ELSE PRINT "memory: grew"
END FUNCTION
