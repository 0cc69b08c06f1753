' A routine call that would run out of stack raises error 28 (Out of stack
' space) as a GOSUB nested too deep does: the call is not made, its result
' is 0 (an empty text, a 0.0, an empty VARIANT), ERR is 28 and the program
' goes on after it; an ON ERROR handler or a CATCH takes the error. Each
' routine's entry compares the stack left with what its frame needs, so a
' routine with a large frame stops sooner, and a thread has a stack and a
' check of its own. The depth reached depends on the level and the
' machine; the lines print only what does not.
GLOBAL calls AS QUAD
GLOBAL thread_err AS LONG
GLOBAL thread_short AS LONG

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
  LOCAL r AS QUAD, h AS QUAD, t AS LONG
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
END FUNCTION
