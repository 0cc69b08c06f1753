' RND: a negative argument seeds the generator from its magnitude and gives
' seed / 2^32; every later call steps seed = seed * 1103515245 + 12345 and
' gives (seed AND &H7FFFFFFF) / 2^31, in [0, 1). The same negative seed
' gives the same sequence again.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS DOUBLE, i AS LONG, bad AS LONG, seed AS DOUBLE
  PRINT FIX(RND(-3) * 4294967296.0)
  FOR i = 1 TO 3
    PRINT FIX(RND(0) * 1000000000.0)
  NEXT
  seed = -3
  x = RND(seed)
  PRINT FIX(RND * 1000000000.0)
  PRINT FIX(RND(5) * 1000000000.0)
  ' Huge seeds keep the low 32 bits of their integer part.
  PRINT FIX(RND(-4294967303.0) * 4294967296.0)
  seed = -1
  FOR i = 1 TO 300
    seed = seed * 10
  NEXT
  PRINT FIX(RND(seed) * 4294967296.0)
  ' Every value lies in [0, 1).
  RANDOMIZE
  FOR i = 1 TO 1000
    x = RND
    IF x < 0 OR x >= 1 THEN bad = bad + 1
  NEXT
  PRINT "out of range:" + STR$(bad)
END FUNCTION
