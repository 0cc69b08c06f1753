' A program's own routines named like statement keywords (ROTATE, TRACE,
' PARSE, INCR, SWAP, BEEP, OPEN, WRITE, SHELL, SETEOF, RESET): every line
' that starts with such a name calls the routine, with or without
' parentheses around its arguments or with CALL, and a FUNCTION of such a
' name is called in expressions too. The statement of that keyword is the
' routine in the whole program, other routines' lines included.
GLOBAL traced AS STRING
GLOBAL beeps AS LONG

' Rotates the elements of a() one place to the left, n times.
SUB Rotate(a() AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, k AS LONG, first AS LONG
  FOR k = 1 TO n
    first = a(LBOUND(a))
    FOR i = LBOUND(a) TO UBOUND(a) - 1
      a(i) = a(i + 1)
    NEXT
    a(UBOUND(a)) = first
  NEXT
END SUB

' Keeps a log of what the program did.
SUB Trace(BYVAL what AS STRING)
  traced = traced & "[" & what & "]"
END SUB

' The sum of the numbers in a comma-separated text.
FUNCTION Parse(BYVAL text AS STRING) AS LONG
  LOCAL i AS LONG, total AS LONG
  FOR i = 1 TO PARSECOUNT(text, ",")
    total = total + VAL(PARSE$(text, ",", i))
  NEXT
  Trace "parse " & text
  FUNCTION = total
END FUNCTION

SUB Incr(BYREF n AS LONG, BYVAL by AS LONG)
  n = n + 10 * by
END SUB

SUB Swap(BYREF a AS STRING, BYREF b AS STRING)
  LOCAL t AS STRING
  t = a & "*"
  a = b & "*"
  b = t
END SUB

SUB Beep
  beeps = beeps + 1
END SUB

FUNCTION Open(BYVAL name AS STRING) AS LONG
  Trace "open " & name
  FUNCTION = LEN(name)
END FUNCTION

SUB Write(BYVAL a AS LONG, BYVAL b AS LONG)
  Trace "write " & FORMAT$(a) & "," & FORMAT$(b)
END SUB

SUB Shell(BYVAL command AS STRING)
  Trace "shell " & command
END SUB

SUB Seteof
  Trace "seteof"
END SUB

FUNCTION Reset() AS LONG
  traced = ""
  FUNCTION = 7
END FUNCTION

SUB Show(a() AS LONG)
  LOCAL i AS LONG, s AS STRING
  FOR i = LBOUND(a) TO UBOUND(a)
    s = s & FORMAT$(a(i)) & " "
  NEXT
  PRINT "a="; RTRIM$(s)
  Beep
END SUB

FUNCTION PBMAIN() AS LONG
  DIM a(4) AS LONG
  LOCAL i AS LONG, n AS LONG, x AS STRING, y AS STRING
  FOR i = 0 TO 4
    a(i) = i + 1
  NEXT
  Rotate a(), 1
  Show a()
  Rotate(a(), 2)
  Show a()
  CALL Rotate(a(), 2)
  Show a()
  Trace "start"
  Trace("again")
  PRINT "parse="; Parse("1,2,3")
  Parse("4,5")
  n = 1
  Incr n, 2
  INCR n, 1
  PRINT "n="; n
  x = "left" : y = "right"
  Swap x, y
  PRINT "x="; x; " y="; y
  Beep
  BEEP
  PRINT "beeps="; beeps
  PRINT "open="; Open("data.txt")
  Open "log.txt"
  Write 1, 2
  WRITE 3, 4
  Shell "dir"
  Seteof
  PRINT "traced="; traced
  PRINT "reset="; Reset()
  Reset
  PRINT "after reset="; LEN(traced)
END FUNCTION
