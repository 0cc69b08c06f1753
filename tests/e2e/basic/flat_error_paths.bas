' Memory stays flat where texts were kept on two paths: each form runs
' 1,000 times, then 300,000 times, and the program's peak working set
' (PROCESS_MEMORY_COUNTERS from K32GetProcessMemoryInfo) may grow by less
' than 3 MB between the two, where keeping as little as 16 bytes a round
' would take 4.8 MB. Forms: SPLIT of a joined text with a delimiter built
' by an operation (the texts made for it are freed); a BYVAL record with
' STRING fields given to a routine that raises an error, caught by TRY in
' the caller (the routine's copy is released by the error's unwind, as by
' its end); the same with a BYVAL VARIANT; an element and a variable of
' another kind lent BYREF to a routine that replaces the text it was lent
' and then raises an error (the text the temporary holds is released by
' the caller's handler). Every round adds what it saw to a sum.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

TYPE Person
  name AS STRING
  age AS QUAD
  town AS STRING
END TYPE

GLOBAL total AS QUAD

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

SUB Fail(BYVAL p AS Person)
  p.town = p.town & "!"
  total = total + LEN(p.name) + LEN(p.town)
  ERROR 5
END SUB

SUB FailVariant(BYVAL v AS VARIANT)
  v = v & "."
  total = total + LEN(VARIANT$(v))
  ERROR 5
END SUB

SUB ReplaceAndFail(BYREF s AS STRING)
  s = s & "+"
  total = total + LEN(s)
  ERROR 5
END SUB

' Runs form k n times.
SUB Exercise(BYVAL k AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, line AS STRING, comma AS STRING, p AS Person, v AS VARIANT
  DIM parts() AS STRING, texts() AS STRING
  REDIM texts(3)
  line = "a,b" : comma = ","
  p.name = "ann" : p.town = "york"
  FOR i = 1 TO n
    SELECT CASE k
      CASE 1
        SPLIT line & ",x", comma & "" INTO parts()
        total = total + UBOUND(parts)
      CASE 2
        TRY
          Fail p
        CATCH
          total = total + ERR
        END TRY
      CASE 3
        TRY
          v = "ab"
          FailVariant v
        CATCH
          total = total + ERR
        END TRY
      CASE 4
        TRY
          texts(2) = "xy"
          ReplaceAndFail texts(2)
        CATCH
          total = total + ERR
        END TRY
      CASE 5
        TRY
          v = "xy"
          ReplaceAndFail v
        CATCH
          total = total + ERR
        END TRY
    END SELECT
  NEXT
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
  Check 1, "SPLIT of made texts"
  Check 2, "BYVAL record left by an error"
  Check 3, "BYVAL VARIANT left by an error"
  Check 4, "element lent BYREF, replaced, then an error"
  Check 5, "VARIANT lent to a BYREF STRING, replaced, then an error"
  PRINT "total="; total
END FUNCTION
