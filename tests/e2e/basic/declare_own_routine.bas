' A DECLARE of a routine the program defines itself, written before the
' routine, says what the routine's own line says, and every call follows
' the routine: a DOUBLE parameter gets 2.5, a BYREF one the caller's
' variable, a STRING given to an EXPORTed routine (which copies its own) is
' released by the caller. A DECLARE that differs is refused (driver tests).
DECLARE FUNCTION Scale(BYVAL a AS DOUBLE, BYREF n AS LONG) AS DOUBLE
DECLARE FUNCTION Shout(BYVAL s AS STRING) AS STRING
DECLARE SUB Halve(BYREF x AS SINGLE)

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, i AS LONG, s AS STRING, x AS SINGLE
  n = 3
  PRINT "Scale(2.5, n)="; Scale(2.5, n); " n="; n
  FOR i = 1 TO 100000
    s = Shout("loud")
  NEXT
  PRINT "Shout="; s
  x = 5
  Halve x
  PRINT "Halve="; x
END FUNCTION

FUNCTION Scale(BYVAL a AS DOUBLE, BYREF n AS LONG) AS DOUBLE
  n = n + 1
  FUNCTION = a * n
END FUNCTION

FUNCTION Shout(BYVAL s AS STRING) EXPORT AS STRING
  FUNCTION = UCASE$(s) & "!"
END FUNCTION

SUB Halve(BYREF x AS SINGLE)
  x = x / 2
END SUB
