' XTHREAD CREATE and THREAD CREATE hand the routine a value for each of
' its parameters; an OPTIONAL parameter may be left out, and gets 0 or an
' empty text, as a call that leaves it out gives it.
THREAD FUNCTION Two(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG
  FUNCTION = a * 10 + b
END FUNCTION

THREAD FUNCTION Some(BYVAL a AS LONG, OPTIONAL BYVAL b AS LONG, OPTIONAL BYVAL t AS STRING) AS LONG
  FUNCTION = a * 100 + b * 10 + LEN(t)
END FUNCTION

THREAD SUB Nothing()
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL h AS QUAD, r AS LONG
  XTHREAD CREATE Two(4, 2) TO h : THREAD CLOSE h TO r : PRINT "two "; r
  XTHREAD CREATE Some(3) TO h : THREAD CLOSE h TO r : PRINT "one of three "; r
  XTHREAD CREATE Some(3, 5) TO h : THREAD CLOSE h TO r : PRINT "two of three "; r
  XTHREAD CREATE Some(3, 5, "abcd") TO h : THREAD CLOSE h TO r : PRINT "three "; r
  THREAD CREATE Nothing TO h : THREAD CLOSE h TO r : PRINT "none "; r
  PRINT "direct "; Some(3)
END FUNCTION
