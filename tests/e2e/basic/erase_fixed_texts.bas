' ERASE of an array of STRING * n or WSTRING * n with constant bounds
' blanks every element in the buffer it keeps for its life: an address
' VARPTR gave before the ERASE still reads and writes that element's
' characters (a local, a GLOBAL, and the caller's array ERASEd through an
' array parameter); an array of two dimensions is blanked too.
GLOBAL g(2) AS STRING * 3

SUB EraseLent(t() AS STRING * 3)
  ERASE t
END SUB

' The element's text and whether its address is still `at`.
FUNCTION Show(BYVAL text AS STRING, BYVAL at AS QUAD, BYVAL now AS QUAD) AS STRING
  FUNCTION = "[" + text + "]" + STR$(LEN(text)) + IIF(at = now, " same", " moved")
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM a(3) AS STRING * 4, m(1, 2) AS STRING * 2, w(2) AS WSTRING * 3
  LOCAL at AS QUAD, at2 AS QUAD
  a(1) = "abcd" : a(3) = "wxyz"
  at = VARPTR(a(1))
  ERASE a
  PRINT "local "; Show(a(1), at, VARPTR(a(1))); " ["; a(3); "]"
  POKE BYTE, at, ASC("Z")
  PRINT "poked ["; a(1); "]"

  m(1, 2) = "mn"
  ERASE m()
  PRINT "two dimensions ["; m(1, 2); "]"

  w(0) = "xy" : w(2) = "uvw"
  ERASE w
  PRINT "wide ["; w(0); "]"; LEN(w(0)); " ["; w(2); "]"; LEN(w(2))

  g(2) = "ghi"
  at = VARPTR(g(2))
  ERASE g
  POKE BYTE, at, ASC("G")
  PRINT "global "; Show(g(2), at, VARPTR(g(2)))

  DIM b(2) AS STRING * 3
  b(0) = "one" : b(2) = "two"
  at = VARPTR(b(0)) : at2 = VARPTR(b(2))
  EraseLent b()
  POKE BYTE, at2 + 2, ASC("!")
  PRINT "lent "; Show(b(0), at, VARPTR(b(0))); " ["; b(2); "]"; VARPTR(b(2)) = at2
END FUNCTION
