' A TYPE whose name ends in the letters PTR is that record under its own
' name: its size, its fields' offsets and stores into them are the
' record's. Only the word PTR after a blank makes a pointer type, and a
' pointer to such a record reaches its fields.
TYPE RECPTR
  a AS QUAD
  b AS DOUBLE
END TYPE

UNION NUMPTR
  q AS QUAD
  d AS DOUBLE
END UNION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS RECPTR, u AS NUMPTR, p AS RECPTR PTR
  PRINT "sizes"; SIZEOF(RECPTR); SIZEOF(s); SIZEOF(NUMPTR); SIZEOF(p)
  PRINT "offset"; VARPTR(s.b) - VARPTR(s)
  s.a = 7 : s.b = 2.5
  PRINT "fields"; s.a; s.b
  u.d = 1
  PRINT "union"; u.q = &H3FF0000000000000
  p = VARPTR(s)
  @p.b = @p.b * 4 : INCR @p.a
  PRINT "through a pointer"; s.a; s.b; @p.a; @p.b
END FUNCTION
