' Pointer variables: @p reads and writes the value at the address a
' pointer holds (a variable's own slot, an array element, a pointer passed
' to a routine), pointer arithmetic in bytes over an array, a routine that
' swaps two values through their addresses, PEEK and POKE over array and
' string memory, and CODEPTR of a routine.
SUB Bump(BYVAL addr AS QUAD)
  LOCAL p AS QUAD PTR
  p = addr
  @p = @p + 10
END SUB

SUB SwapAt(BYVAL a AS QUAD, BYVAL b AS QUAD)
  LOCAL p AS QUAD PTR, q AS QUAD PTR, t AS QUAD
  p = a : q = b
  t = @p
  @p = @q
  @q = t
END SUB

FUNCTION SumFrom(BYVAL first AS QUAD, BYVAL n AS LONG) AS QUAD
  LOCAL p AS QUAD PTR, i AS LONG, total AS QUAD
  p = first
  FOR i = 1 TO n
    total = total + @p
    p = p + 8
  NEXT
  FUNCTION = total
END FUNCTION

FUNCTION Helper() AS LONG
  FUNCTION = 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL x AS QUAD, y AS QUAD, p AS QUAD PTR, i AS LONG
  x = 5
  p = VARPTR(x)
  PRINT "read"; @p
  @p = 42
  PRINT "written"; x
  Bump VARPTR(x)
  Bump VARPTR(y)
  PRINT "bumped"; x; " "; y
  SwapAt VARPTR(x), VARPTR(y)
  PRINT "swapped"; x; " "; y
  DIM a(1 TO 5) AS QUAD
  FOR i = 1 TO 5 : a(i) = i * 11 : NEXT
  p = VARPTR(a(1))
  PRINT "first"; @p;
  p = p + 8
  PRINT " second"; @p; " sum"; SumFrom(VARPTR(a(2)), 4)
  FOR i = 0 TO 4
    PRINT PEEK(QUAD, VARPTR(a(1)) + i * 8); " ";
  NEXT
  PRINT
  POKE QUAD, VARPTR(a(3)), 999
  PRINT "poked"; a(3)
  PRINT "codeptr"; (CODEPTR(Helper) <> 0)
  LOCAL s AS STRING
  s = "hello"
  PRINT PEEK(BYTE, STRPTR(s) + 1); " "; CHR$(PEEK(BYTE, STRPTR(s) + 4))
  FOR i = 0 TO LEN(s) - 1
    POKE BYTE, STRPTR(s) + i, PEEK(BYTE, STRPTR(s) + i) - 32
  NEXT
  PRINT s
END FUNCTION
