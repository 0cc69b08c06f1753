' A text read from a variable, an array element or a record field stays
' valid while a routine of the program runs later in the same expression,
' even when that routine stores into the place (freeing the old text) or
' REDIMs the array: `g = g & F()` joins g's text as it was read with F's
' result. The same holds through a BYREF parameter that is the variable,
' for `t = t & G(t)`, a comparison, a builtin's text argument, a BYVAL
' STRING argument followed by such a call, and a SELECT CASE on a variable
' whose CASE label calls such a routine (the labels compare the text the
' selector had). The texts are 3 MB, so reading
' one after it was freed would fault. Then each form runs 1,000 and 300,000
' times and the peak working set may grow by less than 3 MB: the copies
' the reads take are released.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

TYPE Rec
  s AS STRING
  n AS QUAD
END TYPE

GLOBAL g AS STRING
GLOBAL a() AS STRING
GLOBAL r AS Rec

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

FUNCTION F() AS STRING
  g = "new"
  FUNCTION = "|f"
END FUNCTION

FUNCTION Two() AS LONG
  g = "replaced"
  FUNCTION = 2
END FUNCTION

FUNCTION G2(t AS STRING) AS STRING
  t = "changed"
  FUNCTION = "|g"
END FUNCTION

FUNCTION Grow() AS STRING
  REDIM PRESERVE a(UBOUND(a) + 200000)
  a(1) = "other"
  FUNCTION = "|grow"
END FUNCTION

FUNCTION SetField() AS STRING
  r.s = "field changed"
  FUNCTION = "|sf"
END FUNCTION

FUNCTION Pair(BYVAL x AS STRING, BYVAL y AS STRING) AS STRING
  FUNCTION = LEFT$(x, 3) + "/" + y
END FUNCTION

SUB PairSub(BYVAL x AS STRING, BYVAL y AS STRING)
  PRINT "sub: "; LEFT$(x, 3); "/"; y
END SUB

SUB AppendThrough(BYREF t AS STRING)
  t = t & F()
END SUB

FUNCTION Summary(BYVAL s AS STRING) AS STRING
  FUNCTION = FORMAT$(LEN(s)) + " " + LEFT$(s, 2) + ".." + RIGHT$(s, 4)
END FUNCTION

SUB Exercise(BYVAL n AS LONG)
  LOCAL i AS LONG, t AS STRING, total AS QUAD
  FOR i = 1 TO n
    g = "text": g = g & F()
    g = "text": AppendThrough g
    t = "text": t = t & G2(t)
    g = "text": total = total + (g = F()) + LEN(LEFT$(g, Two())) + INSTR(g, F())
    g = "text": total = total + LEN(Pair(g, F()))
    r.s = "field": r.s = r.s & SetField()
    g = "text"
    SELECT CASE g
      CASE F()
        total = total + 100
      CASE "text"
        total = total + 1
    END SELECT
  NEXT
  IF n > 1000 THEN PRINT "last: g="; g; " t="; t; " r.s="; r.s; " total="; total
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, before AS QUAD
  g = STRING$(3000000, "g")
  g = g & F()
  PRINT "g & F(): "; Summary(g)
  g = STRING$(3000000, "b")
  AppendThrough g
  PRINT "BYREF alias: "; Summary(g)
  t = STRING$(3000000, "t")
  t = t & G2(t)
  PRINT "t & G(t): "; Summary(t)
  g = STRING$(3000000, "c")
  PRINT "compare: "; (g = F()); " "; g
  g = STRING$(3000000, "L")
  PRINT "LEFT$: "; LEFT$(g, Two())
  g = STRING$(3000000, "I") + "|f"
  PRINT "INSTR: "; INSTR(g, F())
  g = STRING$(3000000, "V")
  PRINT "BYVAL: "; Pair(g, F())
  g = STRING$(3000000, "S")
  PairSub g, F()
  REDIM a(200000)
  a(1) = STRING$(3000000, "e")
  a(1) = a(1) & Grow()
  PRINT "element: "; Summary(a(1)); " ubound="; UBOUND(a)
  r.s = STRING$(3000000, "r")
  r.s = r.s & SetField()
  PRINT "field: "; Summary(r.s)
  g = STRING$(3000000, "s")
  SELECT CASE g
    CASE "x", F()
      PRINT "select: F"
    CASE "new"
      PRINT "select: new"
    CASE ELSE
      PRINT "select: else, g="; g
  END SELECT
  Exercise 1000
  before = PeakBytes()
  Exercise 300000
  IF before > 0 AND PeakBytes() - before < 3000000 THEN PRINT "memory: flat" ELSE PRINT "memory: grew"
END FUNCTION
