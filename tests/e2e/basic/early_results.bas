' FUNCTION results set before an EXIT FUNCTION inside a loop or an IF block
' reach the caller in their own kind (a text, a DOUBLE), and the ordinary
' end returns the last value set; the loop end is a FUNCTION call.
FUNCTION FirstLong(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, w AS STRING
  FOR i = 1 TO PARSECOUNT(s, ",")
    w = PARSE$(s, ",", i)
    IF LEN(w) > 3 THEN
      FUNCTION = w
      EXIT FUNCTION
    END IF
  NEXT
  FUNCTION = "-"
END FUNCTION
FUNCTION Twice(BYVAL d AS DOUBLE) AS DOUBLE
  IF d < 0 THEN
    FUNCTION = 0
    EXIT FUNCTION
  END IF
  FUNCTION = d * 2
END FUNCTION
FUNCTION PBMAIN() AS LONG
  PRINT FirstLong("a,bb,cccc,ddddd"); " "; FirstLong("x,y"); " "; FirstLong("")
  PRINT Twice(1.25) * 10; Twice(-3); Twice(4)
  FUNCTION = LEN(FirstLong("ab,abcdef"))
END FUNCTION
