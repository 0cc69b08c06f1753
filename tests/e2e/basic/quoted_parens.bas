' A ")" or a "," inside a string literal closes no parenthesis and splits
' no list: MID$ assignment positions, REDIM and DIM bounds and PRINT items
' that hold such literals.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS STRING
  a = "x)y(z"
  MID$(a, INSTR(a, ")"), 1) = "]"
  PRINT "mid="; a
  DIM d() AS LONG
  REDIM d(LEN(")") + 2)
  PRINT "ubound="; UBOUND(d)
  REDIM d(LEN("))") + 3)
  PRINT "ubound="; UBOUND(d)
  PRINT "items="; LEN("a,b;c)"); ","; INSTR("(;)", ";")
END FUNCTION
