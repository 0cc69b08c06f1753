' A VARIANT is the value it holds. Its truth is its value's (0.5 is true,
' a text's as VAL reads it) in IF, IIF, ISTRUE, NOT and DO WHILE; MAX,
' MIN, CDBL, CSNG and FORMAT$ keep a fraction it holds; a CUR amount it
' holds becomes an integer as the CUR itself does (its whole units) and a
' CUR again exactly; STR$ of a text VARIANT is the number VAL reads.
FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, n AS LONG, q AS QUAD, c AS CUR, c2 AS CUR, d AS DOUBLE, i AS LONG, f AS SINGLE
  DIM truths(6) AS VARIANT
  truths(0) = 0.5 : truths(1) = "0.5" : truths(2) = 0 : truths(3) = "abc" : truths(4) = "  -2 "
  truths(5) = 0.0001 : truths(6) = ""
  FOR i = 0 TO 6
    v = truths(i)
    PRINT "["; v; "]";
    IF v THEN PRINT " if:yes"; ELSE PRINT " if:no";
    PRINT " iif:"; IIF(v, "yes", "no"); " istrue:"; ISTRUE(v); " isfalse:"; ISFALSE(v); " not:"; NOT v;
    n = 0
    DO WHILE v
      INCR n
      EXIT DO
    LOOP
    PRINT " while:"; n
  NEXT
  v = 7.25
  PRINT "max "; MAX(v, 3); " min "; MIN(v, 8); " min of three "; MIN(9, v, 8)
  PRINT "cdbl "; CDBL(v); " csng "; CSNG(v); " format "; FORMAT$(v, "0.00"); " abs "; ABS(v)
  n = v : PRINT "into a long "; n
  v = "7.75" : PRINT "text max "; MAX(v, 3); " cdbl "; CDBL(v); " str$ "; STR$(v)
  c = 12.5 : v = c
  q = v : n = v : d = v : c2 = v
  PRINT "cur 12.5 into quad "; q; " long "; n; " double "; d; " cur "; c2; " vt"; VARIANTVT(v)
  c = -7.9999 : v = c : q = v : PRINT "cur -7.9999 into quad "; q
  c = 922337203685477.5807 : v = c : c2 = v : PRINT "cur largest kept "; c2; " whole "; VARIANT%(v)
  v = 2.5 : c = v : PRINT "double into cur "; c
  v = "1.00005" : c = v : PRINT "text into cur "; c
END FUNCTION
