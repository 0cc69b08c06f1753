' RESUME, RESUME NEXT and RESUME label end the handling of an error; one
' reached while no error is being handled raises error 20 (RESUME without
' error) and the program goes on after it: with the handler armed the
' handler takes error 20, without one the next statement runs. The common
' slip, a handler the routine's normal flow falls into, ends instead of
' looping. A handler written above the ON ERROR line resumes as well.
GLOBAL steps AS LONG

SUB FallsIntoHandler()
  ON ERROR GOTO Handler
  ERROR 5
  PRINT "fall: after ERROR 5, err="; ERR
Handler:
  steps = steps + 1
  PRINT "fall: handler pass"; steps; " err="; ERR
  IF steps > 5 THEN EXIT SUB
  RESUME NEXT
  PRINT "fall: after RESUME NEXT, err="; ERR
END SUB

SUB NoOnError()
  RESUME NEXT
  PRINT "plain: RESUME NEXT raised"; ERR
  ERRCLEAR
  RESUME Later
  PRINT "plain: RESUME label raised"; ERR
  EXIT SUB
Later:
  PRINT "plain: not reached"
END SUB

SUB HandlerAbove()
  LOCAL tries AS LONG
  GOTO Start
Fix:
  tries = tries + 1
  PRINT "above: handler err="; ERR; " tries="; tries
  RESUME
Start:
  ON ERROR GOTO Fix
  IF tries < 2 THEN ERROR 9
  PRINT "above: done after"; tries; " tries, err="; ERR
END SUB

FUNCTION PBMAIN() AS LONG
  FallsIntoHandler
  NoOnError
  HandlerAbove
  ON ERROR GOTO Main
  RESUME NEXT
  PRINT "main: after RESUME NEXT in normal flow"
  ERROR 7
  PRINT "main: after ERROR 7, err="; ERR
  RESUME Skip
  PRINT "main: after RESUME Skip in normal flow"
  ON ERROR GOTO 0
  RESUME NEXT
  PRINT "main: no handler, err="; ERR; " "; ERROR$(ERR)
  EXIT FUNCTION
Skip:
  PRINT "main: at Skip (wrong)"
  EXIT FUNCTION
Main:
  PRINT "main: handler err="; ERR
  RESUME NEXT
END FUNCTION
