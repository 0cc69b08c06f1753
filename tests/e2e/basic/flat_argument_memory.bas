' Memory stays flat when texts, records and VARIANTs go to routines: each
' form runs 1,000 times, then 300,000 times, and the program's peak working
' set (PROCESS_MEMORY_COUNTERS from K32GetProcessMemoryInfo) may grow by
' less than 3 MB between the two, where keeping as little as 16 bytes a call
' would take 4.8 MB. Forms: stores into a BYREF STRING parameter and through
' it into an array element, a record's field through a BYREF record,
' temporary texts and VARIANTs lent to BYREF STRING and VARIANT parameters
' (a 1,000-byte one too), omitted optional ones, BYVAL records with STRING
' fields, BYVAL VARIANTs made from numbers, texts and expressions, BYVAL
' texts given to a DLL's routine. The values the routines leave are printed
' after the loops, and the sum of what they saw: 1,106 a round of the
' eleven forms, 301,000 rounds.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD
DECLARE FUNCTION lstrlenA LIB "kernel32.dll" ALIAS "lstrlenA" (BYVAL s AS STRING) AS LONG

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

SUB Normalise(s AS STRING)
  s = TRIM$(s)
END SUB

SUB Look(s AS STRING)
  total = total + LEN(s)
END SUB

SUB Replace(BYREF s AS STRING)
  s = s & "+"
  total = total + LEN(s)
END SUB

SUB Rename(BYREF p AS Person)
  p.name = UCASE$(p.name)
END SUB

FUNCTION Age(BYVAL p AS Person) AS QUAD
  p.town = p.town & "!"
  FUNCTION = p.age + LEN(p.name) + LEN(p.town)
END FUNCTION

SUB Bump(BYREF v AS VARIANT)
  v = VARIANT#(v) + 1  ' a text it holds is read as a number first
  total = total + VARIANT#(v)
END SUB

FUNCTION Size(BYVAL v AS VARIANT) AS QUAD
  v = v & "."
  FUNCTION = LEN(VARIANT$(v))
END FUNCTION

SUB Optional(OPTIONAL BYREF s AS STRING, OPTIONAL BYREF v AS VARIANT)
  s = "filled"
  v = "filled"
  total = total + LEN(s)
END SUB

' Runs form k n times.
SUB Exercise(BYVAL k AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, t AS STRING, big AS STRING, w AS VARIANT, p AS Person
  DIM a(3) AS STRING
  big = STRING$(1000, "b")
  p.name = "ann" : p.age = 40 : p.town = "york"
  FOR i = 1 TO n
    SELECT CASE k
      CASE 1 : t = "  text  " : Normalise t
      CASE 2 : a(2) = "  elem  " : Normalise a(2)
      CASE 3 : p.name = "ann" : Rename p
      CASE 4 : t = "ab" : Look t & "cd" : Look "literal" : Look UCASE$(t)
      CASE 5 : t = "ab" : Replace t & "cd" : Replace "x"
      CASE 6 : Look big & "!"
      CASE 7 : w = 2 : Bump w + 1 : Bump 5 : Bump t
      CASE 8 : Optional : Optional t
      CASE 9 : total = total + Age(p)
      CASE 10 : w = "ab" : total = total + Size(w) + Size(7) + Size(t & "x")
      CASE 11 : t = "ab" : total = total + lstrlenA(t) + lstrlenA(t & "cde")
    END SELECT
  NEXT
  IF n = 1000 THEN EXIT SUB
  PRINT "  values: t=["; t; "] a(2)=["; a(2); "] name="; p.name; " town="; p.town; " w="; VARIANT$(w)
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
  Check 1, "store into a BYREF STRING parameter"
  Check 2, "store through it into an array element"
  Check 3, "store into a BYREF record's STRING field"
  Check 4, "texts lent to BYREF STRING parameters"
  Check 5, "lent texts the routine replaces"
  Check 6, "a 1,000-byte text lent to a BYREF STRING"
  Check 7, "VARIANTs lent to a BYREF VARIANT"
  Check 8, "omitted optional BYREF STRING and VARIANT"
  Check 9, "BYVAL records with STRING fields"
  Check 10, "BYVAL VARIANTs made from values"
  Check 11, "BYVAL texts given to a DLL's routine"
  PRINT "total="; total
END FUNCTION
