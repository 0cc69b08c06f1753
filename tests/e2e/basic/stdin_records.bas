' An inventory report read from standard input: a count line, then one
' record per line as "name,quantity,price in cents"; totals per record and
' overall, the dearest item, names sorted, and the exit code from the count.
TYPE Item
  name AS STRING
  qty AS LONG
  cents AS QUAD
END TYPE

FUNCTION Money(BYVAL cents AS QUAD) AS STRING
  LOCAL whole AS QUAD, part AS QUAD
  whole = cents / 100
  part = cents MOD 100
  FUNCTION = FORMAT$(whole) + "." + RIGHT$("0" + FORMAT$(part), 2)
END FUNCTION

FUNCTION ReadItem(BYREF it AS Item) AS LONG
  LOCAL t AS STRING
  LINE INPUT t
  t = TRIM$(t)
  IF PARSECOUNT(t, ",") <> 3 THEN
    FUNCTION = 0
    EXIT FUNCTION
  END IF
  it.name = UCASE$(LEFT$(PARSE$(t, ",", 1), 1)) + LCASE$(MID$(PARSE$(t, ",", 1), 2))
  it.qty = VAL(PARSE$(t, ",", 2))
  it.cents = VAL(PARSE$(t, ",", 3))
  FUNCTION = 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, i AS LONG, good AS LONG, line1 AS STRING
  LOCAL it AS Item, total AS QUAD, best AS QUAD, bestName AS STRING
  LINE INPUT line1
  n = VAL(line1)
  DIM names(1 TO n) AS STRING
  FOR i = 1 TO n
    IF ReadItem(it) = 0 THEN
      PRINT "line"; i; ": bad record"
      ITERATE FOR
    END IF
    INCR good
    names(good) = it.name
    PRINT LEFT$(it.name + SPACE$(10), 10); RIGHT$(SPACE$(5) + FORMAT$(it.qty), 5); "  "; Money(it.qty * it.cents)
    total = total + it.qty * it.cents
    IF it.cents > best THEN
      best = it.cents
      bestName = it.name
    END IF
  NEXT
  PRINT STRING$(27, "-")
  PRINT "total "; Money(total); " in"; good; " records"
  PRINT "dearest "; bestName; " at "; Money(best)
  DIM sorted(1 TO good) AS STRING
  FOR i = 1 TO good : sorted(i) = names(i) : NEXT
  ARRAY SORT sorted()
  FOR i = 1 TO good
    PRINT sorted(i);
    IF i < good THEN PRINT ", ";
  NEXT
  PRINT
  FUNCTION = good
END FUNCTION
