' A name is its key in every table. A FUNCTION written with a suffix hides
' the builtin of its name however a call spells it (Sgn, Sgn&; Abs, Abs#;
' Name, Name$), while a builtin whose suffix is part of its name stays the
' builtin beside a FUNCTION named without it (PARSE$ beside FUNCTION
' Parse). A record field is found by its key: r.x reaches the field
' declared x&, r.n$ the field n AS STRING * 4, @p.x% a LONG field through
' a pointer.
TYPE Rec
  x& AS LONG
  n AS STRING * 4
  d AS DOUBLE
END TYPE

FUNCTION Sgn&(BYVAL x AS LONG)
  FUNCTION = 100 + x
END FUNCTION

FUNCTION Abs#(BYVAL x AS DOUBLE)
  FUNCTION = x / 2
END FUNCTION

FUNCTION Name$(BYVAL s AS STRING)
  FUNCTION = "name of " + s
END FUNCTION

FUNCTION Parse(BYVAL s AS STRING) AS LONG
  FUNCTION = LEN(s)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Rec, p AS Rec PTR
  PRINT "sgn "; Sgn(-2); " "; Sgn&(-2); " "; SGN(-3)
  PRINT "abs "; Abs(-3); " "; Abs#(-3)
  PRINT "name "; Name("a"); "|"; Name$("b")
  PRINT "parse "; Parse("abc"); " "; PARSE$("x,y,z", ",", 2)
  r.x = 7
  r.n$ = "abcdef"
  r.d# = 1.5
  PRINT "fields "; r.x&; " "; r.x; " ["; r.n; "] "; r.d
  p = VARPTR(r)
  @p.x% = 11
  @p.n = "wxyz"
  PRINT "pointer "; r.x; " "; @p.x&; " "; @p.n$; " "; SIZEOF(r.x&)
END FUNCTION
