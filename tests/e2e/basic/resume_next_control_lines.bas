' RESUME NEXT after an error in a control line's test goes on as if the
' test were false: the next ELSEIF, ELSE or CASE (or CASE item) is tried,
' and a loop ends without running its body (again). An error in the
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
