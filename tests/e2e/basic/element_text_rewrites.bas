' MID$ assignment, LSET and RSET take an array element as their target, as
' they take a STRING variable: the element's text is rewritten in place
' (a computed subscript too), a STRING * n element keeps n characters, and
' a subscript outside the array raises error 9 and changes nothing. The
' value is evaluated before the element is found, so a routine it calls
' may give the array new elements.
GLOBAL g() AS STRING

FUNCTION Grow() AS STRING
  REDIM PRESERVE g(20)
  FUNCTION = "GG"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM z(5) AS STRING
  DIM f(2) AS STRING * 6
  LOCAL i AS LONG, s AS STRING
  z(4) = "abcdef"
  MID$(z(4), 2, 2) = "XX"
  PRINT "MID$ z(4): "; z(4)
  i = 3
  s = "YYYY"
  MID$(z(i + 1), 5, 4) = s & "!"
  PRINT "MID$ z(i + 1): "; z(4); " len="; LEN(z(4))
  LSET z(4) = "ab"
  PRINT "LSET z(4): ["; z(4); "]"
  RSET z(4) = "cd"
  PRINT "RSET z(4): ["; z(4); "]"
  LSET f(1) = "xy"
  PRINT "LSET f(1): ["; f(1); "] len="; LEN(f(1))
  RSET f(1) = "too-long-text"
  PRINT "RSET f(1): ["; f(1); "] len="; LEN(f(1))
  f(2) = "abcdef"
  MID$(f(2), 3, 2) = "--"
  PRINT "MID$ f(2): ["; f(2); "]"
  i = 9
  ERRCLEAR
  MID$(z(i), 1, 1) = "Q"
  PRINT "MID$ z(9): err"; ERR
  ERRCLEAR
  LSET z(i) = "Q"
  PRINT "LSET z(9): err"; ERR; " z(4)=["; z(4); "]"
  REDIM g(1)
  g(1) = "hello"
  MID$(g(1), 1, 2) = Grow()
  PRINT "MID$ g(1) after REDIM: "; g(1); " ubound"; UBOUND(g)
END FUNCTION
