' Jumps within a TRY part or a FOR body, and outward from them, stay as
' written (a jump into one from outside is refused): a GOTO inside a FOR
' body keeps the limit its FOR line computed, RESUME label comes back into
' the FOR body its error was raised in, a GOSUB from a TRY's protected
' part runs its subroutine under that TRY, and a GOTO from an inner TRY to
' a label in the outer one's protected part leaves only the inner TRY.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, c AS LONG
  FOR i = 10 TO 5 STEP -1
    IF i MOD 2 = 0 THEN GOTO Even
    c = c + 1
Even:
    c = c + 10
  NEXT
  PRINT "goto within the body: c ="; c; " i ="; i

  ON ERROR GOTO Trap
  c = 0
  FOR i = 1 TO 4
    IF i = 2 THEN ERROR 21
    c = c + 1
NextItem:
  NEXT
  PRINT "resume into the body: c ="; c; " i ="; i
  ON ERROR GOTO 0

  TRY
    GOSUB Fails
    PRINT "not reached"
  CATCH
    PRINT "gosub from the TRY: its CATCH took"; ERR
  END TRY

  TRY
    TRY
      GOTO InOuter
    CATCH
      PRINT "the inner CATCH ran"
    END TRY
InOuter:
    PRINT "in the outer TRY"
    ERROR 23
  CATCH
    PRINT "the outer CATCH took"; ERR
  END TRY
  EXIT FUNCTION
Fails:
  ERROR 22
  RETURN
Trap:
  PRINT "handler:"; ERR; " at i ="; i
  RESUME NextItem
END FUNCTION
