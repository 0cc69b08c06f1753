' BASIC routines that C code (codeptr_error_boundary.cdll/) calls through
' their CODEPTR: an error raised in one stops at its boundary. Without a
' handler inside it, the error sets ERR and the routine goes on with its
' next statement, as an unhandled error does, and returns to the C code,
' which finishes (its flag is cleared); the caller's TRY, armed before the
' C frames, does not take it. A handler inside the callback, also one that
' takes the error of a routine it calls, works as anywhere, and a callback
' that calls C again, whose callback fails, stops at the inner boundary. A
' call from BASIC itself still reaches the caller's TRY. A text callback
' called 50,000 times keeps only its latest text.
DECLARE FUNCTION Guarded LIB "guard.dll" (BYVAL callback AS QUAD, BYVAL x AS QUAD) AS QUAD
DECLARE FUNCTION Busy LIB "guard.dll" () AS QUAD
DECLARE FUNCTION TextLengths LIB "guard.dll" (BYVAL callback AS QUAD, BYVAL times AS QUAD, BYVAL n AS QUAD) AS QUAD
DECLARE FUNCTION FirstStillThere LIB "guard.dll" (BYVAL text AS QUAD, BYVAL other AS QUAD) AS QUAD

FUNCTION Fails(BYVAL x AS QUAD) AS QUAD
  IF x < 0 THEN ERROR 5
  FUNCTION = x * 10
END FUNCTION

FUNCTION Divides(BYVAL x AS QUAD) AS QUAD
  FUNCTION = 100 \ x
END FUNCTION

FUNCTION Handles(BYVAL x AS QUAD) AS QUAD
  TRY
    FUNCTION = Fails(x)
  CATCH
    FUNCTION = -ERR
  END TRY
END FUNCTION

FUNCTION Again(BYVAL x AS QUAD) AS QUAD
  FUNCTION = Guarded(CODEPTR(Fails), x) + 1
END FUNCTION

FUNCTION Words(BYVAL n AS QUAD) AS STRING
  FUNCTION = STRING$(n, "w")
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS QUAD
  TRY
    r = Guarded(CODEPTR(Fails), 3)
    PRINT "fine:"; r; " busy:"; Busy()
    r = Guarded(CODEPTR(Fails), -1)
    PRINT "failed inside:"; r; " ERR:"; ERR; " busy:"; Busy()
    ERRCLEAR
    r = Guarded(CODEPTR(Divides), 0)
    PRINT "division:"; r; " ERR:"; ERR; " busy:"; Busy()
  CATCH
    PRINT "the caller's TRY took it, busy:"; Busy()
  END TRY
  ERRCLEAR
  PRINT "handled inside:"; Guarded(CODEPTR(Handles), -2); " ERR:"; ERR; " busy:"; Busy()
  PRINT "C again:"; Guarded(CODEPTR(Again), -1); " busy:"; Busy()
  TRY
    r = Fails(-1)
    PRINT "not caught"
  CATCH
    PRINT "a BASIC call is caught:"; ERR
  END TRY
  PRINT "texts:"; TextLengths(CODEPTR(Words), 50000, 1000); " busy:"; Busy()
  PRINT "first text kept:"; FirstStillThere(CODEPTR(Words), CODEPTR(Fails))
END FUNCTION
