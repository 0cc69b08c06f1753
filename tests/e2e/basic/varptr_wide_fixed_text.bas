' VARPTR of a WSTRING * n place (a variable, a record field, an array
' element) gives the address of the characters the place holds, as for a
' STRING * n and as STRPTR does, never the cell that holds their handle:
' POKE there changes the text, PEEK reads it, and the address stays the
' place's own when the place is assigned again.
TYPE Rec
  w AS WSTRING * 3
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL w AS WSTRING * 4
  LOCAL s AS STRING * 4
  LOCAL r AS Rec
  LOCAL at AS QUAD
  DIM a(2) AS WSTRING * 2
  w = "abcd"
  s = "abcd"
  PRINT "same as STRPTR="; VARPTR(w) = STRPTR(w)
  POKE BYTE, VARPTR(s), 65
  POKE BYTE, VARPTR(w), 65
  PRINT "poked STRING * 4=["; s; "] WSTRING * 4=["; w; "] len="; LEN(w)
  PRINT "peek second="; PEEK(BYTE, VARPTR(w) + 1)
  at = VARPTR(w)
  w = "xy"
  PRINT "assigned=["; w; "] same place="; at = VARPTR(w); " peek first="; PEEK(BYTE, at)
  POKE BYTE, at + 1, 89
  PRINT "poked through the kept address=["; w; "]"
  r.w = "pq"
  POKE BYTE, VARPTR(r.w) + 1, 81
  PRINT "field=["; r.w; "]"
  a(1) = "mn"
  POKE BYTE, VARPTR(a(1)), 77
  PRINT "element=["; a(1); "] other=["; a(2); "]"
END FUNCTION
