' A RETURN without a value goes back behind the last GOSUB still pending;
' with none pending it raises error 3 (RETURN without GOSUB) and the
' program goes on after it, as after any other error: the next statement
' runs, or an ON ERROR handler takes the error. This holds in PBMAIN, in a
' SUB and in a FUNCTION, with or without a GOSUB in the routine.
GLOBAL trail AS STRING

SUB Plain()
  trail = trail + "a"
  RETURN
  trail = trail + "b"
  PRINT "sub goes on: err="; ERR; " trail="; trail
END SUB

FUNCTION Handled() AS LONG
  ON ERROR GOTO Failed
  trail = "h"
  RETURN
  trail = trail + "-next"
  FUNCTION = 7
  EXIT FUNCTION
Failed:
  trail = trail + "-handler" + STR$(ERR)
  RESUME NEXT
END FUNCTION

FUNCTION Paired(BYVAL n AS LONG) AS LONG
  LOCAL total AS LONG
  GOSUB AddOne
  GOSUB AddOne
  ' Both GOSUBs came back: none is pending now.
  RETURN
  PRINT "unpaired in function: err="; ERR; " total="; total
  FUNCTION = total
  EXIT FUNCTION
AddOne:
  total = total + n
  RETURN
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS LONG
  Plain
  ERRCLEAR
  r = Handled()
  PRINT "handled: r="; r; " trail="; trail
  ERRCLEAR
  r = Paired(5)
  PRINT "paired: "; r
  ERRCLEAR
  PRINT "module: before"
  RETURN
  PRINT "module: after RETURN, err="; ERR; " "; ERROR$(ERR)
  ERRCLEAR
  ON ERROR GOTO Caught
  RETURN
  PRINT "module: resumed, err="; ERR
  EXIT FUNCTION
Caught:
  PRINT "module handler: err="; ERR
  RESUME NEXT
END FUNCTION
