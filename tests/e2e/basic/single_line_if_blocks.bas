' A single-line IF holds every block closed on its line: a SELECT CASE
' whose CASE ELSE is the SELECT's (not the IF's ELSE), a WITH block, a FOR.
' REM after THEN or ELSE of a single-line IF is a comment to the line's
' end, as at a line's start or after ':'. "IF c THEN :" is a block IF: the
' line splits at the ':' first, and its statements after it and the lines
' below run up to END IF when c holds.
TYPE Point
  x AS LONG
  y AS LONG
END TYPE

FUNCTION Pick(BYVAL n AS LONG, BYVAL on AS LONG) AS STRING
  LOCAL s AS STRING
  s = "none"
  IF on THEN SELECT CASE n : CASE 4 : s = "four" : CASE ELSE : s = "other" : END SELECT ELSE s = "off"
  FUNCTION = s
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL p AS Point, i AS LONG, total AS LONG, n AS LONG
  PRINT Pick(4, 1); " "; Pick(5, 1); " "; Pick(4, 0)
  n = 1
  IF n THEN WITH p : .x = 7 : .y = .x * 2 : END WITH
  PRINT "with"; p.x; p.y
  IF n = 0 THEN WITH p : .x = 0 : END WITH ELSE PRINT "kept"; p.x
  IF n THEN FOR i = 1 TO 4 : total = total + i : NEXT
  PRINT "for"; total
  IF n THEN PRINT "then" ELSE REM nothing to do : PRINT "never"
  IF n = 0 THEN PRINT "never" ELSE REM the comment holds ELSE PRINT "never"
  IF n THEN REM a note : PRINT "never"
  IF n THEN REM note ELSE PRINT "never"
  PRINT "comments done" : REM a comment after ':'
  IF n THEN :
    PRINT "block line one"
    PRINT "block line two"
  END IF
  IF n = 0 THEN : PRINT "never"
    PRINT "never either"
  ELSE
    PRINT "block else"
  END IF
  PRINT TAB(3) "tab"; TAB(2)"x"
END FUNCTION
