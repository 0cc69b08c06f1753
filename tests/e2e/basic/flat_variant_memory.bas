' Memory stays flat when VARIANTs that operations and VARIANT FUNCTIONs make
' are used once: each form runs 1,000 times, then 300,000 times, and the
' program's peak working set (PROCESS_MEMORY_COUNTERS from
' K32GetProcessMemoryInfo) may grow by less than 3 MB between the two,
' where keeping as little as 16 bytes a round would take 4.8 MB. Forms: a
' VARIANT made by an operation given to VARIANT$, SEEK, a subscript, a
' STRING element, MID$ =, SELECT CASE and CASE, a routine BYVAL and BYREF,
' a numeric store, IF and a FOR bound; a FUNCTION AS VARIANT called for a
' store, a test, a join, an argument and as a statement. Every round adds
' what it read to a sum: 147 a round of the eight forms, 301,000 rounds.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

GLOBAL total AS QUAD

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

FUNCTION Size(BYVAL v AS VARIANT) AS QUAD
  FUNCTION = LEN(VARIANT$(v))
END FUNCTION

SUB Bump(BYREF v AS VARIANT)
  v = v + 1
  total = total + VARIANT#(v)
END SUB

FUNCTION Word(BYVAL n AS LONG) AS VARIANT
  IF n = 1 THEN FUNCTION = "one" ELSE FUNCTION = n * 2.5
END FUNCTION

SUB Look(BYVAL s AS STRING)
  total = total + LEN(s)
END SUB

' Runs form k n times.
SUB Exercise(BYVAL k AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, j AS LONG, t AS STRING, w AS VARIANT, d AS DOUBLE, q AS QUAD
  DIM a(9) AS LONG, s(2) AS STRING
  w = 2
  a(3) = 7
  OPEN "flat_variant_memory.tmp" FOR BINARY AS #1
  PUT #1, , "0123456789"
  FOR i = 1 TO n
    SELECT CASE k
      CASE 1 : t = VARIANT$(w + 1) & VARIANT$(w & "x") : total = total + LEN(t)
      CASE 2 : SEEK #1, w + 3 : READ$ #1, 2, t : total = total + VAL(t)
      CASE 3 : q = a(w + 1) : a(w * 2) = q : s(w - 1) = w & "yz" : total = total + a(4) + LEN(s(1))
      CASE 4 : t = "abcdef" : MID$(t, w + 1, w + 0) = w & "x" : total = total + ASC(t, 3)
      CASE 5
        SELECT CASE w & "x"
          CASE "1x" : total = total + 100
          CASE w & "x" : total = total + 1
        END SELECT
        SELECT CASE 3
          CASE w + 1 : total = total + 2
        END SELECT
      CASE 6 : total = total + Size(w + 10) + Size(w & "abc") : Bump w * 2
      CASE 7
        q = w * 3 : d = w / 4
        IF w - 2 THEN total = total + 1000
        FOR j = 1 TO w + 1 : total = total + 1 : NEXT
        total = total + q + d * 2
      CASE 8
        w = Word(1) : q = Word(2) : t = Word(1) & "!"
        IF Word(1) = "one" THEN total = total + 1
        Look Word(4)
        Word 3
        total = total + q + LEN(t) + LEN(VARIANT$(w))
        w = 2
    END SELECT
  NEXT
  CLOSE #1
  IF n = 300000 THEN KILL "flat_variant_memory.tmp"
END SUB

SUB Check(BYVAL k AS LONG, BYVAL label AS STRING)
  LOCAL before AS QUAD, growth AS QUAD
  Exercise k, 1000
  before = PeakBytes()
  Exercise k, 300000
  growth = PeakBytes() - before
  IF before > 0 AND growth < 3000000 THEN
    PRINT label; ": flat"
  ELSE
    PRINT label; ": grew"; growth \ 1024; " KB"
  END IF
END SUB

FUNCTION PBMAIN() AS LONG
  Check 1, "VARIANT$ of VARIANTs made by operations"
  Check 2, "SEEK to a VARIANT position"
  Check 3, "VARIANT subscripts"
  Check 4, "MID$ = with VARIANT positions and text"
  Check 5, "SELECT CASE and CASE on VARIANTs"
  Check 6, "VARIANTs handed to routines BYVAL and BYREF"
  Check 7, "VARIANTs stored, tested and bounding a FOR"
  Check 8, "FUNCTION AS VARIANT results"
  PRINT "total="; total
END FUNCTION
