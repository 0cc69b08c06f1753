' Numbers as text: FORMAT$ of doubles (as STR$ writes them), FORMAT$ with a digit mask,
' USING$ and PRINT USING, and VAL (a DOUBLE with the text's fraction and
' exponent, however long the text). Each line prints the folded result of
' constants, then the run-time result of the same values in variables.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS DOUBLE, y AS DOUBLE, i AS LONG, n AS QUAD, m AS STRING, s AS STRING, unset AS STRING

  x = 2.5 : PRINT "format$ " + FORMAT$(2.5) + " " + FORMAT$(x)
  x = 0.1 : PRINT "format$ " + FORMAT$(0.1) + " " + FORMAT$(x)
  x = -2.5 : PRINT "format$ " + FORMAT$(-2.5) + " " + FORMAT$(x)
  x = 123456789.0 : PRINT "format$ " + FORMAT$(123456789.0) + " " + FORMAT$(x)
  x = 0.0001 : PRINT "format$ " + FORMAT$(0.0001) + " " + FORMAT$(x)
  x = 100000.0 : PRINT "format$ " + FORMAT$(100000.0) + " " + FORMAT$(x)
  x = 1000000.0 : PRINT "format$ " + FORMAT$(1000000.0) + " " + FORMAT$(x)
  x = 123456.5 : PRINT "format$ " + FORMAT$(123456.5) + " " + FORMAT$(x)
  x = 1234565.0 : PRINT "format$ " + FORMAT$(1234565.0) + " " + FORMAT$(x)
  x = 9.9999995 : PRINT "format$ " + FORMAT$(9.9999995) + " " + FORMAT$(x)
  x = 0.0 : PRINT "format$ " + FORMAT$(0.0) + " " + FORMAT$(x)
  x = 1.0 / 3.0 : PRINT "format$ " + FORMAT$(x)
  x = 1.0 / 100000.0 : PRINT "format$ " + FORMAT$(x)
  x = 1000000000.0 * 1000000000000.0 : PRINT "format$ " + FORMAT$(x)
  x = 1.0
  FOR i = 1 TO 1074
    x = x / 2
  NEXT
  PRINT "format$ smallest " + FORMAT$(x) + " " + FORMAT$(x * 3)
  x = 1.0
  FOR i = 1 TO 400
    x = x * 10
  NEXT
  y = x - x
  PRINT "format$ special " + FORMAT$(x) + " " + FORMAT$(0 - x) + " " + FORMAT$(y)
  x = 0.0 : x = x * -1.0 : PRINT "format$ negative zero " + FORMAT$(x)

  n = 42 : m = "00000"
  PRINT "format$ mask " + FORMAT$(42, "00000") + " " + FORMAT$(n, "00000") + " " + FORMAT$(n, m) + " " + FORMAT$(42, m)
  m = "#,##0.000"
  PRINT "format$ mask run " + FORMAT$(42, "#,##0.000") + " " + FORMAT$(n, m)
  n = 0 : m = "00"
  PRINT "format$ mask zero " + FORMAT$(0, "00") + " " + FORMAT$(n, m)
  n = -42 : m = "00000"
  PRINT "format$ mask negative " + FORMAT$(-42, "00000") + " " + FORMAT$(n, m)
  n = 123456 : m = "000"
  PRINT "format$ mask short " + FORMAT$(123456, "000") + " " + FORMAT$(n, m)

  n = 42 : m = "#####"
  PRINT "using$ " + USING$("#####", 42) + " " + USING$(m, n)
  n = -1234567 : m = "#,###"
  PRINT "using$ " + USING$("#,###", -1234567) + " " + USING$(m, n)
  n = 7 : m = "$##.##"
  PRINT "using$ " + USING$("$##.##", 7) + " " + USING$(m, n)
  n = 0 : m = "###"
  PRINT "using$ " + USING$("###", 0) + " " + USING$(m, n)
  n = 1234 : m = "abc"
  PRINT "using$ " + USING$("abc", 1234) + " " + USING$(m, n)
  n = 55 : m = "."
  PRINT "using$ " + USING$(".", 55) + " " + USING$(m, n)
  n = 9
  PRINT "using$ no mask " + USING$("", 9) + " " + USING$(unset, n)
  n = 1234 : m = "#,###,###"
  PRINT "using$ " + USING$("#,###,###", 1234) + " " + USING$(m, n)
  n = -9223372036854775807 - 1 : m = "#"
  PRINT "using$ " + USING$(m, n)
  ' A mask of more places than the layout builds raises error 5 and gives
  ' the empty text (PRINT USING an empty line).
  m = STRING$(300, "#") + "." + STRING$(300, "#")
  PRINT "using$ long" + STR$(LEN(USING$(m, n))) + " err" + STR$(ERR)
  ERRCLEAR
  PRINT USING "0.0"; -3
  PRINT USING m; 1

  s = "42" : PRINT "val " + STR$(VAL("42")) + " " + STR$(VAL(s))
  s = " 42 " : PRINT "val " + STR$(VAL(" 42 ")) + " " + STR$(VAL(s))
  s = "-17" : PRINT "val " + STR$(VAL("-17")) + " " + STR$(VAL(s))
  s = "3.7" : PRINT "val " + STR$(VAL("3.7")) + " " + STR$(VAL(s))
  s = "-3.7" : PRINT "val " + STR$(VAL("-3.7")) + " " + STR$(VAL(s))
  s = "12abc" : PRINT "val " + STR$(VAL("12abc")) + " " + STR$(VAL(s))
  s = "1e3" : PRINT "val " + STR$(VAL("1e3")) + " " + STR$(VAL(s))
  s = "1.5E1" : PRINT "val " + STR$(VAL("1.5E1")) + " " + STR$(VAL(s))
  s = "0x10" : PRINT "val " + STR$(VAL("0x10")) + " " + STR$(VAL(s))
  s = "" : PRINT "val " + STR$(VAL("")) + " " + STR$(VAL(s))
  s = "abc" : PRINT "val " + STR$(VAL("abc")) + " " + STR$(VAL(s))
  s = "9223372036854775808" : PRINT "val " + STR$(VAL("9223372036854775808")) + " " + STR$(VAL(s))
  s = "1e19" : PRINT "val " + STR$(VAL("1e19")) + " " + STR$(VAL(s))
  s = "0.99999999999999999999" : PRINT "val " + STR$(VAL("0.99999999999999999999")) + " " + STR$(VAL(s))
  s = "4503599627370497.5" : PRINT "val " + STR$(VAL("4503599627370497.5")) + " " + STR$(VAL(s))
  s = "inf" : PRINT "val " + STR$(VAL("inf")) + " " + STR$(VAL(s))
  s = STRING$(130, "1") + ".5" : PRINT "val long " + STR$(VAL(s))
END FUNCTION
