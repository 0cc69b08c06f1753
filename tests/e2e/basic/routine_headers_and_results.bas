' A SUB gives back no value and a FUNCTION does: a SUB's header and its
' DECLARE carry no AS, a FUNCTION's result is set by FUNCTION = or by its
' name, a SUB's parameter may share the SUB's name, and every declared
' name has the type its AS names.
DECLARE SUB Note(BYVAL text AS STRING)
DECLARE FUNCTION Half(BYVAL n AS DOUBLE) AS DOUBLE

SUB Note(BYVAL text AS STRING)
  PRINT "note: "; text
END SUB

SUB Tally(BYREF tally AS LONG)
  tally = tally + 10
END SUB

FUNCTION Half(BYVAL n AS DOUBLE) AS DOUBLE
  Half = n / 2
END FUNCTION

FUNCTION Third(BYVAL n AS DOUBLE) AS DOUBLE
  FUNCTION = n / 3
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, y AS DOUBLE, t AS LONG
  Note "started"
  Tally t
  Tally t
  y = Half(5)
  q = 2 ^ 40
  PRINT t; " "; y; " "; Third(1.5); " "; q
END FUNCTION
