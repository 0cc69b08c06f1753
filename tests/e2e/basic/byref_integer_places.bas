' A BYREF integer parameter given a place of another integer kind works on
' a temporary of its own kind, stored back into the place by the place's
' assignment when the routine returns; a place of its own kind is lent
' itself, read and written in the kind's width. A BYTE given to a BYREF QUAD
' keeps 21 of 123456789 and shows a later routine its own value; a BYTE a
' FOR left past 255 is seen as what it reads (0); a GLOBAL lent to a BYREF
' QUAD that the routine assigns as well ends with what the parameter held;
' a BYTE or WORD field is lent itself and its neighbours keep their bytes;
' a BYREF BYTE counter of a FOR counts past 255 as a BYTE variable does.
GLOBAL g AS BYTE
TYPE Packed
  lo AS BYTE
  b AS BYTE
  hi AS BYTE
  w AS WORD
  after AS WORD
END TYPE

SUB Big(BYREF p AS QUAD)
  p = 123456789
END SUB

SUB Show(BYREF p AS QUAD)
  PRINT "  Show sees"; p
END SUB

SUB SetBoth(BYREF p AS QUAD)
  p = 119
  g = -4
  PRINT "  inside: p="; p; " g="; g
END SUB

SUB BumpByte(BYREF b AS BYTE)
  b = b + 1
END SUB

SUB BumpWord(BYREF w AS WORD)
  w = w + 1
END SUB

SUB Count(BYREF b AS BYTE, BYREF passes AS LONG)
  FOR b = 250 TO 260
    INCR passes
  NEXT
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, r AS Packed, n AS LONG, own AS BYTE
  Big b
  PRINT "BYTE after Big:"; b
  Show b
  FOR b = 254 TO 255 : NEXT
  PRINT "BYTE after FOR 254 TO 255:"; b
  Show b
  SetBoth g
  PRINT "GLOBAL after SetBoth:"; g
  r.lo = 1 : r.b = 255 : r.hi = 3 : r.w = 65535 : r.after = 7
  BumpByte r.b
  BumpWord r.w
  PRINT "fields: lo="; r.lo; " b="; r.b; " hi="; r.hi; " w="; r.w; " after="; r.after
  Count b, n
  PRINT "BYREF counter: passes="; n; " b="; b
  n = 0
  FOR own = 250 TO 260
    INCR n
  NEXT
  PRINT "own counter: passes="; n; " b="; own
END FUNCTION
