' A VARIANT compares by the value it holds, by one rule whichever side of
' the operator it stands on: a NaN is unequal to everything, itself
' included; a text compared with a number (a DOUBLE, a literal, a CUR, a
' VARIANT holding a number) is the number VAL reads from it; TRUE is the
' number 1; an empty VARIANT is 0 against a number and "" against a text.
SUB Show(label AS STRING, BYVAL eq AS LONG, BYVAL ne AS LONG, BYVAL lt AS LONG, BYVAL gt AS LONG)
  PRINT label; " ="; eq; " <>"; ne; " <"; lt; " >"; gt
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, w AS VARIANT, e AS VARIANT, d AS DOUBLE, n AS LONG, c AS CUR, s AS STRING
  d = 0 : v = VAL("nan")
  Show "nan~5", v = 5, v <> 5, v < 5, v > 5
  Show "nan~5.5", v = 5.5, v <> 5.5, v < 5.5, v > 5.5
  Show "nan~self", v = v, v <> v, v < v, v > v
  Show "5~nan", 5 = v, 5 <> v, 5 < v, 5 > v
  v = "2.5" : d = 2.5 : w = 2.5
  Show "'2.5'~double", v = d, v <> d, v < d, v > d
  Show "double~'2.5'", d = v, d <> v, d < v, d > v
  Show "'2.5'~variant", v = w, v <> w, v < w, v > w
  v = "12"
  Show "'12'~2.5", v = 2.5, v <> 2.5, v < 2.5, v > 2.5
  Show "2.5~'12'", 2.5 = v, 2.5 <> v, 2.5 < v, 2.5 > v
  Show "'12'~double", v = d, v <> d, v < d, v > d
  n = 12 : c = 12
  Show "'12'~long", v = n, v <> n, v < n, v > n
  Show "cur~'12'", c = v, c <> v, c < v, c > v
  s = "9"
  Show "'12'~'9'", v = s, v <> s, v < s, v > s
  w = 9
  Show "9~'12' text", w = "12", w <> "12", w < "12", w > "12"
  v = TRUE
  Show "true~1", v = 1, v <> 1, v < 1, v > 1
  Show "true~5", v = 5, v <> 5, v < 5, v > 5
  Show "-1~true", -1 = v, -1 <> v, -1 < v, -1 > v
  Show "true~0.5", v = 0.5, v <> 0.5, v < 0.5, v > 0.5
  c = 2.5 : v = c
  Show "cur~2", v = 2, v <> 2, v < 2, v > 2
  Show "cur~2.5", v = 2.5, v <> 2.5, v < 2.5, v > 2.5
  Show "cur~cur", v = c, v <> c, v < c, v > c
  Show "empty~0", e = 0, e <> 0, e < 0, e > 0
  Show "empty~''", e = "", e <> "", e < "", e > ""
  Show "empty~-1", e = -1, e <> -1, e < -1, e > -1
  DIM a(3) AS DOUBLE
  a(2) = 2.5 : v = "2.5"
  ARRAY SCAN a(), v, n
  PRINT "scan "; n
  DIM m(3) AS CUR
  m(1) = 0.25 : v = "0.25"
  ARRAY SCAN m(), v, n
  PRINT "scan of cur "; n
END FUNCTION
