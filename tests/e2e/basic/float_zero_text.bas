' A floating zero is written 0, never -0, whatever its sign bit: VAL("-0"),
' a zero negated or multiplied by a negative number, folded and at run
' time, by PRINT, STR$, FORMAT$ (with and without a mask), PRINT USING and
' USING$, a VARIANT's text and PRINT # (read back with LINE INPUT #). A
' value below zero that is not zero keeps its sign.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, s AS SINGLE, e AS EXT, v AS VARIANT, t AS STRING, one AS DOUBLE
  one = 1
  d = VAL("-0") : PRINT "val "; VAL("-0"); " "; d; " "; STR$(VAL("-0")); " "; STR$(d)
  d = 0 : d = -d : PRINT "negated "; -0.0; " "; d; " "; STR$(-0.0); " "; STR$(d)
  d = 0 * -one : PRINT "product "; 0 * -1.0; " "; d
  s = d : e = d : PRINT "single "; s; " ext "; e; " csng "; CSNG(-0.0)
  PRINT "format "; FORMAT$(-0.0); " "; FORMAT$(d); " "; FORMAT$(-0.0, "0.00"); " "; FORMAT$(d, "0.00")
  PRINT "using "; USING$("#.##", -0.0); " "; USING$("#.##", d)
  PRINT USING "##.#"; d
  v = d : PRINT "variant "; VARIANT$(v)
  OPEN "zero.txt" FOR OUTPUT AS #1
  PRINT #1, d; -0.0
  CLOSE #1
  OPEN "zero.txt" FOR INPUT AS #1
  LINE INPUT #1, t
  CLOSE #1
  KILL "zero.txt"
  PRINT "file ["; t; "]"
  d = -1E-300 : PRINT "tiny "; d; " "; -0.5
END FUNCTION
