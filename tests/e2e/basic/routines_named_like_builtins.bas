' A program's own FUNCTIONs and SUBs named like builtins (Tally, Max, Trim,
' Beep, Count) are the ones called, with arguments or named alone, and a
' FUNCTION written as a statement, with or without parentheses or CALL, is
' called and its value dropped (a text result is released).
FUNCTION Tally(BYVAL s AS STRING) AS LONG
  FUNCTION = LEN(s) * 10
END FUNCTION

FUNCTION Max(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG
  FUNCTION = a + b
END FUNCTION

FUNCTION Trim(BYVAL s AS STRING) AS STRING
  FUNCTION = "[" & s & "]"
END FUNCTION

FUNCTION Count() AS LONG
  STATIC calls AS LONG
  INCR calls
  FUNCTION = calls * 100
END FUNCTION

SUB Beep(BYVAL n AS LONG)
  PRINT "my beep"; n
END SUB

FUNCTION Climb(BYVAL feet AS LONG) AS LONG
  PRINT "climb"; feet
  FUNCTION = feet * 2
END FUNCTION

FUNCTION Shout(BYVAL s AS STRING) AS STRING
  PRINT "shout "; s
  FUNCTION = UCASE$(s)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL x AS LONG
  PRINT "tally="; Tally("abc"); " max="; Max(3, 4); " trim="; Trim("x")
  PRINT "count="; Count(); " bare="; Count; " sum="; Count + Max(1, 1)
  x = Count
  PRINT "x="; x
  CALL Beep(2)
  Beep 3
  Climb(1000)
  Climb 1001
  CALL Climb(1002)
  Shout "quiet"
  Shout("calm")
  PRINT "builtins stay: "; UCASE$("ok"); " "; MIN(7, 2)
END FUNCTION
