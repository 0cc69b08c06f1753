' A text joined with a VARIANT gives the VARIANT's text joined, with the
' VARIANT on either side: texts, whole numbers, booleans, an empty VARIANT,
' a VARIANT made by an operation and a text made by a FUNCTION. & joins a
' number's text; + joins a text only with a text, and a text with a number
' VARIANT raises error 13 (an empty result). Joins chain, store into STRING
' and VARIANT variables, compare and measure like any text, and loop
' without growing.
FUNCTION Prefix(BYVAL n AS LONG) AS STRING
  FUNCTION = "p" & FORMAT$(n)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, w AS VARIANT, e AS VARIANT, n AS VARIANT, b AS VARIANT
  LOCAL s AS STRING, t AS STRING, i AS LONG, total AS LONG
  v = "mid" : w = 40 : n = -7 : b = TRUE
  s = "<" & v
  PRINT "text&v="; s; " len="; LEN(s)
  s = "<" + v
  PRINT "text+v="; s
  s = v & ">"
  PRINT "v&text="; s
  PRINT "both="; "[" & v & "]"; " plus="; "[" + v + "]"
  PRINT "int="; "w=" & w; " neg="; "n=" & n; " bool="; "b=" & b; " "; b & "=b"
  s = "n=" + n : PRINT "text+number=("; s; ") err"; ERR : ERRCLEAR
  PRINT "empty=("; "e" & e; ")"
  PRINT "made="; "sum=" & (w + 2); " twice="; "x" & (v & "!")
  PRINT "func="; Prefix(3) & v; " "; Prefix(12) & w; " "; Prefix(5) + v
  t = "a" & v & "b" & w & "c"
  PRINT "chain="; t; " len="; LEN(t)
  e = "pre-" & v
  PRINT "into variant="; VARIANT$(e); " vt="; VARIANTVT(e)
  PRINT "compare="; ("<" & v) = "<mid"; ("x" & w) = "x40"; ("a" & v) < ("b" & v)
  PRINT "instr="; INSTR("--" & v, "mid"); " ucase="; UCASE$("up:" & v)
  ' Joins in a loop: the same results every time.
  total = 0
  FOR i = 1 TO 20000
    w = i
    s = "#" & w & "/" + v
    total = total + LEN(s)
    IF i = 9999 THEN PRINT "loop sample="; s
  NEXT
  PRINT "loop total="; total
END FUNCTION
