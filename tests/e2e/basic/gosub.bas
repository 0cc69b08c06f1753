' GOSUB keeps its return point at run time: a subroutine reached from
' several GOSUBs returns to each caller, nested GOSUBs unwind in order, and a
' RETURN with no GOSUB pending leaves the routine with its result.
FUNCTION Walk(BYVAL start AS LONG) AS LONG
  LOCAL v AS LONG
  v = start
  GOSUB double
  GOSUB addone
  GOSUB double
  FUNCTION = v
  RETURN
double:
  v = v * 2
  RETURN
addone:
  GOSUB double
  v = v + 1
  RETURN
END FUNCTION

FUNCTION PBMAIN() AS LONG
  PRINT Walk(1); " "; Walk(3)
  FUNCTION = Walk(0)
END FUNCTION
