' ASSERT takes its condition as IF does: a floating value is true when it
' is not zero (0.5 holds); 0.0 fails, which ends the program with exit
' code 3 before the line after it.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, c AS CUR
  d = 0.5
  ASSERT d
  PRINT "0.5 holds"
  c = 0.0001
  ASSERT c
  PRINT "0.0001 holds"
  ASSERT d * 4 = 2
  PRINT "a comparison holds"
  d = 0
  ASSERT d
  PRINT "not reached"
END FUNCTION
