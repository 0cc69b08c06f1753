' A single-line IF whose statement names a variable containing ELSE.
FUNCTION PBMAIN () AS LONG
  LOCAL myelse AS LONG
  IF 1 THEN myelse = 5
  IF 0 THEN myelse = 7 ELSE myelse = myelse + 1
  PRINT myelse
  FUNCTION = myelse
END FUNCTION
