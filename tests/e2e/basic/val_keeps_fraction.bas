' VAL reads the number a text holds with its fraction and exponent, as a
' DOUBLE: folded and at run time, in an expression and through a function
' (prices below 1 read from CSV lines count in the totals); a text that
' reads as no number is 0; VALI reads an exact integer, cut toward zero;
' PARSE into a DOUBLE keeps the fraction, into a LONG cuts it.
FUNCTION Price(BYVAL line AS STRING) AS DOUBLE
  FUNCTION = VAL(PARSE$(line, ",", 2))
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, total AS DOUBLE, i AS LONG, d AS DOUBLE, n AS LONG
  DIM lines(3) AS STRING
  PRINT "VAL(2.75)="; VAL("2.75"); " VAL(-3.5)*2="; VAL("-3.5") * 2; " VAL(1E3)="; VAL("1E3")
  PRINT "VAL(12abc)="; VAL("12abc"); " VAL()="; VAL(""); " VAL( 0.5 )="; VAL(" 0.5 ")
  s = "0.45" : PRINT "VAL(s)="; VAL(s); " *100="; VAL(s) * 100
  s = "-1.25e-2" : PRINT "VAL(-1.25e-2)="; VAL(s)
  s = "12.75" : PRINT "VALI(12.75)="; VALI(s); " "; VALI("12.75")
  lines(0) = "pen,0.45" : lines(1) = "pad,2.50" : lines(2) = "clip,0.05" : lines(3) = "ink,12"
  FOR i = 0 TO 3
    total = total + Price(lines(i))
  NEXT
  PRINT "total="; total
  s = "3.75,8.9"
  PARSE s, ",", d, n
  PRINT "PARSE d="; d; " n="; n
END FUNCTION
