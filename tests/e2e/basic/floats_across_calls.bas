' Floating values across calls: DOUBLE and SINGLE parameters and FUNCTION
' results keep their fractions (PRINT writes a float truncated, so the
' checks print scaled values); INCR, DECR and SWAP work in the variables'
' own kinds; INT rounds down, FIX toward zero, CEIL up, ROUND to even.
GLOBAL gd AS DOUBLE

FUNCTION Twice(BYVAL x AS DOUBLE) AS DOUBLE
  FUNCTION = x * 2
END FUNCTION

FUNCTION Half(BYVAL x AS DOUBLE) AS DOUBLE
  Half = x / 2
END FUNCTION

FUNCTION Pick(BYVAL n AS LONG) AS DOUBLE
  IF n = 1 THEN FUNCTION = 0.25 : EXIT FUNCTION
  FUNCTION = 0.75
END FUNCTION

FUNCTION Quarter(BYVAL x AS DOUBLE) AS DOUBLE
  RETURN x / 4
END FUNCTION

FUNCTION Sum3(BYVAL a AS SINGLE, BYVAL b AS DOUBLE, BYVAL c AS LONG) AS SINGLE
  FUNCTION = a + b + c
END FUNCTION

FUNCTION Mix(BYVAL a AS LONG, BYVAL b AS DOUBLE, BYVAL c AS LONG, BYVAL d AS DOUBLE, BYVAL e AS EXT, _
             BYVAL f AS LONG) AS DOUBLE
  FUNCTION = a + b * 10 + c * 100 + d * 1000 + e * 10000 + f * 100000
END FUNCTION

SUB AddQuarter(BYREF d AS DOUBLE)
  d = d + 0.25
END SUB

SUB SetLong(BYREF n AS LONG)
  n = 7
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, e AS DOUBLE, k AS LONG, n AS LONG, sg AS SINGLE, x AS EXT
  LOCAL s AS STRING, t AS STRING, z AS STRINGZ * 10

  PRINT "twice "; Twice(2.5); " "; Twice(1.25) * 100
  PRINT "half "; Half(5) * 10
  PRINT "pick "; Pick(1) * 100; " "; Pick(2) * 100
  PRINT "quarter "; Quarter(3) * 100
  PRINT "sum3 "; Sum3(0.5, 0.25, 2) * 100
  PRINT "mix "; Mix(1, 0.5, 2, 0.25, 0.125, 3)
  k = Twice(3.5)
  PRINT "into long "; k
  d = Half(Twice(Half(3)))
  PRINT "nested "; d * 10

  d = 1
  AddQuarter d
  PRINT "byref "; d * 100
  AddQuarter d * 2
  PRINT "expression byref "; d * 100
  gd = 1
  AddQuarter gd
  AddQuarter gd
  PRINT "global byref "; gd * 100
  d = 1.5
  SetLong d
  PRINT "other kind byref "; d * 10

  d = 1.5
  INCR d
  PRINT "incr "; d * 100
  INCR d, 0.25
  PRINT "incr by "; d * 100
  DECR d, 1.5
  PRINT "decr by "; d * 100
  DECR d
  PRINT "decr "; d * 100
  sg = 0.5
  INCR sg
  x = 2.25
  DECR x
  PRINT "single ext "; sg * 10; " "; x * 100
  n = 1
  INCR n, 2.9
  PRINT "long by float "; n

  d = 0.5 : e = 0.75
  SWAP d, e
  PRINT "swap doubles "; d * 100; " "; e * 100
  s = "one" : t = "two"
  SWAP s, t
  s = s + "!"
  PRINT "swap strings "; s; " "; t
  n = 3 : d = 2.5
  SWAP n, d
  PRINT "swap long double "; n; " "; d * 10
  s = "hello" : z = "abc"
  SWAP s, z
  PRINT "swap string stringz "; s; " "; z

  PRINT "INT "; INT(-1.5); " "; INT(1.5); " "; INT(-0.5); " "; INT(2)
  PRINT "FIX "; FIX(-1.7); " "; FIX(1.7)
  PRINT "CEIL "; CEIL(1.2); " "; CEIL(-1.2)
  PRINT "FLOOR "; FLOOR(-0.5); " "; FLOOR(0.5)
  PRINT "ROUND "; ROUND(2.5); " "; ROUND(3.5); " "; ROUND(-2.5); " "; ROUND(2.6)
  d = -1.5
  PRINT "of a variable "; INT(d); " "; FIX(d); " "; CEIL(d); " "; ROUND(d)
END FUNCTION
