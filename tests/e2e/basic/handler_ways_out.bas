' A handler belongs to the block that armed it. Every way out of a TRY
' (END TRY, EXIT, ITERATE, GOTO, the RETURN of a GOSUB, EXIT FUNCTION,
' RESUME) disarms that TRY and nothing else; ON ERROR GOTO and ON ERROR
' GOTO 0 set the routine's handler for the rest of the routine wherever
' they stand, inside a TRY too, while an error in a TRY's protected part
' still goes to its own CATCH.

' A GOSUB whose subroutine leaves its TRY by RETURN: the finished CATCH
' never takes a later error of the main flow.
SUB ReturnOutOfTry()
  GOSUB Guarded
  TRY
    ERROR 5
  CATCH
    PRINT "return: the TRY around the error took"; ERR
  END TRY
  ERROR 6
  PRINT "return: unhandled after the GOSUB, ERR ="; ERR
  EXIT SUB
Guarded:
  TRY
    PRINT "return: in the subroutine's TRY"
    RETURN
  CATCH
    PRINT "return: the finished CATCH ran"
  END TRY
  RETURN
END SUB

' ON ERROR GOTO inside a TRY: the TRY keeps its own errors, the handler
' takes the errors after END TRY, on every pass of the loop.
SUB OnErrorInsideTry()
  LOCAL i AS LONG
  FOR i = 1 TO 2
    TRY
      ON ERROR GOTO Trap
      ERROR 7
    CATCH
      PRINT "inside: pass"; i; " CATCH took"; ERR
    END TRY
    ERROR 8
    PRINT "inside: pass"; i; " went on"
  NEXT
  EXIT SUB
Trap:
  PRINT "inside: the handler took"; ERR
  RESUME NEXT
END SUB

' ON ERROR GOTO 0 inside a TRY switches the routine's handler off: the
' TRY still takes its error, the later one reaches the caller.
SUB OffInsideTry()
  ON ERROR GOTO Trap
  TRY
    ON ERROR GOTO 0
    ERROR 9
  CATCH
    PRINT "off: CATCH took"; ERR
  END TRY
  ERROR 10
  PRINT "off: not reached"
  EXIT SUB
Trap:
  PRINT "off: the handler ran for"; ERR
  RESUME NEXT
END SUB

' EXIT FOR, ITERATE and GOTO out of a TRY nested in another: the outer one
' takes the next error.
SUB LeaveInnerTry()
  LOCAL i AS LONG
  TRY
    FOR i = 1 TO 3
      TRY
        IF i = 1 THEN ITERATE FOR
        IF i = 2 THEN EXIT FOR
      CATCH
        PRINT "leave: the inner CATCH ran"
      END TRY
    NEXT
    TRY
      GOTO Past
    CATCH
      PRINT "leave: the second inner CATCH ran"
    END TRY
Past:
    ERROR 11
  CATCH
    PRINT "leave: the outer CATCH took"; ERR; " at i ="; i
  END TRY
END SUB

' EXIT FUNCTION from inside two TRY blocks, then the same routine again:
' a handler the first call left would take the second call's error.
FUNCTION EarlyOut(BYVAL fail AS LONG) AS LONG
  IF fail THEN ERROR 12
  TRY
    TRY
      FUNCTION = 1
      EXIT FUNCTION
    CATCH
      PRINT "early: inner CATCH ran"
    END TRY
  CATCH
    PRINT "early: outer CATCH ran"
  END TRY
END FUNCTION

' RESUME leaves the TRY blocks its handler opened; after ON ERROR GOTO 0
' in the handler, RESUME arms no handler again.
SUB ResumeOutOfTry()
  ON ERROR GOTO Trap
  ERROR 13
  ERROR 14
  PRINT "resume: ERR after the unhandled error is"; ERR
  EXIT SUB
Trap:
  PRINT "resume: the handler took"; ERR
  TRY
    ON ERROR GOTO 0
    RESUME NEXT
  CATCH
    PRINT "resume: the handler's CATCH ran"
  END TRY
END SUB

' A subroutine that runs its own TRY again through a GOSUB from inside it:
' each level leaves its own TRY, and the outermost still takes its error.
SUB Nested(BYREF depth AS LONG)
  GOSUB Level
  PRINT "nested: back at depth"; depth
  ERROR 15
  PRINT "nested: unhandled, ERR ="; ERR
  EXIT SUB
Level:
  depth = depth + 1
  TRY
    IF depth < 3 THEN GOSUB Level
    IF depth = 1 THEN ERROR 16
  CATCH
    PRINT "nested: CATCH took"; ERR; " at depth"; depth
  END TRY
  depth = depth - 1
  RETURN
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL r AS LONG, d AS LONG
  ReturnOutOfTry
  OnErrorInsideTry
  TRY
    OffInsideTry
  CATCH
    PRINT "off: the caller took"; ERR
  END TRY
  LeaveInnerTry
  r = EarlyOut(0)
  TRY
    r = EarlyOut(1)
  CATCH
    PRINT "early: the caller took"; ERR
  END TRY
  ResumeOutOfTry
  d = 0
  Nested d
END FUNCTION
