' Extended math and float classification on variables and on constants.
' Results print times 10^9, rounded.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS DOUBLE, y AS DOUBLE, s AS STRING
  LOCAL big AS DOUBLE, nan AS DOUBLE, tiny AS DOUBLE

  x = 1
  PRINT "SINH "; ROUND(SINH(x) * 1000000000); " "; ROUND(SINH(1) * 1000000000)
  PRINT "COSH "; ROUND(COSH(x) * 1000000000); " "; ROUND(COSH(1) * 1000000000)
  x = 0.5
  PRINT "TANH "; ROUND(TANH(x) * 1000000000); " "; ROUND(TANH(0.5) * 1000000000)
  x = -30
  PRINT "SINH -30 "; ROUND(SINH(x) / 1000000); " TANH -30 "; ROUND(TANH(x) * 1000000000)

  x = 1000
  PRINT "LOG10 "; LOG10(x) = 3; " "; LOG10(1000) = 3
  x = 2
  PRINT "LOG10 2 "; ROUND(LOG10(x) * 1000000000); " "; ROUND(LOG10(2) * 1000000000)
  x = 8
  PRINT "LOG2 "; LOG2(x) = 3; " "; LOG2(8) = 3
  x = 10
  PRINT "LOG2 10 "; ROUND(LOG2(x) * 1000000000); " "; ROUND(LOG2(10) * 1000000000)

  x = 10
  PRINT "EXP2 "; EXP2(x) = 1024; " "; EXP2(10) = 1024
  x = 0.5
  PRINT "EXP2 0.5 "; ROUND(EXP2(x) * 1000000000); " "; ROUND(EXP2(0.5) * 1000000000)
  x = 3
  PRINT "EXP10 "; EXP10(x) = 1000; " "; EXP10(3) = 1000
  x = -2
  PRINT "EXP10 -2 "; EXP10(x) = 0.01; " "; EXP10(-2) = 0.01
  x = 0.5
  PRINT "EXP10 0.5 "; ROUND(EXP10(x) * 1000000000); " "; ROUND(EXP10(0.5) * 1000000000)

  x = 3 : y = 4
  PRINT "HYPOT "; HYPOT(x, y) = 5; " "; HYPOT(3, 4) = 5
  x = -5
  PRINT "HYPOT one "; HYPOT(x) = 5; " "; HYPOT(-5) = 5

  x = 1 : y = 1
  PRINT "ATN2 "; ROUND(ATN2(x, y) * 1000000000); " "; ROUND(ATN2(1, 1) * 1000000000)
  y = -1
  PRINT "ATN2 "; ROUND(ATN2(x, y) * 1000000000); " "; ROUND(ATN2(1, -1) * 1000000000)
  x = -1 : y = 0
  PRINT "ATN2 "; ROUND(ATN2(x, y) * 1000000000); " "; ROUND(ATN2(-1, 0) * 1000000000)
  x = 0 : y = -1
  PRINT "ATN2 "; ROUND(ATN2(x, y) * 1000000000); " "; ROUND(ATN2(0, -1) * 1000000000)
  x = 1
  PRINT "ATN2 one "; ROUND(ATN2(x) * 1000000000); " "; ROUND(ATN2(1) * 1000000000)

  s = "1e400" : big = VALD(s)
  nan = big - big
  s = "1e-310" : tiny = VALD(s)
  x = 1.5 : y = 0
  PRINT "ISNAN "; ISNAN(x); ISNAN(big); ISNAN(nan); " "; ISNAN(1.5)
  PRINT "ISFINITE "; ISFINITE(x); ISFINITE(big); ISFINITE(nan); ISFINITE(tiny); " "; ISFINITE(1.5)
  PRINT "ISINFINITE "; ISINFINITE(x); ISINFINITE(big); ISINFINITE(0 - big); ISINFINITE(nan); " "; ISINFINITE(1.5)
  PRINT "ISNORMAL "; ISNORMAL(x); ISNORMAL(y); ISNORMAL(tiny); ISNORMAL(big); " "; ISNORMAL(1.5)
  PRINT "ISSUBNORMAL "; ISSUBNORMAL(x); ISSUBNORMAL(y); ISSUBNORMAL(tiny); " "; ISSUBNORMAL(0)
  PRINT "ISZERO "; ISZERO(x); ISZERO(y); ISZERO(0 - y); ISZERO(tiny); " "; ISZERO(0)
  PRINT "LOG2 inf "; ISINFINITE(LOG2(big)); " LOG10 inf "; ISINFINITE(LOG10(big)); " LOG2 nan "; ISNAN(LOG2(nan))
END FUNCTION
