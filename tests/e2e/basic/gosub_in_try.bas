' A GOSUB made inside a TRY block keeps the block's handler: an error raised
' in the subroutine, two subroutines deep, or after the RETURN while still
' inside the TRY is caught by its CATCH; control leaves the block only at
' END TRY. The GOSUBs an error cuts short are gone after the CATCH, so a
' later RETURN with none pending raises error 3 (RETURN without GOSUB) and
' the routine goes on after it.
FUNCTION Guarded(BYVAL code AS LONG) AS LONG
  TRY
    GOSUB Fails
    PRINT "not reached in Guarded"
  CATCH
    PRINT "Guarded caught"; ERR
  END TRY
  FUNCTION = code * 2
  RETURN
  PRINT "RETURN with none pending: err="; ERR
  EXIT FUNCTION
Fails:
  ERROR code
  PRINT "not reached in subroutine"
  RETURN
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL stage AS LONG, i AS LONG
  TRY
    stage = 1
    GOSUB Fails
    PRINT "not reached 1"
  CATCH
    PRINT "caught in subroutine: err="; ERR; " stage="; stage
  END TRY
  TRY
    GOSUB Works
    PRINT "back in try"
    ERROR 5
    PRINT "not reached 2"
  CATCH
    PRINT "caught after return: err="; ERR
  END TRY
  TRY
    GOSUB Outer
    PRINT "not reached 3"
  CATCH
    PRINT "caught two deep: err="; ERR
  FINALLY
    PRINT "finally"
  END TRY
  FOR i = 1 TO 4
    TRY
      stage = i
      GOSUB MaybeFails
      PRINT "pass"; i; " ok"
    CATCH
      PRINT "pass"; i; " caught"; ERR
    END TRY
  NEXT
  TRY
    TRY
      GOSUB Fails
    CATCH
      PRINT "inner caught"; ERR
      ERROR 7
    END TRY
    PRINT "not reached 4"
  CATCH
    PRINT "outer caught"; ERR
  END TRY
  GOSUB Works
  i = Guarded(3)
  PRINT "Guarded="; i
  EXIT FUNCTION
Fails:
  stage = 2
  ERROR 9
  PRINT "not reached in Fails"
  RETURN
Works:
  PRINT "in Works"
  RETURN
Outer:
  GOSUB Inner
  PRINT "not reached in Outer"
  RETURN
Inner:
  ERROR 11
  RETURN
MaybeFails:
  IF stage MOD 2 = 0 THEN ERROR 6
  RETURN
END FUNCTION
