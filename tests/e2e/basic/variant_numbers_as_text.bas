' A VARIANT holding a number gives the number's text wherever a text is
' taken, as STR$ writes it (a double in 15 significant digits, a currency
' amount exactly): PRINT, a STRING store, VARIANT$, LEN, a join, a text
' parameter, a comparison with a text. Numeric reads still give the number. An empty
' VARIANT is the empty text.
SUB Show(BYVAL t AS STRING)
  PRINT "param=["; t; "]"
END SUB

SUB Kind(lbl AS STRING, v AS VARIANT)
  LOCAL s AS STRING
  s = v
  PRINT lbl; " vt="; VARIANTVT(v); " print=["; v; "] s=["; s; "] variant$=["; VARIANT$(v); "] len="; LEN(v)
  PRINT lbl; " i="; VARIANT%(v); " d*100="; ROUND(VARIANT#(v) * 100); " join=["; v & "|"; "] str$=["; STR$(VARIANT#(v)); "]"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, w AS VARIANT, e AS VARIANT
  LOCAL q AS QUAD, d AS DOUBLE, c AS CUR, s AS STRING

  q = -42 : v = q : Kind "integer", v
  d = 2.75 : v = d : Kind "double", v
  d = -2.75 : v = d : Kind "negative double", v
  c = 1234.5678 : v = c : Kind "currency", v
  c = -0.5 : v = c : Kind "small currency", v
  v = TRUE : Kind "boolean", v
  v = "12.5" : Kind "text", v
  Kind "empty", e

  ' The text follows the value: a new value gives a new text.
  v = 7 : s = v : v = 123456 : PRINT "changed=["; s; "] ["; VARIANT$(v); "]"
  ' A copy of a number VARIANT is a number with the same text.
  w = v : v = 1 : PRINT "copy=["; VARIANT$(w); "] vt="; VARIANTVT(w); " source=["; VARIANT$(v); "]"
  ' The text of a VARIANT stored back into the same VARIANT.
  v = 99 : v = VARIANT$(v) : PRINT "own text=["; VARIANT$(v); "] vt="; VARIANTVT(v)
  Show VARIANT$(w)
  v = 5
  PRINT "compare "; (v = "5"); (v = ""); (v < "6"); (v = 5)
  PRINT "in text "; INSTR("a5b", v); " "; UCASE$(v & "x"); " "; LEFT$(v, 1)
  v = 1 : v = v + 0.75 : PRINT "sum=["; VARIANT$(v); "] vt="; VARIANTVT(v); " x100="; ROUND(VARIANT#(v) * 100)
END FUNCTION
