' A FOR loop whose limit is the top (or with a negative STEP the bottom) of
' its counter's range ends after its last value instead of wrapping to the
' other end and running on: QUAD counters up to 9223372036854775807 by 1
' and by 3, down to -9223372036854775808 by -1 and by -5, a LONG counter
' (a 64-bit slot), a CUR counter up to the top of CUR; after the loop the
' counter keeps its last value. A dynamic array whose bounds lie near the
' top of QUAD is too large: DIM and REDIM raise error 7 (Out of memory),
' not 9, and leave the array as it was; reversed bounds still raise 9.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS QUAD, top AS QUAD, bottom AS QUAD, n AS LONG, k AS LONG, c AS CUR, lo AS QUAD, hi AS QUAD
  top = 9223372036854775807
  bottom = -top - 1
  n = 0
  FOR i = top - 4 TO top
    n = n + 1
  NEXT
  PRINT "up by 1: rounds="; n; " last="; i
  n = 0
  FOR i = top - 7 TO top STEP 3
    n = n + 1
  NEXT
  PRINT "up by 3: rounds="; n; " last="; i
  n = 0
  FOR i = bottom + 2 TO bottom STEP -1
    n = n + 1
  NEXT
  PRINT "down by 1: rounds="; n; " last - bottom="; i - bottom
  n = 0
  FOR i = bottom + 12 TO bottom STEP -5
    n = n + 1
  NEXT
  PRINT "down by 5: rounds="; n; " last - bottom="; i - bottom
  n = 0
  FOR k = 9223372036854775806 TO 9223372036854775807
    n = n + 1
  NEXT
  PRINT "LONG counter: rounds="; n
  n = 0
  FOR c = 922337203685476 TO 922337203685477.5807
    n = n + 1
  NEXT
  PRINT "CUR counter: rounds="; n
  DIM a() AS LONG
  REDIM a(3)
  a(2) = 42
  lo = top - 10 : hi = top
  REDIM a(lo TO hi)
  PRINT "REDIM near the top: err="; ERR; " ubound="; UBOUND(a); " a(2)="; a(2)
  ERRCLEAR
  DIM b(lo TO hi) AS QUAD
  PRINT "DIM near the top: err="; ERR; " ubound="; UBOUND(b)
  ERRCLEAR
  lo = 5 : hi = 3
  REDIM a(lo TO hi)
  PRINT "reversed bounds: err="; ERR; " ubound="; UBOUND(a)
  ERRCLEAR
  lo = 4 : hi = 3
  REDIM a(lo TO hi)
  PRINT "empty from 4: err="; ERR; " lbound="; LBOUND(a); " ubound="; UBOUND(a)
END FUNCTION
