' A request for more memory than the system can still commit fails at
' once, without touching memory: STRING$ and SPACE$ of 2^45 bytes raise
' error 7 (Out of memory), each caught five times by TRY; REDIM of 2^39
' elements and of 2^39 elements with PRESERVE raise 7 and leave the array
' as it was; ALLOCATE and REALLOCATE of 2^45 bytes give 0. All of it takes
' well under five seconds (the heap alone would take many seconds to refuse
' each one), and the peak working set grows by less than 3 MB. Requests
' the system can meet still succeed.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD
DECLARE FUNCTION GetTickCount LIB "kernel32.dll" ALIAS "GetTickCount" () AS DWORD

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, i AS LONG, n AS QUAD, caught AS LONG, started AS QUAD, before AS QUAD, block AS QUAD
  DIM a() AS QUAD
  n = 2 ^ 45
  before = PeakBytes()
  started = GetTickCount()
  FOR i = 1 TO 5
    TRY
      s = STRING$(n, "h")
    CATCH
      caught = caught + ERR
    END TRY
    TRY
      s = SPACE$(n)
    CATCH
      caught = caught + ERR
    END TRY
  NEXT
  PRINT "STRING$ and SPACE$ of 2^45: caught "; caught \ 7; " times error 7, len(s)="; LEN(s)
  REDIM a(3)
  a(2) = 42
  REDIM a(2 ^ 39)
  PRINT "REDIM 2^39: err="; ERR; " ubound="; UBOUND(a); " a(2)="; a(2)
  ERRCLEAR
  REDIM PRESERVE a(2 ^ 39)
  PRINT "REDIM PRESERVE 2^39: err="; ERR; " ubound="; UBOUND(a); " a(2)="; a(2)
  ERRCLEAR
  block = ALLOCATE(n)
  PRINT "ALLOCATE 2^45: "; block
  block = ALLOCATE(16)
  PRINT "REALLOCATE 2^45: "; REALLOCATE(block, n)
  i = FREE(block)
  IF GetTickCount() - started < 5000 THEN PRINT "at once" ELSE PRINT "slow:"; GetTickCount() - started; " ms"
  IF PeakBytes() - before < 3000000 THEN PRINT "memory untouched" ELSE PRINT "memory grew"
  s = STRING$(100000, "h")
  REDIM PRESERVE a(100000)
  PRINT "met: len(s)="; LEN(s); " ubound="; UBOUND(a); " a(2)="; a(2)
END FUNCTION
