' Dates are serial day numbers (1 January 2000 is 36526), times fractions
' of a day. The clock readers print properties that hold at any time.
FUNCTION PBMAIN() AS LONG
  LOCAL y AS LONG, m AS LONG, dd AS LONG, d AS QUAD, e AS QUAD, t AS DOUBLE
  LOCAL s AS STRING, iv AS STRING, n AS QUAD

  y = 2000 : m = 1 : dd = 1
  d = DATESERIAL(y, m, dd)
  PRINT "DATESERIAL "; d; " "; DATESERIAL(2000, 1, 1); " "; DATESERIAL(1899, 12, 30); " "; DATESERIAL(1900, 1, 1)
  m = 14 : dd = 0
  PRINT "rolled "; DATESERIAL(y, m, dd) - DATESERIAL(2001, 1, 31); " "; DATESERIAL(2000, 3, 0) - DATESERIAL(2000, 2, 29)

  d = DATESERIAL(2024, 2, 29)
  iv = "yyyy" : PRINT "DATEPART yyyy "; DATEPART(iv, d); " "; DATEPART("yyyy", d)
  PRINT "DATEPART q m d "; DATEPART("q", d); " "; DATEPART("m", d); " "; DATEPART("d", d)
  PRINT "DATEPART y "; DATEPART("y", d); " w "; DATEPART("w", d); " ww "; DATEPART("ww", d)
  PRINT "DATEPART W "; DATEPART("W", DATESERIAL(2000, 1, 2)); " h "; DATEPART("h", d)

  d = DATESERIAL(2000, 1, 31)
  n = 1
  PRINT "DATEADD m "; DATEADD("m", n, d) - DATESERIAL(2000, 2, 29)
  PRINT "DATEADD yyyy "; DATEADD("yyyy", n, DATESERIAL(2000, 2, 29)) - DATESERIAL(2001, 2, 28)
  PRINT "DATEADD q "; DATEADD("q", -1, d) - DATESERIAL(1999, 10, 31)
  PRINT "DATEADD d w ww "; DATEADD("d", 10, d) - d; " "; DATEADD("w", 3, d) - d; " "; DATEADD("ww", 2, d) - d
  PRINT "DATEADD h n s "; DATEADD("h", 49, d) - d; " "; DATEADD("n", -1, d) - d; " "; DATEADD("s", 86400, d) - d

  d = DATESERIAL(2000, 1, 1) : e = DATESERIAL(2001, 3, 15)
  PRINT "DATEDIFF d "; DATEDIFF("d", d, e); " m "; DATEDIFF("m", d, e); " yyyy "; DATEDIFF("yyyy", d, e)
  PRINT "DATEDIFF q "; DATEDIFF("q", d, e); " w "; DATEDIFF("w", d, e); " ww "; DATEDIFF("ww", d, e)
  PRINT "DATEDIFF h "; DATEDIFF("h", d, d + 2); " n "; DATEDIFF("n", d, d + 1); " s "; DATEDIFF("s", e, e - 1)

  s = "02-29-2024"
  PRINT "DATEVALUE "; DATEVALUE(s) = DATESERIAL(2024, 2, 29); " "; DATEVALUE("2024-02-29") = DATESERIAL(2024, 2, 29)
  PRINT "DATEVALUE with time "; DATEVALUE("12/31/1999 23:59:59") = DATESERIAL(1999, 12, 31)

  y = 12 : m = 30 : dd = 0
  t = TIMESERIAL(y, m, dd)
  PRINT "TIMESERIAL "; ROUND(t * 86400); " "; ROUND(TIMESERIAL(12, 30, 0) * 86400); " "; TIMESERIAL(12, 0, 0) = 0.5
  s = "18:30:15"
  PRINT "TIMEVALUE "; ROUND(TIMEVALUE(s) * 86400); " "; ROUND(TIMEVALUE("6:30:15 PM") * 86400)
  PRINT "TIMEVALUE 12 AM "; ROUND(TIMEVALUE("12:00 AM") * 86400); " after a date "; ROUND(TIMEVALUE("01-02-2003 00:01:00") * 86400)
  PRINT "date and time "; ROUND((DATESERIAL(2000, 1, 1) + TIMESERIAL(6, 0, 0)) * 100)

  n = 0
  PRINT "DAYNAME$ "; DAYNAME$(n); " "; DAYNAME$(0); " "; DAYNAME$(DATEPART("w", DATESERIAL(2024, 2, 29)) - 1)
  n = 7
  PRINT "DAYNAME$ out ["; DAYNAME$(n); "] ["; DAYNAME$(7); "]"
  n = 12
  PRINT "MONTHNAME$ "; MONTHNAME$(n); " "; MONTHNAME$(12); " "; MONTHNAME$(DATEPART("m", DATESERIAL(2024, 2, 29)))
  n = 0
  PRINT "MONTHNAME$ out ["; MONTHNAME$(n); "] ["; MONTHNAME$(13); "]"

  n = TIMER
  PRINT "TIMER "; n >= 0; n < 86400
  s = NOW
  PRINT "NOW "; LEN(s); " "; MID$(s, 3, 1); MID$(s, 6, 1); MID$(s, 11, 1); MID$(s, 14, 1); MID$(s, 17, 1)
  d = DATEVALUE(s)
  PRINT "NOW date "; d > DATESERIAL(2020, 1, 1); " "; DATEPART("m", d) = VAL(LEFT$(s, 2)); " "; DATEPART("yyyy", d) = VAL(MID$(s, 7, 4))
  t = TIMEVALUE(s)
  PRINT "NOW time "; t >= 0; t < 1
END FUNCTION
