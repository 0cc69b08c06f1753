' An array parameter is the caller's array itself: a REDIM or ERASE in the
' routine is what the caller sees afterwards, bounds and elements, and
' every name of the array (a GLOBAL read by name in the routine, a second
' parameter lent the same array) sees it at once. An array declared with
' constant bounds keeps them: a REDIM of it through a parameter (as the
' caller's own line would refuse it) raises error 10 and changes nothing,
' as a SPLIT into it does; ERASE through a parameter sets its elements back
' to 0 or "" and keeps its bounds, as ERASE of it in the caller does.
GLOBAL g() AS LONG

SUB Grow(a() AS LONG)
  REDIM PRESERVE a(5)
  PRINT "  grow: err="; ERR; " ubound="; UBOUND(a)
END SUB

SUB Shrink(a() AS LONG)
  REDIM a(0)
  PRINT "  shrink: err="; ERR; " ubound="; UBOUND(a)
END SUB

SUB Wipe(a() AS LONG)
  ERASE a
END SUB

SUB Words(w() AS STRING)
  SPLIT "x,y,z,w", ",", w()
  PRINT "  split: err="; ERR; " ubound="; UBOUND(w)
END SUB

' Reads the GLOBAL by name after growing it through the parameter.
SUB GrowGlobal(a() AS LONG)
  REDIM PRESERVE a(4)
  a(4) = 44
  g(1) = 11
  PRINT "  global seen: ubound="; UBOUND(g); " g(4)="; g(4); " a(1)="; a(1)
END SUB

' Two parameters lent the same array.
SUB Twice(a() AS LONG, b() AS LONG)
  REDIM a(6)
  a(6) = 66
  PRINT "  other name: ubound="; UBOUND(b); " b(6)="; b(6)
END SUB

' Passes on what it was lent.
SUB PassOn(a() AS LONG)
  Shrink a()
END SUB

FUNCTION PBMAIN() AS LONG
  DIM fixed(2) AS LONG, big(2000) AS LONG
  DIM s(2) AS STRING
  fixed(1) = 7
  Grow fixed()
  PRINT "fixed after grow: err="; ERR; " ubound="; UBOUND(fixed); " fixed(1)="; fixed(1)
  ERRCLEAR
  big(2000) = 5
  Shrink big()
  PRINT "big after shrink: ubound="; UBOUND(big); " big(2000)="; big(2000); " err="; ERR
  ERRCLEAR
  big(2000) = 6
  PRINT "big(2000) store: err="; ERR; " big(2000)="; big(2000)
  PassOn big()
  PRINT "passed on: err="; ERR; " ubound="; UBOUND(big)
  ERRCLEAR
  Wipe big()
  PRINT "fixed wiped: ubound="; UBOUND(big); " big(2000)="; big(2000); " err="; ERR
  s(1) = "kept"
  Words s()
  PRINT "fixed split: err="; ERR; " ubound="; UBOUND(s); " s(1)="; s(1)
  ERRCLEAR

  DIM d() AS LONG
  REDIM d(2)
  d(2) = 2
  Grow d()
  PRINT "dynamic after grow: ubound="; UBOUND(d); " d(2)="; d(2)
  Shrink d()
  PRINT "dynamic after shrink: ubound="; UBOUND(d)
  d(0) = 3
  Wipe d()
  PRINT "dynamic wiped: ubound="; UBOUND(d) + 1
  DIM w() AS STRING
  Words w()
  PRINT "dynamic split: ubound="; UBOUND(w); " w(3)="; w(3)

  REDIM g(2)
  GrowGlobal g()
  PRINT "global after: ubound="; UBOUND(g); " g(1)="; g(1); " g(4)="; g(4)
  REDIM d(1)
  Twice d(), d()
  PRINT "twice after: ubound="; UBOUND(d); " d(6)="; d(6)
END FUNCTION
