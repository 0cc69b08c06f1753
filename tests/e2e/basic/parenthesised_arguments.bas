' An argument written in its own parentheses is an expression: a BYREF
' parameter given (i) gets a temporary holding i's value, and what the
' routine stores there does not reach i. Without the parentheses the
' argument is i itself, with CALL or without. This holds for numbers,
' texts, VARIANTs, array elements and record fields, in a SUB call and in
' a FUNCTION call inside an expression; a text in parentheses is the text
' it held when it was read, even when a later argument changes the place.
TYPE Pt
  x AS LONG
END TYPE

GLOBAL g AS STRING

SUB Bump(BYREF x AS LONG)
  x = x + 1
END SUB

SUB Tag(BYREF s AS STRING)
  s = s & "!"
END SUB

SUB Nudge(BYREF v AS VARIANT)
  v = 99
END SUB

SUB Scale(BYREF d AS DOUBLE)
  d = d * 2
END SUB

FUNCTION Twice(BYREF n AS LONG) AS LONG
  n = n * 2
  FUNCTION = n
END FUNCTION

FUNCTION Change() AS LONG
  g = "changed"
  FUNCTION = 1
END FUNCTION

SUB Both(BYREF s AS STRING, BYVAL n AS LONG)
  PRINT "both "; s; " "; n
  s = "stored"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, s AS STRING, v AS VARIANT, d AS DOUBLE, p AS Pt
  DIM a(2) AS LONG
  i = 1
  CALL Bump((i)) : PRINT "call (i) "; i
  CALL Bump(i) : PRINT "call i "; i
  Bump(i) : PRINT "i "; i
  Bump((i)) : PRINT "(i) "; i
  Bump(((i))) : PRINT "((i)) "; i
  s = "a" : CALL Tag((s)) : PRINT "text "; s : CALL Tag(s) : PRINT "text "; s
  v = 5 : Nudge((v)) : PRINT "variant "; VARIANT#(v) : Nudge(v) : PRINT "variant "; VARIANT#(v)
  d = 1.5 : Scale((d)) : PRINT "double "; d : Scale(d) : PRINT "double "; d
  a(1) = 7 : Bump((a(1))) : PRINT "element "; a(1) : Bump(a(1)) : PRINT "element "; a(1)
  p.x = 3 : Bump((p.x)) : PRINT "field "; p.x : Bump(p.x) : PRINT "field "; p.x
  PRINT "function "; Twice((i)); " "; i; " "; Twice(i); " "; i
  g = "old" : Both((g), Change()) : PRINT "global "; g
  g = "old" : Both(g, Change()) : PRINT "global "; g
END FUNCTION
