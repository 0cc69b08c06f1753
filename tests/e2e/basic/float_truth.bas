' A floating value is true when it is not zero, folded and at run time:
' IF, ELSEIF, WHILE, DO WHILE/UNTIL, LOOP WHILE, ISTRUE, ISFALSE, NOT and
' IIF's condition (0.5 is true, -0.0 is false, a NaN is true, a CUR amount
' of 0.0001 is true); IIF keeps a floating choice's value.
FUNCTION PBMAIN() AS LONG
  LOCAL h AS DOUBLE, z AS DOUBLE, c AS CUR, n AS LONG, t AS STRING
  h = 0.5 : z = -0.0 : c = 0.0001
  IF 0.5 THEN PRINT "if const true" ELSE PRINT "if const false"
  IF h THEN PRINT "if var true" ELSE PRINT "if var false"
  IF z THEN PRINT "if zero true" ELSE PRINT "if zero false"
  IF c THEN PRINT "if cur true" ELSE PRINT "if cur false"
  IF z THEN
    PRINT "elseif wrong"
  ELSEIF h THEN
    PRINT "elseif taken"
  END IF
  n = 0
  WHILE h
    INCR n : h = h - 0.25
  WEND
  PRINT "while ran"; n; " left"; h
  h = 0.75 : n = 0
  DO WHILE h
    INCR n : h = h - 0.25
  LOOP
  PRINT "do while ran"; n
  h = 0.75 : n = 0
  DO
    INCR n : h = h - 0.25
  LOOP WHILE h
  PRINT "loop while ran"; n
  h = 0.75 : n = 0
  DO UNTIL h = 0
    INCR n : h = h - 0.25
  LOOP
  PRINT "do until ran"; n
  h = 0.5
  PRINT "istrue "; ISTRUE(0.5); ISTRUE(h); ISTRUE(z); ISTRUE(c)
  PRINT "isfalse "; ISFALSE(0.5); ISFALSE(h); ISFALSE(z); ISFALSE(c)
  PRINT "not "; NOT 0.5; NOT h; NOT z; NOT 0.0
  z = 1E308 : z = z * 10 : z = z - z
  PRINT "nan "; ISTRUE(z); NOT z
  PRINT "iif "; IIF(0.5, 1, 2); " "; IIF(h, 1, 2); " "; IIF(h - 0.5, 1, 2)
  PRINT "iif keeps "; IIF(1, 2.5, 3); " "; IIF(h, 2.5, 3); " "; IIF(h, 3, 2.5); " "; IIF(h - 0.5, 3, 2.5)
  t = IIF(h, "yes", "no") : PRINT "iif text "; t
END FUNCTION
