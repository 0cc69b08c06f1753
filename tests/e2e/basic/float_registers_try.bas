' Doubles held in registers across calls survive an error raised many calls
' below and caught by TRY in a routine in between: the caught routine's own
' doubles and those of its callers are intact afterwards. PRINT writes a
' float truncated, so fractions print scaled.
FUNCTION Deeper(BYVAL n AS LONG) AS DOUBLE
  LOCAL a AS DOUBLE, b AS DOUBLE, c AS DOUBLE, d AS DOUBLE
  a = n * 1.5
  b = a * a
  c = b - a
  d = c / 4
  IF n >= 4 THEN ERROR 7
  FUNCTION = a + b + c + d + Deeper(n + 1)
END FUNCTION

FUNCTION Guard(BYVAL x AS DOUBLE) AS DOUBLE
  LOCAL e AS LONG
  LOCAL r AS DOUBLE
  r = x * 2
  TRY
    r = r + Deeper(1)
  CATCH e
    PRINT "caught"; e
  END TRY
  FUNCTION = r + 0.5
END FUNCTION

FUNCTION Holder(BYVAL s AS DOUBLE) AS DOUBLE
  LOCAL p AS DOUBLE, q AS DOUBLE, t AS DOUBLE, u AS DOUBLE, v AS DOUBLE, w AS DOUBLE, g AS DOUBLE
  p = s + 1
  q = s * 3
  t = s / 4
  u = p * q
  v = u - t
  w = v + p
  g = Guard(s)
  PRINT "guard "; g * 1000
  FUNCTION = p + q + t + u + v + w + g
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL k AS DOUBLE, m AS DOUBLE, h AS DOUBLE
  k = 2.5
  m = k * k + 0.25
  h = Holder(k)
  PRINT "holder "; h * 1000
  h = Holder(m)
  PRINT "again "; h * 1000
  PRINT "main "; k * 1000; " "; m * 1000
END FUNCTION
