' A SINGLE keeps its kind through ABS, MIN, MAX and arithmetic with
' integers, and into a VARIANT: it is written in at most 7 significant
' digits, as STR$ writes a SINGLE. FORMAT$ without a mask (or with an
' empty one) writes what STR$ writes, for every kind; with a mask, an
' infinity or a NaN is written as STR$ and USING$ write it.
FUNCTION PBMAIN() AS LONG
  LOCAL f AS SINGLE, g AS SINGLE, d AS DOUBLE, c AS CUR, q AS QUAD, v AS VARIANT, s AS STRING
  f = 0.1 : g = -2.7 : d = 0.5
  PRINT "abs ["; ABS(f); "] ["; ABS(g); "]"
  PRINT "min ["; MIN(f, 1); "] max ["; MAX(f, 0); "] of three ["; MAX(2, f, g); "]"
  PRINT "with a double ["; MIN(f, d); "]"
  PRINT "times three ["; f * 3; "]"
  v = f : PRINT "variant ["; v; "] vt"; VARIANTVT(v); " str$ ["; STR$(v); "] variant$ ["; VARIANT$(v); "]"
  v = ABS(g) : PRINT "abs into a variant ["; v; "]"
  v = f * 3 : PRINT "product into a variant ["; v; "]"
  v = MAX(f, 0) : PRINT "max into a variant ["; v; "]"
  d = 123456789 : q = 123456789 : c = 12.5
  PRINT "format$ ["; FORMAT$(q); "] ["; FORMAT$(d); "] ["; FORMAT$(1 / 3); "] ["; FORMAT$(f); "] ["; FORMAT$(c); "]"
  d = 1E20 : PRINT "large ["; FORMAT$(d); "] small ["; FORMAT$(0.00001234); "] str$ ["; STR$(d); "]"
  v = 7.25 : PRINT "of a variant ["; FORMAT$(v); "]"
  v = "2.5" : PRINT "of a text variant ["; FORMAT$(v); "] str$ ["; STR$(v); "]"
  s = "" : PRINT "empty mask ["; FORMAT$(1 / 3, s); "] ["; FORMAT$(f, s); "] ["; FORMAT$(c, s); "] ["; FORMAT$(q, s); "]"
  d = VAL("inf")
  PRINT "masked ["; FORMAT$(d, "0.00"); "] ["; FORMAT$(-d, "#,##0"); "] ["; FORMAT$(d - d, "0.00"); "] ["; FORMAT$(-(d - d), "#"); "]"
  s = "0.0"
  PRINT "run-time mask ["; FORMAT$(d, s); "] ["; FORMAT$(-d, s); "] ["; FORMAT$(d - d, s); "] ["; FORMAT$(2.25, s); "]"
  PRINT "str$ ["; STR$(d); "] ["; STR$(-d); "] ["; STR$(d - d); "] using$ ["; USING$("#.##", -d); "]"
END FUNCTION
