' A routine call that would run out of stack raises error 28 (Out of stack
' space) as a GOSUB nested too deep does: the call is not made, its result
' is 0 (an empty text, a 0.0, an empty VARIANT), ERR is 28 and the program
' goes on after it; an ON ERROR handler or a CATCH takes the error. Each
' routine's entry compares the stack left with what its frame needs, so a
' routine with a large frame stops sooner, and a thread has a stack and a
' check of its own. A refused call releases the texts and VARIANTs its
' caller handed over for the routine to release: 500 refused calls, each
' given 20,000 bytes, leave the peak working set (K32GetProcessMemoryInfo)
' where it was. The depth reached depends on the level and the machine; the
' lines print only what does not.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD
GLOBAL calls AS QUAD
GLOBAL thread_err AS LONG
GLOBAL thread_short AS LONG
GLOBAL rounds AS LONG
GLOBAL refused AS LONG
GLOBAL dived AS LONG

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

' Its frame is larger than what is left where Dive stops.
FUNCTION Handed(BYVAL s AS STRING, BYVAL v AS VARIANT) AS LONG
  LOCAL room AS STRINGZ * 200000
  room = s
  FUNCTION = LEN(room)
END FUNCTION

' Goes as deep as the stack lets it; where the next call was refused, calls
' Handed `rounds` times, each call refused too.
SUB Dive(BYVAL n AS LONG)
  LOCAL i AS LONG, big AS STRING, v AS VARIANT
  Dive n + 1
  IF ERR <> 28 OR dived THEN EXIT SUB
  dived = 1
  big = SPACE$(20000) : v = big
  FOR i = 1 TO rounds
    IF Handed(big, v) = 0 THEN INCR refused
  NEXT
END SUB

FUNCTION Down(BYVAL n AS QUAD) AS QUAD
  IF n = 0 THEN FUNCTION = 0 ELSE FUNCTION = 1 + Down(n - 1)
END FUNCTION

FUNCTION Half(BYVAL n AS QUAD) AS DOUBLE
  IF n = 0 THEN FUNCTION = 0 ELSE FUNCTION = 0.5 + Half(n - 1)
END FUNCTION

FUNCTION Text(BYVAL n AS QUAD) AS STRING
  IF n = 0 THEN FUNCTION = "end" ELSE FUNCTION = Text(n - 1)
END FUNCTION

FUNCTION Held(BYVAL n AS QUAD) AS VARIANT
  IF n = 0 THEN FUNCTION = 1 ELSE FUNCTION = Held(n - 1)
END FUNCTION

SUB Forever(BYVAL n AS QUAD)
  calls = calls + 1
  Forever n + 1
END SUB

TYPE Slab
  bytes AS STRINGZ * 300000
END TYPE

SUB Wide(BYVAL n AS LONG)
  LOCAL z AS STRINGZ * 400000
  LOCAL r AS Slab
  calls = calls + 1
  z = "z" : r.bytes = "r"
  IF n > 0 THEN Wide n - 1
END SUB

FUNCTION Handled() AS LONG
  ON ERROR GOTO Failed
  calls = 0
  Forever 0
  PRINT "handler: resumed after the call, err="; ERR
  FUNCTION = 5
  EXIT FUNCTION
Failed:
  PRINT "handler: err="; ERR; " "; ERROR$(ERR); ", deep:"; calls > 1000
  RESUME NEXT
END FUNCTION

FUNCTION Worker(BYVAL n AS LONG) AS LONG
  thread_short = Down(100000000) < 100000000
  thread_err = ERR
  FUNCTION = n + 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS QUAD, h AS QUAD, t AS LONG, before AS QUAD
  PRINT "small depth:"; Down(1000); " err="; ERR
  r = Down(100000000)
  PRINT "QUAD result short:"; r < 100000000; " err="; ERR
  ERRCLEAR
  PRINT "DOUBLE result short:"; Half(100000000) < 50000000; " err="; ERR
  ERRCLEAR
  PRINT "STRING result: ["; Text(100000000); "] err="; ERR
  ERRCLEAR
  PRINT "VARIANT result:"; VARIANT#(Held(100000000)); " err="; ERR
  ERRCLEAR
  calls = 0
  Forever 0
  PRINT "endless recursion ends: err="; ERR; " deep:"; calls > 1000
  ERRCLEAR
  calls = 0
  Wide 100
  PRINT "large frames stop sooner: "; calls < 100; " err="; ERR
  ERRCLEAR
  t = Handled()
  PRINT "ON ERROR GOTO: result"; t
  TRY
    Forever 0
    PRINT "TRY: not caught (wrong)"
  CATCH
    PRINT "TRY: caught err="; ERR
  END TRY
  ERRCLEAR
  THREAD CREATE Worker(41) TO h
  THREAD CLOSE h TO t
  PRINT "thread: result"; t; " short:"; thread_short; " err in thread="; thread_err; " err here="; ERR
  PRINT "goes on: small depth again:"; Down(1000)
  ERRCLEAR : rounds = 10 : dived = 0 : Dive 0
  before = PeakBytes()
  ERRCLEAR : rounds = 500 : refused = 0 : dived = 0 : Dive 0
  PRINT "refused calls:"; refused; " growth below 3 MB:"; PeakBytes() - before < 3000000
END FUNCTION
