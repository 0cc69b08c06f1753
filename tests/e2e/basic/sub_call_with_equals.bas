' A line that starts with the name of one of the program's SUBs (or
' FUNCTIONs, whose value is dropped) is a call of it, also when an argument
' holds `=`: `Check "equal", a = b` passes the comparison's truth. A SUB
' named like a statement word (Say) is called too. `Name = value` assigns
' (inside a FUNCTION, its result).
SUB Check(BYVAL label AS STRING, BYVAL ok AS LONG)
  PRINT label; "="; ok
END SUB

SUB Say(BYVAL label AS STRING, BYVAL ok AS LONG, OPTIONAL BYVAL extra AS LONG)
  PRINT "say "; label; "="; ok; " extra="; extra
END SUB

FUNCTION Same(BYVAL x AS LONG, BYVAL y AS LONG) AS LONG
  PRINT "same("; x; ","; y; ")"
  Same = (x = y)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, r AS LONG, s AS STRING
  a = 1 : b = 1 : s = "x"
  Check "equal", a = b
  Check "differ", a = b + 1
  Check "text", s = "x"
  Check "compare", a <= b
  Say "equal", a = b
  Say "both", a = b, b = 2
  Same a, b = 1
  r = Same(3, 3)
  PRINT "result="; r
END FUNCTION
