' A BASIC program calling a BASIC DLL (dll_text_declared.bdll/) through
' DECLARE ... LIB: the DLL keeps each text it gives only until the routine's
' next call, so the caller copies it at once: two calls in one expression,
' or one after the other, each keep their own text, and 50,000 calls of a
' 1,000-character result do not grow the process (the working set read
' through K32GetProcessMemoryInfo grows by less than 8 MB).
DECLARE FUNCTION Repeat LIB "textsource.dll" (BYVAL n AS LONG, BYVAL c AS STRING) AS STRING
DECLARE FUNCTION Zed LIB "textsource.dll" (BYVAL n AS LONG) AS ASCIIZ
DECLARE FUNCTION Boxed LIB "textsource.dll" (BYVAL n AS LONG) AS STRINGZ * 1200

TYPE MemoryCounters
  cb AS DWORD
  PageFaults AS DWORD
  PeakWorkingSet AS QUAD
  WorkingSet AS QUAD
  PeakPagedPool AS QUAD
  PagedPool AS QUAD
  PeakNonPagedPool AS QUAD
  NonPagedPool AS QUAD
  PagefileUsage AS QUAD
  PeakPagefileUsage AS QUAD
END TYPE
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" (BYVAL process AS QUAD, BYREF counters AS MemoryCounters, _
  BYVAL size AS DWORD) AS LONG

FUNCTION WorkingSet() AS QUAD
  LOCAL counters AS MemoryCounters
  counters.cb = SIZEOF(MemoryCounters)
  K32GetProcessMemoryInfo -1, counters, SIZEOF(MemoryCounters)
  FUNCTION = counters.WorkingSet
END FUNCTION

' Each routine 50,000 times: the characters read, and whether the process
' grew by less than 8 MB.
SUB Measure(BYVAL which AS LONG, BYVAL title AS STRING)
  LOCAL i AS LONG, total AS QUAD, before AS QUAD, t AS STRING
  before = WorkingSet()
  FOR i = 1 TO 50000
    SELECT CASE which
      CASE 1: t = Repeat(1000, "r")
      CASE 2: t = Zed(1000)
      CASE ELSE: t = Boxed(1000)
    END SELECT
    total = total + LEN(t)
  NEXT
  PRINT title; " "; total;
  IF WorkingSet() - before < 8 * 1024 * 1024 THEN PRINT " grew less than 8 MB" ELSE PRINT " grew by 8 MB or more"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL a AS STRING, b AS STRING
  PRINT Repeat(3, "a") + Repeat(2, "b") + Zed(3) + Zed(2) + Boxed(1) + Boxed(2)
  a = Repeat(4, "x")
  b = Repeat(1, "y")
  PRINT a; " "; b; " "; LEN(a) + LEN(b)
  Measure 1, "Repeat"
  Measure 2, "Zed"
  Measure 3, "Boxed"
END FUNCTION
