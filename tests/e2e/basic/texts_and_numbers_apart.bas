' A text and a number are never read as one another in a statement: texts
' compare with texts (CASE labels too), and a number written in a text is
' read with VAL where a count, a bound, a subscript, a choice or an amount
' is wanted; each of those forms gives its number's result, not a text's
' truth 1.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, x AS LONG, i AS LONG, total AS LONG, d AS DOUBLE
  DIM a(5) AS LONG
  s = "9"
  x = 1
  IF s = "9" THEN PRINT "text equals text"
  IF x = VAL(s) THEN PRINT "wrong" ELSE PRINT "1 is not 9"
  SELECT CASE s
    CASE "1"
      PRINT "case one"
    CASE "9"
      PRINT "case nine"
  END SELECT
  SELECT CASE x
    CASE VAL("1")
      PRINT "case 1 by VAL"
  END SELECT
  INCR x, VAL("7")
  PRINT "incr"; x
  FOR i = 1 TO VAL("3")
    total = total + i
  NEXT
  PRINT "for total"; total
  a(VAL("3")) = 33
  PRINT "element 3:"; a(3); " element 1:"; a(1)
  ON VAL("2") GOTO First, Second
First:
  PRINT "first"
  GOTO Done
Second:
  PRINT "second"
Done:
  d = VAL("2.5")
  IF d THEN PRINT "2.5 is true"
  IF VAL("0") THEN PRINT "wrong" ELSE PRINT "0 is false"
END FUNCTION
