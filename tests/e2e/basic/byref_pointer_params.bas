' A BYREF pointer parameter is the caller's pointer itself: reading it gives
' the pointer the caller's place holds (and @ reads through it), a store into
' it changes that place, whatever place was lent (LOCAL, GLOBAL, a BYREF
' parameter lent on, a TYPE field); a BYVAL one is a copy. FUNCTIONs AS
' ASCIIZ, STRINGZ * n and WSTRINGZ give the whole text, STRINGZ * n at most
' n - 1 characters.
TYPE HOLDER
  pre AS QUAD
  p AS QUAD PTR
  post AS QUAD
END TYPE
GLOBAL g AS QUAD PTR
GLOBAL target2 AS QUAD

SUB Repoint(BYREF p AS QUAD PTR, BYVAL tag AS STRING)
  PRINT tag; ".in="; @p
  p = VARPTR(target2)
END SUB

SUB Through(BYREF p AS QUAD PTR)
  Repoint p, "through"
  PRINT "through.after="; @p
END SUB

SUB Copy(BYVAL p AS QUAD PTR)
  PRINT "byval.in="; @p
  p = 0
END SUB

FUNCTION Whole(BYVAL n AS LONG) AS ASCIIZ
  IF n = 0 THEN RETURN ""
  FUNCTION = STRING$(n, "z") + "!"
END FUNCTION

FUNCTION Cut(BYVAL t AS STRING) AS STRINGZ * 8
  FUNCTION = t
END FUNCTION

FUNCTION Wide(BYVAL t AS STRING) AS WSTRINGZ
  Wide = t + t
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, x AS QUAD PTR, h AS HOLDER, s AS STRING
  q = 42 : target2 = 77
  x = VARPTR(q)
  Copy x
  PRINT "byval.kept="; (x = VARPTR(q))
  Repoint x, "local"
  PRINT "local.out="; @x; " moved="; (x = VARPTR(target2))
  g = VARPTR(q)
  Through g
  PRINT "global.out="; @g; " moved="; (g = VARPTR(target2))
  h.pre = -1 : h.post = -2 : h.p = VARPTR(q)
  Repoint h.p, "field"
  PRINT "field.moved="; (h.p = VARPTR(target2)); " guard="; h.pre; h.post
  s = Whole(20)
  PRINT "asciiz=["; s; "]"; LEN(s)
  PRINT "asciiz.empty=["; Whole(0); "]"
  PRINT "stringz8=["; Cut("0123456789"); "]"; LEN(Cut("0123456789"))
  PRINT "wstringz=["; Wide("hello world"); "]"; LEN(Wide("hello world"))
END FUNCTION
