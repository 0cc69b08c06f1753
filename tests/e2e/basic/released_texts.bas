' Texts made for one use -- FUNCTION results, joins and the VARIANTs that
' VARIANT operations make -- are printed, written to a file, stored, measured
' and passed as arguments many times over; each is released once used, and
' every value read afterwards is still whole.
FUNCTION Tag(BYVAL n AS LONG) AS STRING
  FUNCTION = "t" & LTRIM$(STR$(n))
END FUNCTION

FUNCTION Measure(BYVAL t AS STRING) AS LONG
  FUNCTION = LEN(t)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG, s AS STRING, w AS VARIANT, back AS STRING
  w = "ab"
  OPEN "released_texts.tmp" FOR OUTPUT AS #1
  FOR i = 1 TO 20000
    s = w & Tag(i)
    total = total + Measure(w & "x") + LEN(w & "yz") + LEN(s)
    IF i MOD 5000 = 0 THEN PRINT Tag(i); " "; w & "!"; " "; UCASE$(w & s)
    IF i <= 3 THEN PRINT #1, Tag(i); w & "-";
  NEXT
  CLOSE #1
  PRINT "total="; total
  OPEN "released_texts.tmp" FOR INPUT AS #1
  LINE INPUT #1, back
  CLOSE #1
  KILL "released_texts.tmp"
  PRINT "file="; back
  PRINT "w="; w; " s="; s
END FUNCTION
