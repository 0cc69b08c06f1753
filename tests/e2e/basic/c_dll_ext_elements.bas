' An EXT array element lent BYREF is its 8-byte cell, as every other
' kind's element is (array cells are 8-byte doubles and BYREF EXT crosses
' as a C `double *`): a mingw gcc DLL (c_dll_ext_elements.cdll/) given
' a(0) reads and writes a(1) and a(2) through p[1] and p[2], of fixed and
' dynamic arrays; a routine of the program it calls back through CODEPTR
' writes the one element it is given and no other; the program's own
' routines (an EXPORTed one too) get an EXT element and store into it.
DECLARE FUNCTION walk LIB "cext.dll" (BYREF x AS EXT) AS QUAD
DECLARE FUNCTION call_back LIB "cext.dll" (BYVAL f AS QUAD, BYREF x AS EXT) AS QUAD

SUB Times4(BYREF x AS EXT)
  x = x * 4
END SUB

SUB AddEighth(BYREF x AS EXT)
  x = x + 0.125
END SUB

FUNCTION Halve(BYREF x AS EXT) EXPORT AS LONG
  x = x / 2
  FUNCTION = 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM a(3) AS EXT, e() AS EXT
  LOCAL i AS LONG, s AS STRING
  a(0) = 1.5 : a(1) = 2.5 : a(2) = 3.5 : a(3) = 4.5
  PRINT "walk a(0): "; walk(a(0))
  GOSUB ShowA
  PRINT "walk a(1): "; walk(a(1))
  GOSUB ShowA

  REDIM e(1 TO 3)
  e(1) = 0.5 : e(2) = 0.25 : e(3) = 0.75
  PRINT "walk e(1): "; walk(e(1))
  PRINT "e: "; STR$(e(1)); " "; STR$(e(2)); " "; STR$(e(3))

  a(0) = 1 : a(1) = 2 : a(2) = 3 : a(3) = 4
  PRINT "call back a(0): "; call_back(CODEPTR(Times4), a(0))
  GOSUB ShowA
  AddEighth a(2)
  i = Halve(a(3))
  GOSUB ShowA
  EXIT FUNCTION

ShowA:
  s = ""
  FOR i = 0 TO 3 : s = s & " " & STR$(a(i)) : NEXT
  PRINT "a:"; s
  RETURN
END FUNCTION
