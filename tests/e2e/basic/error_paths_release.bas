' An error that leaves routines for a handler further out releases what
' their normal ends would: LOCAL texts, VARIANTs, arrays and records, the
' copy a BYVAL text parameter owns, a FUNCTION's text result, the GOSUB
' return stack of a routine left inside deep GOSUBs, and the texts and
' VARIANTs held by the expression the error interrupted (a left operand, an
' earlier argument), in the routine that catches the error too. Each form
' runs 20,000 times; the program measures its own peak working set after
' 1,000 and after 20,000 runs, and the two stay within 4 MB. The values the
' handlers see (ERR, the number of errors caught, the texts around) stay
' right.
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG

TYPE Entry
  name AS STRING
  id AS LONG
  note AS STRING
END TYPE

GLOBAL errs AS LONG, last_err AS LONG, work AS LONG

' The peak working set in KB: PROCESS_MEMORY_COUNTERS is 80 bytes, its
' second 8-byte word the peak.
FUNCTION PeakKB() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 80
  IF K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 80) = 0 THEN FUNCTION = -1 : EXIT FUNCTION
  FUNCTION = counters(1) \ 1024
END FUNCTION

' Locals of every releasable kind, two routines deep.
SUB Deepest(BYVAL n AS LONG)
  LOCAL s AS STRING, v AS VARIANT, e AS Entry
  DIM names(3) AS STRING
  s = STRING$(1500, "d")
  v = s & "!"
  e.name = STRING$(700, "n") : e.note = SPACE$(500)
  names(2) = STRING$(600, "x")
  REDIM more(20) AS STRING
  more(5) = STRING$(900, "m")
  work = work + LEN(s) + LEN(e.name)
  ERROR 5
  work = -1000000  ' never reached
END SUB

SUB Middle(BYVAL n AS LONG)
  LOCAL t AS STRING
  REDIM counts(100) AS LONG
  t = STRING$(1200, "t")
  counts(7) = n
  Deepest n
  work = -1000000
END SUB

' A text parameter passed BYVAL is the routine's own copy.
SUB TakesCopy(BYVAL text AS STRING)
  LOCAL u AS STRING
  u = UCASE$(text)
  OPEN "no such file here.dat" FOR INPUT AS #1
  work = -1000000
END SUB

FUNCTION Named(BYVAL n AS LONG) AS STRING
  FUNCTION = STRING$(2500, "r")
  ERROR 9
END FUNCTION

' GOSUBs 200 deep (past the return cells kept in the frame), then an error
' inside the deepest one.
SUB Nested(BYVAL depth AS LONG)
  LOCAL level AS LONG
  level = 0
  GOSUB Down
  EXIT SUB
Down:
  level = level + 1
  IF level < depth THEN GOSUB Down
  IF level = depth THEN ERROR 11
  RETURN
END SUB

FUNCTION Fails() AS STRING
  ERROR 6
  FUNCTION = "never"
END FUNCTION

FUNCTION Both(BYVAL a AS STRING, BYVAL b AS STRING) AS LONG
  FUNCTION = LEN(a) + LEN(b)
END FUNCTION

' Texts and VARIANTs held by the interrupted expression of a routine the
' error leaves: a left operand, an earlier argument, a VARIANT made by an
' operation.
SUB Holds(BYVAL n AS LONG)
  LOCAL t AS STRING, v AS VARIANT, k AS LONG
  v = 5
  SELECT CASE n MOD 3
    CASE 0 : t = STRING$(2000, "p") & Fails()
    CASE 1 : k = Both(STRING$(2000, "a") & "b", Fails())
    CASE ELSE : v = (v & STRING$(2000, "w")) & Fails()
  END SELECT
END SUB

' A routine whose own ON ERROR handler catches errors from below and goes
' on after the failed statement.
FUNCTION Resumes(BYVAL n AS LONG) AS LONG
  LOCAL s AS STRING
  ON ERROR RESUME NEXT
  s = STRING$(800, "s")
  Middle n
  FUNCTION = ERR + LEN(s)
END FUNCTION

SUB Report(BYVAL form AS STRING, BYVAL p1 AS QUAD, BYVAL p2 AS QUAD, BYVAL expected_err AS LONG)
  PRINT form; ": caught="; errs; " err="; last_err; " (want "; expected_err; ")";
  IF p1 > 0 AND p2 - p1 <= 4096 THEN PRINT " memory flat" ELSE PRINT " memory grew by"; p2 - p1; "KB"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, form AS LONG, p1 AS QUAD, p2 AS QUAD, outer AS STRING, t AS STRING, total AS LONG
  LOCAL names(6) AS STRING, wants(6) AS LONG
  names(1) = "locals two routines deep" : wants(1) = 5
  names(2) = "BYVAL text, run-time error" : wants(2) = 53
  names(3) = "FUNCTION text result" : wants(3) = 9
  names(4) = "GOSUB 200 deep" : wants(4) = 11
  names(5) = "held by a routine left" : wants(5) = 6
  names(6) = "held by the catching routine" : wants(6) = 6
  outer = "outer text"
  FOR form = 1 TO 6
    errs = 0 : last_err = 0 : work = 0
    FOR i = 1 TO 20000
      TRY
        SELECT CASE form
          CASE 1 : Middle i
          CASE 2 : TakesCopy STRING$(1000, "c")
          CASE 3 : t = Named(i)
          CASE 4 : Nested 200
          CASE 5 : Holds i
          CASE 6 : t = STRING$(3000, "h") & Fails() & STRING$(10, "z")
        END SELECT
      CATCH
        errs = errs + 1
        last_err = ERR
      END TRY
      IF i = 1000 THEN p1 = PeakKB()
    NEXT
    p2 = PeakKB()
    Report names(form), p1, p2, wants(form)
    IF form = 1 THEN PRINT "  work before each error="; work \ 20000
  NEXT
  ' An intermediate routine's own handler takes the errors from below.
  errs = 0 : total = 0
  FOR i = 1 TO 20000
    total = total + Resumes(i)
    IF i = 1000 THEN p1 = PeakKB()
  NEXT
  p2 = PeakKB()
  PRINT "resume next in between: total="; total; " per call="; total \ 20000;
  IF p1 > 0 AND p2 - p1 <= 4096 THEN PRINT " memory flat" ELSE PRINT " memory grew by"; p2 - p1; "KB"
  PRINT "outer="; outer; " len(t)="; LEN(t)
END FUNCTION
