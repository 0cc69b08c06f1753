' A unit converter as a user writes it: a factor table, float math, FORMAT$
' masks with groups, points and literal text, ROUND and MAX of floats, a
' routine named like a common word, suffix-typed variables without DIM,
' \ and MOD of integers, and exponent literals.
%COUNT = 4
$TITLE = "Conversions"

FUNCTION Convert(BYVAL amount AS DOUBLE, BYVAL factor AS DOUBLE) AS DOUBLE
  FUNCTION = amount * factor
END FUNCTION

FUNCTION Label$(BYVAL k AS LONG)
  SELECT CASE k
    CASE 1: Label$ = "km->mi"
    CASE 2: Label$ = "kg->lb"
    CASE 3: Label$ = "l->gal"
    CASE ELSE: Label$ = "c->f"
  END SELECT
END FUNCTION

FUNCTION Count(BYVAL s AS STRING) AS LONG
  ' counts commas, named like a common word
  LOCAL i AS LONG, n AS LONG
  FOR i = 1 TO LEN(s)
    IF MID$(s, i, 1) = "," THEN INCR n
  NEXT
  FUNCTION = n
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL k AS LONG, v AS DOUBLE, f AS DOUBLE, total AS DOUBLE
  PRINT $TITLE
  FOR k = 1 TO %COUNT
    SELECT CASE k
      CASE 1: f = 0.621371
      CASE 2: f = 2.20462
      CASE 3: f = 0.264172
      CASE ELSE: f = 1.8
    END SELECT
    v = Convert(1234.5, f)
    IF k = 4 THEN v = v + 32
    total = total + v
    PRINT Label$(k); " "; FORMAT$(v, "#,##0.00")
  NEXT
  PRINT "total "; FORMAT$(total, "#,##0.000")
  PRINT "round "; FORMAT$(ROUND(total, 1), "0.0")
  PRINT "max "; FORMAT$(MAX(1.25, 3.75, 2.5), "0.00")
  PRINT "count "; Count("a,b,,c")
  amount@ = 19.99
  qty% = 3
  PRINT "cost "; FORMAT$(amount@ * qty%, "$#,##0.00")
  name$ = "widget"
  PRINT "item "; UCASE$(name$); LEN(name$)
  ratio# = 22 / 7
  PRINT "pi~ "; FORMAT$(ratio#, "0.0000")
  PRINT "int "; 17 \ 5; 17 MOD 5
  PRINT "exp "; FORMAT$(1.5E3, "0"); " "; FORMAT$(2.5e-3, "0.0000")
END FUNCTION
