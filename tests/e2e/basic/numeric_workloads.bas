' Numeric workloads: an escape-time picture from DOUBLE parameters (an
' integer variable over a float constant divides in floating point), a
' matrix product in flat arrays, a 32-bit string hash with SHL and AND,
' DOUBLE and SINGLE sums, QUAD wrap-around and the rounding builtins.
FUNCTION Mandel(BYVAL cr AS DOUBLE, BYVAL ci AS DOUBLE) AS LONG
  LOCAL zr AS DOUBLE, zi AS DOUBLE, t AS DOUBLE, k AS LONG
  FOR k = 0 TO 49
    IF zr * zr + zi * zi > 4 THEN EXIT FOR
    t = zr * zr - zi * zi + cr
    zi = 2 * zr * zi + ci
    zr = t
  NEXT
  FUNCTION = k
END FUNCTION

FUNCTION Hash(BYVAL s AS STRING) AS QUAD
  LOCAL h AS QUAD, i AS LONG
  h = 5381
  FOR i = 1 TO LEN(s)
    h = ((h SHL 5) + h + ASC(s, i)) AND &HFFFFFFFF
  NEXT
  FUNCTION = h
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL x AS LONG, y AS LONG, row AS STRING, n AS LONG
  FOR y = -6 TO 6
    row = ""
    FOR x = -20 TO 8
      n = Mandel(x / 10.0, y / 5.0)
      IF n >= 50 THEN
        row = row + "#"
      ELSEIF n > 5 THEN
        row = row + "+"
      ELSE
        row = row + "."
      END IF
    NEXT
    PRINT row
  NEXT
  ' 3x3 matrix product in flat arrays.
  DIM a(8) AS LONG, b(8) AS LONG, c(8) AS LONG
  LOCAL i AS LONG, j AS LONG, k AS LONG
  FOR i = 0 TO 8 : a(i) = i + 1 : b(i) = 9 - i : NEXT
  FOR i = 0 TO 2
    FOR j = 0 TO 2
      FOR k = 0 TO 2
        c(i * 3 + j) = c(i * 3 + j) + a(i * 3 + k) * b(k * 3 + j)
      NEXT
    NEXT
  NEXT
  FOR i = 0 TO 8 : PRINT c(i); " "; : NEXT : PRINT
  PRINT Hash("hello"); " "; Hash("")
  LOCAL d AS DOUBLE, s AS SINGLE, q AS QUAD
  FOR i = 1 TO 10 : d = d + 0.1 : s = s + 0.1 : NEXT
  PRINT d * 1000000; " "; s * 1000; " "; (d = 1); " "; ABS(d - 1) < 0.000001
  q = &H7FFFFFFFFFFFFFFF
  q = q + 1
  PRINT q; " "; q - 1
  PRINT SQR(2) * 1000000; " "; INT(-2.5); " "; FIX(-2.5); " "; ROUND(2.345, 2) * 1000
END FUNCTION
