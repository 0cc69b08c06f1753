' ON ERROR GOTO with RESUME, RESUME NEXT and RESUME label; ERR and ERL;
' ON ERROR GOTO 0 and ON ERROR RESUME NEXT.
SUB Inner()
  PRINT "inner start"
  ERROR 11
  PRINT "not reached"
END SUB

' A routine with a handler of its own, which leaves through its end.
FUNCTION Risky(BYVAL n AS LONG) AS LONG
  ON ERROR GOTO Oops
  IF n > 1 THEN ERROR 5
  FUNCTION = n * 10
  EXIT FUNCTION
Oops:
  PRINT "risky handler"; ERR
  FUNCTION = -1
END FUNCTION

SUB Deep(BYVAL n AS LONG)
  IF n = 0 THEN ERROR 70
  CALL Deep(n - 1)
  PRINT "not reached"
END SUB

' ON ERROR and TRY in one routine: the innermost armed handler takes each
' error, also one raised many calls deeper.
SUB Mixed()
  LOCAL e AS LONG
  ON ERROR GOTO H
  TRY
    ERROR 5
  CATCH e
    PRINT "mixed catch"; e
  END TRY
  ERROR 6
  TRY
    CALL Deep(50)
  CATCH e
    PRINT "mixed deep"; e
  END TRY
  CALL Deep(3)
  PRINT "mixed done"
  EXIT SUB
H:
  PRINT "mixed handler"; ERR
  RESUME NEXT
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  LOCAL tries AS LONG
  ON ERROR GOTO Handler
  PRINT "start"
100:
  ERROR 53
  PRINT "after 53"
200:
  i = 7
  ERROR 62
  PRINT "after 62 and"; i
  ' An error in a called routine without a handler comes here; RESUME NEXT
  ' goes on after the call.
  CALL Inner
  PRINT "after inner"
  PRINT Risky(1)
  PRINT Risky(2)
  ' RESUME label
  tries = 0
Again:
  tries = tries + 1
  IF tries < 3 THEN ERROR 9
  PRINT "tries"; tries
  ' RESUME runs the failed statement again, after the handler fixed i.
  i = 0
  IF i = 0 THEN ERROR 14
  PRINT "retried with"; i
  ' No handler: ERR is set and the program goes on.
  ON ERROR GOTO 0
  ERROR 7
  PRINT "unhandled"; ERR
  ' Every error goes on with the next statement, ERR set.
  ON ERROR RESUME NEXT
  ERROR 8
  PRINT "resumed with"; ERR
  CALL Mixed
  EXIT FUNCTION
Handler:
  PRINT "handler"; ERR; "at"; ERL; " "; ERROR$(ERR)
  IF ERR = 9 THEN RESUME Again
  IF ERR = 14 THEN
    i = 3
    RESUME
  END IF
  RESUME NEXT
END FUNCTION
