' Floating values as text: STR$ of 1,000,000 doubles made from random bit
' patterns (every finite exponent, subnormals too; NaNs and infinities are
' left out, as C writes them differently), 15 significant digits each, and
' STR$ of the same values as SINGLEs (7 digits) for every eighth one.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS QUAD, y AS QUAD, i AS LONG, total AS QUAD, singles AS QUAD, d AS DOUBLE, s AS SINGLE
  x = 1
  FOR i = 1 TO 1000000
    x = x * 6364136223846793005 + 1442695040888963407
    y = x
    IF (y AND &H7FF0000000000000) = &H7FF0000000000000 THEN y = y AND &HFFEFFFFFFFFFFFFF
    d = CVD(MKQ$(y))
    total = total + LEN(STR$(d))
    IF (i AND 7) = 0 THEN s = CSNG(d) : singles = singles + LEN(STR$(s))
  NEXT i
  PRINT "doubles="; total; " singles="; singles
END FUNCTION
