' Console output forms: ',' writes eight blanks and ';' nothing, a trailing
' separator keeps the line open, TAB(n) writes n blanks where it stands,
' STDOUT writes no line end, WRITE and XPRINT write what PRINT writes (LPRINT
' too), XPRINT's printer words write nothing, and every value that is not a
' text is written as a number: floats with their fraction (15 significant
' digits, a SINGLE 7), a comparison as 0 or 1, a CURRENCY as its exact amount.
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, d AS DOUBLE, s AS SINGLE, c AS CURRENCY, q AS QUAD, t AS STRING
  n = 7
  PRINT "a", "b"; "c"
  PRINT , n
  PRINT n,, n
  PRINT n;
  PRINT n,
  PRINT "|"
  PRINT
  PRINT "x;y", "p,q"; "(a, b)"
  PRINT TAB(3); "x"; TAB(n - 5); "y"
  PRINT "["; TAB(0); "]"
  STDOUT "no end"
  STDOUT
  STDOUT ";"; n
  PRINT
  WRITE "w", n
  XPRINT "xp"; n
  XPRINT PRINT "xp print"
  XPRINT ATTACH DEFAULT
  XPRINT CLOSE
  LPRINT "lp"; n
  LPRINT CLOSE
  d = 3.7 : s = -2.9 : c = 1.25 : q = -9223372036854775807 - 1
  PRINT d; s; c; q
  PRINT 3.7; -3.7; 7 / 2; 7 / 2.0 * 10
  PRINT n > 3; n < 3; n = 7
  t = "text"
  PRINT t; LEN(t); UCASE$(t)
  PRINT USING "###"; n
  PRINT USING "$#,###.##"; 12345
  PRINT USING "#"; -42
END FUNCTION
