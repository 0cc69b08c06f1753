' An inventory report whose declarations share their lines with the first
' statements after ":": LOCAL of a TYPE, scalars with and without an
' initializer, suffixed names, fixed and dynamic arrays with a REDIM,
' STATIC with an initializer in a SUB, GLOBALs on one line, and two
' declarations in one statement.
TYPE Item
  code AS LONG
  qty AS LONG
  price AS LONG
END TYPE

GLOBAL lines_out AS LONG: GLOBAL shop AS STRING

SUB Out(BYVAL text AS STRING)
  STATIC n AS LONG = 10: INCR n
  lines_out = lines_out + 1
  PRINT n; ". "; text
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL it AS Item: it.code = 7: it.qty = 3: it.price = 250
  LOCAL total AS LONG: total = it.qty * it.price
  LOCAL name$: name$ = "widget"
  LOCAL ratio AS DOUBLE: ratio = total / 8.0
  LOCAL big AS QUAD = 5000000000: big = big + 1
  DIM counts(3) AS LONG: counts(1) = 5: counts(3) = counts(1) * 2
  DIM tags() AS STRING: REDIM tags(2): tags(2) = "last": tags(0) = "first"
  DIM a AS LONG, b AS STRING: a = 12: b = "twelve"
  shop = "corner": Out "shop " + shop
  Out "item " + TRIM$(STR$(it.code)) + " " + name$ + " x" + TRIM$(STR$(it.qty))
  Out "total " + TRIM$(STR$(total)) + " ratio*100 " + TRIM$(STR$(ratio * 100))
  Out "big " + TRIM$(STR$(big))
  Out "counts " + TRIM$(STR$(counts(1))) + " " + TRIM$(STR$(counts(3))) + " " + TRIM$(STR$(counts(2)))
  Out "tags " + tags(0) + " " + tags(2) + " ubound " + TRIM$(STR$(UBOUND(tags)))
  Out "a=" + TRIM$(STR$(a)) + " b=" + b + " len(b)=" + TRIM$(STR$(LEN(b)))
  PRINT "lines="; lines_out
END FUNCTION
