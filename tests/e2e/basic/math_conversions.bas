' ABS, SGN, the digit texts, IIF, VALI, VALD, the C* conversions, CHOOSE,
' SWITCH and FRAC on variables, each beside the same call on constants.
' Floats print scaled to whole numbers.
FUNCTION PBMAIN() AS LONG
  LOCAL n AS QUAD, d AS DOUBLE, s AS STRING, i AS LONG, t AS STRING

  n = -5 : d = -2.5
  PRINT "ABS "; ABS(n); " "; ABS(-5); " "; ROUND(ABS(d) * 10); " "; ROUND(ABS(-2.5) * 10)
  n = -9223372036854775807 - 1
  PRINT "ABS lowest "; ABS(n)
  n = -7 : d = 0.25
  PRINT "SGN "; SGN(n); " "; SGN(-7); " "; SGN(d); " "; SGN(0.25)
  n = 0 : d = 0
  PRINT "SGN 0 "; SGN(n); " "; SGN(0); " "; SGN(d); " "; SGN(0.0)

  n = 255
  PRINT "HEX$ "; HEX$(n); " "; HEX$(255); " BIN$ "; BIN$(n); " "; BIN$(255)
  PRINT "OCT$ "; OCT$(n); " "; OCT$(255); " DEC$ "; DEC$(n); " "; DEC$(255)
  n = -1
  PRINT "HEX$ -1 "; HEX$(n); " "; HEX$(-1)
  PRINT "DEC$ -1 "; DEC$(n); " "; DEC$(-1)
  n = 0
  PRINT "HEX$ 0 "; HEX$(n); " "; HEX$(0)

  n = 5
  PRINT "IIF "; IIF(n > 3, 10, 20); " "; IIF(n < 3, 10, 20); " "; IIF(5 > 3, 10, 20)

  s = " 42 "
  PRINT "VALI "; VALI(s); " "; VALI(" 42 ")
  s = "-7.9"
  PRINT "VALI "; VALI(s); " "; VALI("-7.9")
  s = "1.5e1"
  PRINT "VALI "; VALI(s); " "; VALI("1.5e1")
  s = "12abc"
  PRINT "VALI "; VALI(s); " "; VALI("12abc")
  s = "&H10"
  PRINT "VALI "; VALI(s); " "; VALI("&H10")
  s = " 2.5 "
  PRINT "VALD "; ROUND(VALD(s) * 10); " "; ROUND(VALD(" 2.5 ") * 10)
  s = "2.5x"
  PRINT "VALD "; ROUND(VALD(s) * 10); " "; ROUND(VALD("2.5x") * 10)
  s = ".125e2"
  PRINT "VALD "; ROUND(VALD(s) * 1000); " "; ROUND(VALD(".125e2") * 1000)
  s = "0.1"
  PRINT "VALD 0.1 "; VALD(s) = 0.1; " "; VALD("0.1") = 0.1

  n = 300
  PRINT "CBYT "; CBYT(n); " "; CBYT(300)
  n = -1
  PRINT "CINT "; CINT(n); " "; CINT(-1); " CWRD "; CWRD(n); " "; CWRD(-1)
  PRINT "CDWD "; CDWD(n); " "; CDWD(-1); " CLNG "; CLNG(n); " "; CLNG(-1)
  PRINT "CQUD "; CQUD(n); " "; CQUD(-1)
  d = 70000.9
  PRINT "CWRD float "; CWRD(d); " "; CWRD(70000.9)
  d = 0.1
  PRINT "CSNG "; ROUND(CSNG(d) * 100000000000); " "; ROUND(CSNG(0.1) * 100000000000)
  PRINT "CSNG equal "; CSNG(d) = CSNG(0.1); " "; CSNG(d) = 0.1
  n = 16777217
  PRINT "CSNG int "; ROUND(CSNG(n)); " "; ROUND(CSNG(16777217))
  PRINT "CDBL "; CDBL(d) = 0.1; " "; ROUND(CDBL(n)); " "; ROUND(CDBL(16777217))

  i = 2
  PRINT "CHOOSE "; CHOOSE(i, 10, 20, 30); " "; CHOOSE(2, 10, 20, 30)
  t = CHOOSE(i, "one", "two", "three")
  PRINT "CHOOSE$ "; t; " "; CHOOSE(2, "one", "two", "three")
  PRINT "CHOOSE float "; ROUND(CHOOSE(i, 1.5, 2.25) * 100)
  i = 4
  PRINT "CHOOSE out "; CHOOSE(i, 10, 20, 30); " "; CHOOSE(4, 10, 20, 30); " ["; CHOOSE(i, "a", "b"); "]"
  i = 0
  PRINT "CHOOSE zero "; CHOOSE(i, 10, 20, 30); " "; CHOOSE(0, 10, 20, 30)

  i = 7
  PRINT "SWITCH "; SWITCH(i = 1, 100, i = 7, 700, 1, 999); " "; SWITCH(0, 100, 1, 700, 1, 999)
  i = 2
  PRINT "SWITCH last "; SWITCH(i = 1, 100, i = 7, 700, 1, 999)
  PRINT "SWITCH none "; SWITCH(i = 1, 100, i = 7, 700); " "; SWITCH(0, 100, 0, 700)
  t = SWITCH(i = 2, "two", i = 3, "three")
  PRINT "SWITCH$ "; t

  d = 2.75
  PRINT "FRAC "; ROUND(FRAC(d) * 100); " "; ROUND(FRAC(2.75) * 100)
  d = -2.75
  PRINT "FRAC "; ROUND(FRAC(d) * 100); " "; ROUND(FRAC(-2.75) * 100)
  n = 3
  PRINT "FRAC int "; ROUND(FRAC(n) * 100); " "; ROUND(FRAC(3) * 100)
END FUNCTION
