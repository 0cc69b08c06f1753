' The length of a fixed text may be an equate, or a constant expression of
' equates: STRING * %N holds %N characters, STRINGZ * %N and WSTRINGZ * %N
' buffers take %N places in a record (the NUL among them), as the same
' number written out does.
%N = 3
%WIDE = %N + 2

TYPE Rec
  id AS BYTE
  code AS STRINGZ * %WIDE
  tail AS BYTE
END TYPE

TYPE Same
  id AS BYTE
  code AS STRINGZ * 5
  tail AS BYTE
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING * %N, z AS STRINGZ * %N + 1, w AS WSTRINGZ * %N
  LOCAL r AS Rec
  DIM names(2) AS STRING * %N
  s = "abcdef"
  PRINT "["; s; "]"; LEN(s)
  z = "uvwxyz"
  PRINT "["; z; "]"; LEN(z)
  w = "pqrs"
  PRINT "wide"; LEN(w); " bytes"; SIZEOF(w)
  names(1) = "longer"
  PRINT "["; names(1); "]"
  r.code = "123456789"
  r.tail = 7
  PRINT "["; r.code; "]"; r.tail
  PRINT "records"; SIZEOF(Rec); SIZEOF(Same) - SIZEOF(Rec); " buffer"; SIZEOF(z)
END FUNCTION
