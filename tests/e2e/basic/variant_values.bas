' VARIANT assignment of each kind and what VARIANTVT, VARIANT%, VARIANT#,
' VARIANT$, ISNULL and ISEMPTY read back. Tags: 0 empty, 5 double,
' 6 currency, 8 string, 11 boolean, 20 integer.
FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, w AS VARIANT, e AS VARIANT
  LOCAL n AS QUAD, d AS DOUBLE, c AS CUR, s AS STRING, t AS STRING

  PRINT "fresh "; VARIANTVT(e); ISEMPTY(e); ISNULL(e); ISMISSING(e); ISNOTNULL(e); VARIANT%(e); " ["; VARIANT$(e); "]"

  n = -42 : v = n
  PRINT "integer "; VARIANTVT(v); " "; VARIANT%(v); " "; ROUND(VARIANT#(v)); " ["; VARIANT$(v); "]"
  PRINT "set "; ISEMPTY(v); ISNULL(v); ISMISSING(v); ISNOTNULL(v)
  v = 7
  PRINT "integer constant "; VARIANTVT(v); " "; VARIANT%(v)

  d = -2.75 : v = d
  PRINT "double "; VARIANTVT(v); " "; VARIANT%(v); " "; ROUND(VARIANT#(v) * 100)
  v = 0.5
  PRINT "double constant "; VARIANTVT(v); " "; ROUND(VARIANT#(v) * 100)

  ' A currency VARIANT holds the amount: as an integer its whole units, as
  ' the CUR itself gives them, as a double the amount.
  c = 1.25 : v = c
  PRINT "currency "; VARIANTVT(v); " "; VARIANT%(v); " "; ROUND(VARIANT#(v) * 100)

  v = TRUE
  PRINT "boolean "; VARIANTVT(v); " "; VARIANT%(v); " "; ROUND(VARIANT#(v))
  v = FALSE
  PRINT "boolean false "; VARIANTVT(v); " "; VARIANT%(v)

  ' A string VARIANT converts to a number as VAL reads its text.
  s = "hello" : v = s
  PRINT "string "; VARIANTVT(v); " "; VARIANT$(v); " "; VARIANT%(v)
  v = " 12.75 "
  PRINT "number text "; VARIANT%(v); " "; ROUND(VARIANT#(v) * 100)
  v = "-9"
  PRINT "integer text "; VARIANT%(v); " "; ROUND(VARIANT#(v))
  t = VARIANT$(v)
  PRINT "copied text "; t

  ' Copies are independent; a VARIANT copied onto itself is unchanged.
  v = "first"
  w = v
  v = "second"
  PRINT "copy "; VARIANT$(w); " "; VARIANT$(v)
  w = w
  PRINT "self copy "; VARIANT$(w); " "; VARIANTVT(w)
  v = w + "!"
  PRINT "joined "; VARIANT$(v); " "; VARIANTVT(v)
  w = n
  PRINT "reassigned "; VARIANTVT(w); " "; VARIANT%(w); " ["; VARIANT$(w); "]"

  ' VARIANTs in integer and float contexts.
  v = 10 : n = v + 0
  w = 2.5
  PRINT "contexts "; n * 2; " "; v * 2 = 20; " "; ROUND(w * 4)
  IF v THEN PRINT "v is true"
  v = 0
  IF v THEN PRINT "wrong" ELSE PRINT "v is false"
  v = "0"
  IF v THEN PRINT "wrong" ELSE PRINT "text 0 is false"

  ' VARIANT arrays: new elements are empty; REDIM PRESERVE keeps copies of
  ' the elements that stay.
  REDIM a(2) AS VARIANT
  a(0) = "zero"
  a(2) = 2
  REDIM PRESERVE a(4)
  PRINT "grown "; VARIANT$(a(0)); " "; VARIANT%(a(2)); " "; ISNULL(a(1)); ISNULL(a(3)); ISEMPTY(a(4))
  a(4) = 2.5
  REDIM PRESERVE a(0)
  PRINT "shrunk "; VARIANT$(a(0)); " "; VARIANTVT(a(0))
  ERASE a
END FUNCTION
