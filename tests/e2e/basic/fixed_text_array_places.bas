' The elements of a STRING * n or WSTRING * n array keep their buffers
' through the ARRAY statements that move, drop or add elements (DELETE,
' INSERT, SORT, REVERSE, SWAP, SHIFT, UNIQUE) and through ARRAY COPY into
' them: an address VARPTR gave before the statement still reads and writes
' the element of its subscript, which now holds what the statement put
' there (never a freed or another element's buffer).
FUNCTION Row(a() AS STRING * 3) AS STRING
  LOCAL i AS LONG, t AS STRING
  FOR i = LBOUND(a) TO UBOUND(a) : t = t & "[" & a(i) & "]" : NEXT
  FUNCTION = t
END FUNCTION

SUB Fill(a() AS STRING * 3)
  LOCAL i AS LONG
  FOR i = LBOUND(a) TO UBOUND(a) : a(i) = "e" & FORMAT$(i) : NEXT
END SUB

FUNCTION PBMAIN() AS LONG
  DIM a() AS STRING * 3, b(3) AS STRING * 3
  LOCAL p0 AS QUAD, p1 AS QUAD, p4 AS QUAD, i AS LONG
  REDIM a(4)
  Fill a()
  p1 = VARPTR(a(1)) : p4 = VARPTR(a(4))
  ARRAY DELETE a(1)
  PRINT "delete "; Row(a()); " p1=["; PEEK$(p1, 3); "] p4=["; PEEK$(p4, 3); "]"
  POKE$ p1, "ZZZ" : POKE$ p4, "YYY"
  PRINT "poke after delete "; Row(a())

  Fill a()
  ARRAY INSERT a(2) FOR 2, "new"
  PRINT "insert run "; Row(a()); " p1=["; PEEK$(p1, 3); "]"

  Fill a()
  p0 = VARPTR(a(0))
  ARRAY REVERSE a()
  ARRAY SWAP a(), 1, 3
  PRINT "reverse swap "; Row(a()); " p0=["; PEEK$(p0, 3); "]"
  ARRAY SORT a(), DESCEND
  PRINT "sort "; Row(a()); " p0=["; PEEK$(p0, 3); "]"
  ARRAY SHIFT a(), 2, "sh"
  PRINT "shift "; Row(a()); " p4=["; PEEK$(p4, 3); "]"

  ' UNIQUE: a dynamic array loses the places it empties at its end.
  a(0) = "x" : a(1) = "x" : a(2) = "y" : a(3) = "y" : a(4) = "z"
  ARRAY UNIQUE a()
  PRINT "unique"; UBOUND(a); " "; Row(a()); " p1=["; PEEK$(p1, 3); "]"
  REDIM PRESERVE a(4)
  PRINT "grown "; Row(a())

  ' COPY copies the texts into the target's buffers.
  FOR i = 0 TO 3 : b(i) = "b" & FORMAT$(i) : NEXT
  p1 = VARPTR(b(1))
  ARRAY COPY a(0) FOR 2, b(1)
  PRINT "copy "; Row(b()); " p1=["; PEEK$(p1, 3); "]"
  POKE$ p1, "PPP"
  PRINT "poke after copy "; b(1)

  ' WSTRING * n elements keep theirs too (STRPTR gives the text's bytes).
  DIM w(2) AS WSTRING * 2
  LOCAL q AS QUAD
  w(0) = "c" : w(1) = "a" : w(2) = "b"
  q = STRPTR(w(0))
  ARRAY SORT w()
  PRINT "wstring sort ["; w(0); "]["; w(1); "]["; w(2); "] q=["; PEEK$(q, 2); "]"
END FUNCTION
