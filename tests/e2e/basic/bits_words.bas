' Bit, byte and word builtins on variables beside the same calls on
' constants.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS QUAD, y AS QUAD

  x = 255
  PRINT "BITS "; BITS(x); " "; BITS(255)
  x = -1
  PRINT "BITS "; BITS(x); " "; BITS(-1)
  x = 0
  PRINT "BITS "; BITS(x); " "; BITS(0)
  x = -42
  PRINT "BITS$ "; BITS$(x); " "; BITS$(-42)

  x = &H1234
  PRINT "LO "; LO(x); " "; LO(&H1234); " HI "; HI(x); " "; HI(&H1234)
  x = -1
  PRINT "LO "; LO(x); " "; LO(-1); " HI "; HI(x); " "; HI(-1)

  x = -7 : y = 2
  PRINT "DIV "; DIV(x, y); " "; DIV(-7, 2)
  y = 0
  PRINT "DIV 0 "; DIV(x, y); " err"; ERR : ERRCLEAR
  x = -9223372036854775807 - 1 : y = -1
  PRINT "DIV lowest "; DIV(x, y); " "; DIV(-9223372036854775807 - 1, -1)

  x = &H34 : y = &H12
  PRINT "MAKINT "; MAKINT(x, y); " "; MAKINT(&H34, &H12)
  x = 0 : y = &H80
  PRINT "MAKINT "; MAKINT(x, y); " "; MAKINT(0, &H80); " MAKWRD "; MAKWRD(x, y); " "; MAKWRD(0, &H80)
  x = 0 : y = &H8000
  PRINT "MAKLNG "; MAKLNG(x, y); " "; MAKLNG(0, &H8000); " MAKDWD "; MAKDWD(x, y); " "; MAKDWD(0, &H8000)
  x = &H1FFFF : y = &H1FFFF
  PRINT "MAKPTR "; MAKPTR(x, y); " "; MAKPTR(&H1FFFF, &H1FFFF)

  x = 5
  PRINT "BIT "; BIT(x, 0); BIT(x, 1); BIT(x, 2); " "; BIT(5, 0); BIT(5, 1); BIT(5, 2)
  y = 64
  PRINT "BIT 64 "; BIT(x, y); " "; BIT(5, 64)
  x = -1 : y = 63
  PRINT "BIT 63 "; BIT(x, y); " "; BIT(-1, 63)

  x = 7 : y = 3
  PRINT "ROTATE "; ROTATE(x, y); " "; ROTATE(7, 3)
  x = -2 : y = 65
  PRINT "ROTATE "; ROTATE(x, y); " "; ROTATE(-2, 65)
END FUNCTION
