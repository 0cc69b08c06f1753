' Floating values and CUR amounts written as text keep their value, folded
' and at run time alike: PRINT, STR$, PRINT # and WRITE # (read back with
' LINE INPUT #), VARIANT$ and a join with a VARIANT. A DOUBLE is written in
' 15 significant digits and a SINGLE (variable, element, field, FUNCTION
' result, CSNG, and arithmetic of SINGLEs with integers) in 7, as %.15G and
' %.7G do; a CUR amount exactly. Each line prints the folded constant first
' and the same value from a variable after it.
TYPE Sample
  s AS SINGLE
  d AS DOUBLE
  c AS CUR
END TYPE

FUNCTION Third() AS SINGLE
  FUNCTION = 1 / 3.0
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, s AS SINGLE, c AS CUR, v AS VARIANT, t AS STRING, r AS Sample
  DIM a(2) AS SINGLE
  d = 0.1 + 0.2 : PRINT "sum "; 0.1 + 0.2; " "; d
  d = 1 / 3.0 : PRINT "third "; 1 / 3.0; " "; d
  d = 2.9 : PRINT "str$ ["; STR$(2.9); "] ["; STR$(d); "] ["; STR$(-d); "]"
  d = 1E20 : PRINT "big "; 1E20; " "; d
  d = 0.00001234 : PRINT "small "; 0.00001234; " "; d
  d = 123456789012345678 : PRINT "long "; CDBL(123456789012345678); " "; d
  d = 0.0001 : PRINT "fixed "; 0.0001; " "; d
  d = -0.0 : PRINT "zero "; -0.0; " "; d; " "; 0.0
  d = 1E308 : d = d * 10 : PRINT "special "; d; " "; -d; " "; d - d
  s = 1 / 3.0 : d = s : PRINT "single "; CSNG(1 / 3.0); " "; s; " "; s * 2; " "; s + 1; " "; s + d
  a(1) = 0.1 : r.s = 0.1 : r.d = 0.1
  PRINT "single places "; a(1); " "; r.s; " "; r.d; " "; Third(); " "; -r.s
  c = 12.5 : PRINT "cur "; CCUR(12.5); " "; c; " "; STR$(c)
  c = -0.0001 : PRINT "cur small "; CCUR(-0.0001); " "; c
  c = 922337203685477.5807 : PRINT "cur top "; c; " "; -c
  c = 3 : PRINT "cur whole "; CCUR(3); " "; c
  v = 2.75 : PRINT "variant "; VARIANT$(v); " "; v; " ["; STR$(v); "]"
  t = "v=" & v : PRINT t
  v = c : PRINT "variant cur "; VARIANT$(v)
  v = 1E-7 : PRINT "variant small "; VARIANT$(v)
  d = 2.5 : c = 1.25 : s = 0.1
  OPEN "print.txt" FOR OUTPUT AS #1
  PRINT #1, d; ";"; 1E21; ";"; c; ";"; s; ";"; 7
  CLOSE #1
  OPEN "write.txt" FOR OUTPUT AS #1
  WRITE #1, d, "x", c, s
  CLOSE #1
  OPEN "print.txt" FOR INPUT AS #1
  LINE INPUT #1, t : PRINT "print # "; t
  CLOSE #1
  OPEN "write.txt" FOR INPUT AS #1
  LINE INPUT #1, t : PRINT "write # "; t
  CLOSE #1
END FUNCTION
