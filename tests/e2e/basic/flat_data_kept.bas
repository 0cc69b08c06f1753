' Memory stays flat when statements keep data where it belongs: each form
' runs 1,000 times, then 300,000 times, and the program's peak working set
' (PROCESS_MEMORY_COUNTERS from K32GetProcessMemoryInfo) may grow by less
' than 3 MB between the two, where keeping as little as 16 bytes a round
' would take 4.8 MB. Forms: ARRAY INSERT of made and literal texts into a
' STRING * 4 array (both forms) and ARRAY SCAN for a made text; ARRAY
' SHIFT's fill and ARRAY COPY into it; OPEN FOR RANDOM with LEN = 0 and a
' negative LEN (error 59, nothing opened) and PUT and GET through the
' number left closed (error 52);
' WSTRING and STRING * 4 fields lent to a BYREF WSTRING; buffer fields lent
' as temporaries stored back; a VARIANT field lent itself and as texts and
' numbers stored back; a number field lent to a BYREF VARIANT; records
' holding a VARIANT copied by assignment, TYPE SET and as a BYVAL record.
' The values the forms leave are printed after the loops, and the sum of
' what they saw: 281 a round of the nine forms, 301,000 rounds.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

TYPE Rec
  w AS WSTRING
  k AS STRING * 4
  z AS STRINGZ * 8
  y AS WSTRINGZ * 8
  n AS LONG
END TYPE

TYPE Holder
  id AS LONG
  v AS VARIANT
END TYPE

GLOBAL total AS QUAD

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

SUB SetW(BYREF t AS WSTRING)
  t = t & "-wide"
END SUB

SUB SetS(BYREF t AS STRING)
  t = t & "-s"
END SUB

SUB SetZ16(BYREF t AS STRINGZ * 16)
  t = "0123456789abc"
END SUB

SUB SetV(BYREF x AS VARIANT)
  x = x + 1
END SUB

SUB AddL(BYREF x AS LONG)
  x = x + 5
END SUB

FUNCTION Bang(BYVAL x AS Holder) AS STRING
  x.v = x.v & "!"
  FUNCTION = VARIANT$(x.v)
END FUNCTION

' Runs form k n times.
SUB Exercise(BYVAL k AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, m AS LONG, s AS STRING, r AS Rec, h AS Holder, c AS Holder
  DIM z(3) AS STRING * 4
  DIM w(3) AS STRING
  s = "made"
  w(0) = "copied-long" : w(1) = "xy" : w(2) = "third-long" : w(3) = "q"
  FOR i = 1 TO n
    SELECT CASE k
      CASE 1
        ARRAY INSERT z(1), s & "-long"
        ARRAY INSERT z() 2, "literal-long"
        ARRAY SCAN z(), s & "", m
        total = total + LEN(z(1)) + LEN(z(2)) + m
      CASE 2
        ARRAY SHIFT z() 1, s & "-fill"
        ARRAY COPY w(), z()
        total = total + LEN(z(0)) + LEN(z(3))
      CASE 3
        OPEN s & ".dat" FOR RANDOM AS #3 LEN = 0 : total = total + ERR : ERRCLEAR
        PUT #3, 1, m : total = total + ERR : ERRCLEAR
      CASE 4
        OPEN "flat_data_kept.dat" FOR RANDOM AS #3 LEN = i - n - 1 : total = total + ERR : ERRCLEAR
        GET #3, 1, m : total = total + ERR : ERRCLEAR
      CASE 5
        r.w = "w" : SetW r.w
        r.k = "k" : SetW r.k
        total = total + LEN(r.w) + LEN(r.k)
      CASE 6
        r.z = "z" : SetS r.z
        r.y = "y" : SetS r.y
        SetZ16 r.z
        total = total + LEN(r.z)
      CASE 7
        h.v = 1 : SetV h.v : SetS h.v
        total = total + LEN(VARIANT$(h.v))
        h.v = 5 : AddL h.v
        total = total + VARIANT#(h.v)
      CASE 8
        r.n = 1 : SetV r.n
        total = total + r.n
      CASE 9
        h.v = s & "-v"
        c = h
        TYPE SET c = h
        total = total + LEN(Bang(c)) + LEN(VARIANT$(c.v))
    END SELECT
  NEXT
  IF n = 1000 THEN EXIT SUB
  PRINT "  values: z(1)=["; z(1); "] w=["; r.w; "] k=["; r.k; "] z=["; r.z; "] y=["; r.y; "] v=["; VARIANT$(h.v); _
        "] n="; r.n; " c=["; VARIANT$(c.v); "]"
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
  Check 1, "ARRAY INSERT into a STRING * 4 array"
  Check 2, "ARRAY SHIFT fill and ARRAY COPY into it"
  Check 3, "OPEN with LEN = 0, PUT through the closed number"
  Check 4, "OPEN with a negative LEN, GET through it"
  Check 5, "WSTRING and STRING * 4 fields to a BYREF WSTRING"
  Check 6, "buffer fields to BYREF STRING and STRINGZ * 16"
  Check 7, "a VARIANT field to BYREF VARIANT, STRING and LONG"
  Check 8, "a number field to a BYREF VARIANT"
  Check 9, "records holding a VARIANT copied"
  PRINT "total="; total
END FUNCTION
