' String helpers as a user writes them, named like common words (Trim, Left)
' so they hide the builtins; a report built from suffix-typed variables
' without DIM ($ ! # % && and a FUNCTION Total&), "" quotes and FORMAT$ masks.
FUNCTION Trim(BYVAL s AS STRING) AS STRING
  FUNCTION = "<" + LTRIM$(RTRIM$(s)) + ">"
END FUNCTION

FUNCTION Left(BYVAL s AS STRING, BYVAL n AS LONG) AS STRING
  FUNCTION = "L:" + LEFT$(s, n)
END FUNCTION

FUNCTION Reverse$(BYVAL s AS STRING)
  LOCAL i AS LONG, r AS STRING
  FOR i = LEN(s) TO 1 STEP -1
    r = r + MID$(s, i, 1)
  NEXT
  Reverse$ = r
END FUNCTION

SUB Show(BYVAL label AS STRING, BYVAL v AS STRING)
  PRINT label; "="; v
END SUB

FUNCTION Total&(BYVAL a&, BYVAL b&)
  Total& = a& + b&
END FUNCTION

FUNCTION PBMAIN() AS LONG
  Show "trim", Trim("  hi  ")
  Show "left", Left("abcdef", 3)
  Show "rev", Reverse$("stressed")
  heading$ = "Report"
  rows% = 3
  price! = 2.5
  sum# = 0
  FOR i% = 1 TO rows%
    sum# = sum# + price! * i%
  NEXT
  Show heading$, FORMAT$(sum#, "0.00")
  Show "total", FORMAT$(Total&(40, 2), "000")
  Show "quote", "say ""hi"""
  big&& = 1E3
  Show "big", FORMAT$(big&& * 2, "#,##0")
  Show "pad", FORMAT$(7, "000")
  Show "neg", FORMAT$(-1234.567, "#,##0.00")
  Show "pct", FORMAT$(0.256 * 100, "0.0") + "%"
END FUNCTION
