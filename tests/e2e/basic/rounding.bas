' Rounding builtins on doubles: FIX cuts toward zero, INT rounds down, ROUND goes to
' the nearest integer with halves to the even one, CEIL up and FLOOR down.
' Negative values, halves, values near 2^51 and 2^52 and beyond the QUAD
' range, infinities and a NaN (which have no QUAD value: they raise error 6,
' Overflow, and give 0).
FUNCTION PBMAIN() AS LONG
  LOCAL x AS DOUBLE, big AS DOUBLE, h AS DOUBLE
  h = 4611686018427387904  ' 2^62
  big = h * h * h * h * h * h * h * h * h * h * h * h * h * h * h * h  ' 2^992
  x = 2.5 : GOSUB Show
  x = 3.5 : GOSUB Show
  x = -2.5 : GOSUB Show
  x = -3.5 : GOSUB Show
  x = 0.5 : GOSUB Show
  x = -0.5 : GOSUB Show
  x = 1.25 : GOSUB Show
  x = -1.75 : GOSUB Show
  x = 0.49999999999999994 : GOSUB Show
  x = -0.0 : GOSUB Show
  x = 7 : GOSUB Show
  x = -7 : GOSUB Show
  x = 4503599627370495.5 : GOSUB Show
  x = 0 - 4503599627370495.5 : GOSUB Show
  x = 2251799813685248.5 : GOSUB Show
  x = 0 - 2251799813685248.5 : GOSUB Show
  x = 9223372036854774784 : GOSUB Show
  x = 0 - 2 * h : GOSUB Show
  x = 2 * h : GOSUB Show
  x = 1000000 * h : GOSUB Show
  x = 0 - 1000000 * h : GOSUB Show
  ' Infinities and a NaN, made by overflow (a division by zero gives 0).
  x = big * h : GOSUB Show
  x = (0 - big) * h : GOSUB Show
  x = big * h - big * h : GOSUB Show
  EXIT FUNCTION
Show:
  PRINT FIX(x); " "; INT(x); " "; ROUND(x); " "; CEIL(x); " "; FLOOR(x); " err"; ERR
  ERRCLEAR
  RETURN
END FUNCTION
