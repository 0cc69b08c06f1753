' TRY / CATCH / FINALLY / END TRY: an error raised in the protected code, in a
' routine it calls, or inside CATCH; handlers popped at every way out.
FUNCTION Divide(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG
  IF b = 0 THEN ERROR 11
  FUNCTION = a * 10 + b
END FUNCTION

' Leaves through EXIT FUNCTION from inside its TRY: its handler must not
' stay armed.
FUNCTION EarlyOut(BYVAL n AS LONG) AS LONG
  TRY
    IF n > 0 THEN EXIT FUNCTION
    PRINT "EarlyOut body"
  CATCH
    PRINT "EarlyOut catch"
  END TRY
  FUNCTION = 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL e AS LONG
  LOCAL x AS LONG
  LOCAL r AS LONG

  ' An error in the protected code goes to CATCH with its number; a
  ' variable changed before the error keeps its new value.
  x = 1
  TRY
    x = 2
    ERROR 53
    PRINT "not reached"
  CATCH e
    PRINT "catch"; e; x; ERR
  FINALLY
    PRINT "finally 1"
  END TRY

  ' No error: CATCH is passed over, FINALLY runs.
  TRY
    r = Divide(10, 2)
  CATCH e
    PRINT "wrong catch"
  FINALLY
    PRINT "finally 2:"; r
  END TRY

  ' An error raised in a called routine is caught here.
  TRY
    r = Divide(1, 0)
    PRINT "not reached"
  CATCH e
    PRINT "caught from routine"; e
  END TRY

  ' Nested: the inner handler catches first; an error in the inner CATCH
  ' goes to the outer one.
  TRY
    TRY
      ERROR 62
    CATCH e
      PRINT "inner"; e
      ERROR 9
      PRINT "not reached"
    END TRY
    PRINT "not reached"
  CATCH e
    PRINT "outer"; e
  END TRY

  ' After a routine left through EXIT FUNCTION inside its TRY, an error here
  ' is not sent into that routine's dead frame.
  r = EarlyOut(1)
  TRY
    ERROR 5
  CATCH e
    PRINT "after EarlyOut"; r; e
  END TRY

  ' A TRY inside a loop arms and pops once per pass.
  FOR x = 1 TO 3
    TRY
      IF x = 2 THEN ERROR 20 + x
      PRINT "pass"; x
    CATCH e
      PRINT "pass"; x; "error"; e
    END TRY
  NEXT x

  ' EXIT FOR from inside a TRY pops that TRY's handler: a later error goes
  ' to the TRY around the loop.
  TRY
    FOR x = 1 TO 3
      TRY
        IF x = 2 THEN EXIT FOR
      CATCH e
        PRINT "wrong catch"; e
      END TRY
    NEXT x
    ERROR 33
  CATCH e
    PRINT "outer after EXIT FOR:"; x; e
  END TRY

  ' GOTO out of a TRY pops its handler too; a GOTO inside it does not.
  TRY
    GOTO InsideTry
    PRINT "not reached"
InsideTry:
    TRY
      GOTO OutOfBoth
    CATCH e
      PRINT "wrong catch"; e
    END TRY
  CATCH e
    PRINT "wrong catch"; e
  END TRY
OutOfBoth:
  TRY
    ERROR 34
  CATCH e
    PRINT "after GOTO out:"; e
  END TRY

  ' With no handler armed an error sets ERR and the program goes on.
  ERRCLEAR
  PRINT "err cleared"; ERR
  ERROR 76
  PRINT "unhandled"; ERR
END FUNCTION
