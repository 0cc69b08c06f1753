' VARIANT arithmetic and comparison. Arithmetic gives a double VARIANT;
' division by zero raises error 11 (without a handler the quotient is 0, a
' double VARIANT). Two VARIANTs of one kind compare by that kind,
' of different kinds by their numbers; a string VARIANT compared with a
' number is the number VAL reads from it, whichever side holds the number,
' and an empty VARIANT is 0 against a number.
FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, w AS VARIANT, r AS VARIANT, z AS VARIANT
  LOCAL n AS QUAD, d AS DOUBLE, s AS STRING, c AS CUR

  v = 2 : w = 3
  r = v + w : PRINT "add "; VARIANTVT(r); " "; ROUND(VARIANT#(r))
  r = v - w : PRINT "sub "; ROUND(VARIANT#(r))
  r = v * w : PRINT "mul "; ROUND(VARIANT#(r))
  r = v / w : PRINT "div "; ROUND(VARIANT#(r) * 1000)
  ERRCLEAR : r = v / z : PRINT "div empty "; VARIANTVT(r); " "; ROUND(VARIANT#(r)); " err"; ERR

  n = 4
  r = v + n : PRINT "add i64 "; ROUND(VARIANT#(r)); " "; ROUND(VARIANT#(n + v))
  r = v - n : PRINT "sub i64 "; ROUND(VARIANT#(r))
  r = v * n : PRINT "mul i64 "; ROUND(VARIANT#(r)); " "; ROUND(VARIANT#(n * v))
  r = v / n : PRINT "div i64 "; ROUND(VARIANT#(r) * 100)
  n = 0
  ERRCLEAR : r = v / n : PRINT "div i64 0 "; ROUND(VARIANT#(r)); " err"; ERR

  d = 0.5
  r = v + d : PRINT "add double "; ROUND(VARIANT#(r) * 10); " "; ROUND(VARIANT#(d + v) * 10)
  r = v - d : PRINT "sub double "; ROUND(VARIANT#(r) * 10)
  r = v * d : PRINT "mul double "; ROUND(VARIANT#(r) * 10); " "; ROUND(VARIANT#(d * v) * 10)
  r = v / d : PRINT "div double "; ROUND(VARIANT#(r) * 10)
  d = 0
  ERRCLEAR : r = v / d : PRINT "div double 0 "; ROUND(VARIANT#(r)); " err"; ERR : ERRCLEAR

  ' Currency takes part as its amount.
  c = 1.5 : w = c
  r = v + w : PRINT "add currency "; ROUND(VARIANT#(r) * 10)

  ' Strings: + and & append a text to a string VARIANT; + of a number
  ' VARIANT and a text raises error 13 and gives an empty VARIANT, & joins
  ' the number's text.
  v = "ab" : s = "cd"
  r = v + s : PRINT "append "; VARIANT$(r); " "; VARIANTVT(r)
  r = v & "ef" : PRINT "append "; VARIANT$(r)
  w = 5
  r = w + "x" : PRINT "add text to number ["; VARIANT$(r); "] "; VARIANTVT(r); " err"; ERR : ERRCLEAR
  r = w & "x" : PRINT "join to number ["; VARIANT$(r); "]"
  v = "1.5" : w = 2
  r = v * w : PRINT "text times number "; ROUND(VARIANT#(r) * 10)

  ' Comparisons of two VARIANTs.
  v = 2 : w = 2.5
  PRINT "int < double "; v < w; v = w; v > w
  v = "apple" : w = "banana"
  PRINT "strings "; v < w; v = w; v >= w
  v = 7 : w = 7
  PRINT "ints "; v = w; v <> w; v <= w
  v = TRUE : w = FALSE
  PRINT "booleans "; v > w; v = w

  ' A VARIANT against an integer, a double and a string, on either side.
  v = 10
  n = 10 : d = 9.5
  PRINT "v ? int "; v = n; v > 3; 3 < v; 12 > v; v <> 10
  PRINT "v ? double "; v > d; d < v; v = 10.0; v < 10.5
  v = "-12"
  PRINT "text ? int "; v = -12; v = 12
  v = "012"
  PRINT "text 012 = 12 "; v = 12
  v = "0.500000000000"
  PRINT "text ? double "; v = 0.5
  v = "3"
  PRINT "text 3 = 3.0 "; v = 3.0
  v = "abc"
  PRINT "text ? text "; v = "abc"; v < "abd"; "abd" > v; v = s
  v = 5
  PRINT "number ? text "; v = ""
  PRINT "empty ? int "; z = 0; z < 0
END FUNCTION
