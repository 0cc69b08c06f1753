' THREAD CREATE hands the value it is given to the routine's parameter as
' the parameter's kind: a DOUBLE, SINGLE, EXT, CUR, QUAD, BYTE (cut to its
' width) and a STRING made from an expression (the routine owns its copy);
' XTHREAD CREATE hands six values of mixed kinds, in registers and on the
' stack. The whole part of the routine's result is the thread's exit code
' (THREAD CLOSE ... TO). A routine run on a thread need not be declared
' THREAD. Each thread is waited for before the next starts.
GLOBAL seen AS STRING

THREAD FUNCTION OnDouble(BYVAL x AS DOUBLE) AS LONG
  seen = seen & " DOUBLE=" & STR$(x)
  FUNCTION = x * 10
END FUNCTION

THREAD FUNCTION OnSingle(BYVAL x AS SINGLE) AS SINGLE
  seen = seen & " SINGLE=" & STR$(x)
  FUNCTION = x * 4
END FUNCTION

THREAD FUNCTION OnExt(BYVAL x AS EXT) AS LONG
  seen = seen & " EXT=" & STR$(x)
  FUNCTION = x * 100
END FUNCTION

THREAD FUNCTION OnCur(BYVAL c AS CUR) AS CUR
  seen = seen & " CUR=" & STR$(c)
  FUNCTION = c * 1000
END FUNCTION

THREAD FUNCTION OnQuad(BYVAL q AS QUAD) AS QUAD
  seen = seen & " QUAD=" & STR$(q)
  FUNCTION = q \ 1000
END FUNCTION

FUNCTION OnByte(BYVAL b AS BYTE) AS LONG
  seen = seen & " BYTE=" & STR$(b)
  FUNCTION = b
END FUNCTION

THREAD SUB OnText(BYVAL t AS STRING)
  seen = seen & " STRING=" & t
END SUB

FUNCTION Mixed(BYVAL a AS LONG, BYVAL d AS DOUBLE, BYVAL t AS STRING, BYVAL s AS SINGLE, BYVAL b AS BYTE, _
  BYVAL q AS QUAD) AS DOUBLE
  seen = seen & " Mixed=" & STR$(a) & "," & STR$(d) & "," & t & "," & STR$(s) & "," & STR$(b) & "," & STR$(q)
  FUNCTION = a + d + s + b + q
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL h AS QUAD, r AS LONG, d AS DOUBLE, part AS STRING
  d = 2.5
  THREAD CREATE OnDouble(d) TO h : THREAD CLOSE h TO r : PRINT "OnDouble exit="; r
  THREAD CREATE OnSingle(1.25) TO h : THREAD CLOSE h TO r : PRINT "OnSingle exit="; r
  THREAD CREATE OnExt(d / 8) TO h : THREAD CLOSE h TO r : PRINT "OnExt exit="; r
  THREAD CREATE OnCur(1.2345) TO h : THREAD CLOSE h TO r : PRINT "OnCur exit="; r
  THREAD CREATE OnQuad(1234567890123) TO h : THREAD CLOSE h TO r : PRINT "OnQuad exit="; r
  THREAD CREATE OnByte(300) TO h : THREAD CLOSE h TO r : PRINT "OnByte exit="; r
  part = "hello"
  THREAD CREATE OnText(part & " there") TO h : THREAD CLOSE h TO r : PRINT "OnText exit="; r
  XTHREAD CREATE Mixed(7, d, part & "th", 0.75, 257, -9) TO h : THREAD CLOSE h TO r : PRINT "Mixed exit="; r
  PRINT "seen:"; seen
END FUNCTION
