' A routine marked EXPORT, called from the program itself with BYVAL STRING
' arguments (variables, joins, literals, an omitted optional one), keeps
' memory flat: the copy made for each call is released, and the routine
' releases the copy of its own it takes on entry, also when it stores into
' the parameter. The caller's variable keeps its text. Each form runs 1,000
' and then 300,000 times; the peak working set may grow by less than 3 MB.
' Each round adds 204 from Measure and 204 from Shout: 408 a round, 301,000
' rounds, and the 5 of the first Shout.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD
GLOBAL total AS QUAD
FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION
FUNCTION Measure(BYVAL s AS STRING) EXPORT AS LONG
  FUNCTION = LEN(s)
END FUNCTION
SUB Shout(BYVAL s AS STRING, OPTIONAL BYVAL tail AS STRING) EXPORT
  s = UCASE$(s) + tail + "!"
  total = total + LEN(s)
END SUB
SUB Exercise(BYVAL n AS LONG)
  LOCAL i AS LONG, t AS STRING
  t = STRING$(100, "t")
  FOR i = 1 TO n
    total = total + Measure(t) + Measure(t & "x") + Measure("lit")
    Shout t
    Shout t & "y", "?"
  NEXT
END SUB
FUNCTION PBMAIN() AS LONG
  LOCAL before AS QUAD, t AS STRING
  t = "keep"
  Shout t
  PRINT "t="; t; " total="; total
  Exercise 1000
  before = PeakBytes()
  Exercise 300000
  IF before > 0 AND PeakBytes() - before < 3000000 THEN PRINT "memory: flat" ELSE PRINT "memory: grew"
  PRINT "total="; total
END FUNCTION
