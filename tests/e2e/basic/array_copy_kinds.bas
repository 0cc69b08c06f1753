' ARRAY COPY between arrays of different number kinds converts each
' element as an assignment converts it: a DOUBLE becomes an integer cut
' toward zero, an integer a DOUBLE, and a BYTE, WORD or DWORD target keeps
' the value modulo its width; a NaN or a value outside the 64-bit range
' raises error 6 and gives 0. Arrays of one kind, and integers into a
' kind that holds all of their values, are copied as they are.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, big AS DOUBLE, nan AS DOUBLE
  DIM d(3) AS DOUBLE, q(3) AS QUAD, s(3) AS SINGLE, l(3) AS LONG, b(3) AS BYTE, w(3) AS WORD
  REDIM e(1) AS EXT
  d(0) = 1.5 : d(1) = -2.75 : d(2) = 1E10 : d(3) = 300.9
  ARRAY COPY d(), q() : PRINT "double to quad "; q(0); " "; q(1); " "; q(2); " "; q(3)
  q(0) = 3 : q(1) = -9007199254740993
  ARRAY COPY q(), d() : PRINT "quad to double "; d(0); " "; d(1); " "; d(2); " "; d(3)
  ARRAY COPY q(), s() : PRINT "quad to single "; s(0); " "; s(2)
  ARRAY COPY d(), e() : PRINT "double to ext "; e(0); " "; e(1)
  l(0) = 300 : l(1) = -1 : l(2) = 70000 : l(3) = 255
  ARRAY COPY l(), b() : PRINT "long to byte "; b(0); " "; b(1); " "; b(2); " "; b(3)
  ARRAY COPY l(), w() : PRINT "long to word "; w(0); " "; w(1); " "; w(2); " "; w(3)
  d(0) = 300.7 : d(1) = -1.5 : d(2) = 255.99 : d(3) = 0.5
  ARRAY COPY d(), b() : PRINT "double to byte "; b(0); " "; b(1); " "; b(2); " "; b(3)
  ARRAY COPY b(), w() : PRINT "byte to word "; w(0); " "; w(1); " "; w(2); " "; w(3)
  ARRAY COPY b(), d() : PRINT "byte to double "; d(0); " "; d(1); " "; d(2); " "; d(3)
  big = 1E300 : nan = big * 1E10 : nan = nan - nan
  d(0) = 7 : d(1) = big : d(2) = nan : d(3) = -8.5
  ARRAY COPY d(), q() : PRINT "out of range "; q(0); " "; q(1); " "; q(2); " "; q(3); " err"; ERR : ERRCLEAR
  TRY
    ARRAY COPY d(), l()
    PRINT "not reached"
  CATCH
    PRINT "try "; ERR; " "; ERROR$(ERR); " "; l(0)
  END TRY
END FUNCTION
