' RESUME NEXT after an error in a control line's test goes on as if the
' test were false: the next ELSEIF, ELSE or CASE (or CASE item) is tried,
' and a loop ends without running its body (again). An error in a SELECT
' CASE's selector leaves the whole SELECT (no CASE, not even CASE ELSE, can
' be chosen without the value they compare). An error in the
' statements a single-line IF holds goes on at the next line; RESUME runs
' a failed test again.
GLOBAL calls AS LONG

FUNCTION Fails(BYVAL code AS LONG) AS LONG
  ERROR code
  FUNCTION = 1
END FUNCTION

'' Fails once i reaches at.
FUNCTION FailsFrom(BYVAL i AS LONG, BYVAL at AS LONG) AS LONG
  IF i >= at THEN ERROR 40 + i
  FUNCTION = 1
END FUNCTION

' A text that fails for 2, a VARIANT that fails for 3.
FUNCTION TextOf(BYVAL k AS LONG) AS STRING
  IF k = 2 THEN ERROR 50
  FUNCTION = "k" & TRIM$(STR$(k))
END FUNCTION

FUNCTION VariantOf(BYVAL k AS LONG) AS VARIANT
  IF k = 3 THEN ERROR 51
  FUNCTION = k
END FUNCTION

' Fails on its first call only.
FUNCTION FailsOnce() AS LONG
  calls = calls + 1
  IF calls = 1 THEN ERROR 5
  FUNCTION = 1
END FUNCTION

SUB WithHandler()
  LOCAL n AS LONG, i AS LONG, passes AS LONG
  ON ERROR GOTO Trap
  n = 2
  IF Fails(13) THEN
    PRINT "if: the IF branch ran"
  ELSEIF Fails(14) THEN
    PRINT "if: the first ELSEIF branch ran"
  ELSEIF n = 2 THEN
    PRINT "if: the second ELSEIF branch ran"
  ELSE
    PRINT "if: the ELSE branch ran"
  END IF
  IF n = 1 THEN
    PRINT "elseif: the IF branch ran"
  ELSEIF Fails(15) THEN
    PRINT "elseif: the ELSEIF branch ran"
  ELSE
    PRINT "elseif: the ELSE branch ran"
  END IF
  IF Fails(16) THEN PRINT "line: THEN ran" ELSE PRINT "line: ELSE ran"
  IF Fails(17) THEN PRINT "line: THEN without ELSE ran"
  IF n = 2 THEN PRINT "line: THEN part starts" : i = Fails(18) : PRINT " and goes on"
  PRINT "line: the next line runs"
  IF n = 1 THEN PRINT "line: THEN" ELSE i = Fails(19) : PRINT "line: ELSE goes on"
  PRINT "line: the next line runs after the ELSE part"
  SELECT CASE n
    CASE Fails(20)
      PRINT "case: the failing CASE ran"
    CASE 1, Fails(21), 2
      PRINT "case: the CASE of the next item ran"
    CASE ELSE
      PRINT "case: CASE ELSE ran"
  END SELECT
  SELECT CASE n
    CASE Fails(22) TO 9
      PRINT "case: the failing range ran"
    CASE ELSE
      PRINT "case: CASE ELSE ran after the failing range"
  END SELECT
  SELECT CASE Fails(26)
    CASE 1
      PRINT "selector: the CASE ran"
    CASE ELSE
      PRINT "selector: CASE ELSE ran"
  END SELECT
  PRINT "selector: the line after END SELECT runs"
  FOR i = 1 TO 3
    SELECT CASE TextOf(i)
      CASE "k1"
        PRINT "text selector: k1"
      CASE ELSE
        PRINT "text selector: CASE ELSE for"; i
    END SELECT
    SELECT CASE VariantOf(i)
      CASE 2
        PRINT "variant selector: 2"
      CASE ELSE
        PRINT "variant selector: CASE ELSE for"; i
    END SELECT
    SELECT CASE AS LONG 6 \ (i - 1)
      CASE 3
        PRINT "as long selector: 3"
      CASE ELSE
        PRINT "as long selector: CASE ELSE for"; i
    END SELECT
  NEXT
  i = 7 : passes = 0
  FOR i = Fails(23) TO 3
    passes = passes + 1
  NEXT
  PRINT "for start: passes"; passes; " i"; i
  FOR i = 1 TO Fails(24)
    passes = passes + 1
  NEXT
  PRINT "for limit: passes"; passes; " i"; i
  i = 0
  WHILE Fails(25)
    passes = passes + 1
  WEND
  PRINT "while: passes"; passes
  WHILE FailsFrom(i, 2)
    i = i + 1
  WEND
  PRINT "while after two passes: i"; i
  DO WHILE Fails(27)
    passes = passes + 1
  LOOP
  DO UNTIL Fails(28)
    passes = passes + 1
  LOOP
  PRINT "do at the top: passes"; passes
  i = 0
  DO
    i = i + 1
  LOOP WHILE FailsFrom(i, 2)
  PRINT "loop while: i"; i
  i = 0
  DO
    i = i + 1
  LOOP UNTIL FailsFrom(i, 3) = 0
  PRINT "loop until: i"; i
  EXIT SUB
Trap:
  PRINT "  error"; ERR
  RESUME NEXT
END SUB

SUB ResumeNextEverywhere()
  LOCAL i AS LONG, passes AS LONG
  ON ERROR RESUME NEXT
  IF Fails(31) THEN PRINT "resume next: THEN ran" ELSE PRINT "resume next: ELSE ran, ERR"; ERR
  FOR i = 1 TO Fails(32) : passes = passes + 1 : NEXT
  WHILE Fails(33) : passes = passes + 1 : WEND
  PRINT "resume next: passes"; passes; " ERR"; ERR
END SUB

SUB Retry()
  ON ERROR GOTO Trap
  IF FailsOnce() THEN PRINT "retry: the test ran again and held" ELSE PRINT "retry: ELSE ran"
  calls = 0
  SELECT CASE FailsOnce()
    CASE 1
      PRINT "retry: the selector ran again and CASE 1 was chosen"
  END SELECT
  EXIT SUB
Trap:
  PRINT "retry: error"; ERR
  RESUME
END SUB

FUNCTION PBMAIN() AS LONG
  WithHandler
  ResumeNextEverywhere
  Retry
END FUNCTION
