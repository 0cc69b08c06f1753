' Variables named like statement keywords: a line that assigns to a
' declared variable of that name is an assignment, for LOCAL, GLOBAL and
' array variables alike, with or without LET; the statements keep working.
GLOBAL field AS LONG

SUB Bump()
  field = field + 1
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL lock AS LONG, name AS STRING, beep AS DOUBLE
  DIM open(2) AS LONG
  lock = 5
  field = 6
  name = "n"
  beep = 2.5
  open(1) = 7
  open (2) = open(1) * 2
  lock = lock + field
  Bump
  LET name = name + "!"
  PRINT lock; field; name; beep * 10; open(1); open(2)
  IF lock = 11 THEN PRINT "if"
  FOR lock = 1 TO 2
    PRINT "for"; lock
  NEXT
END FUNCTION
