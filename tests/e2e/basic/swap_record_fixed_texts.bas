' SWAP of two records of one TYPE exchanges every field's value, and a
' STRING * n or WSTRING * n field keeps its own buffer and takes the other
' record's characters, as a record assignment does: an address VARPTR gave
' of a field before the SWAP still reads and writes that record's field.
' Records given BYREF to a SUB are exchanged the same way.
TYPE Entry
  id AS LONG
  tag AS STRING * 4
  name AS STRING
  wide AS WSTRING * 3
  weight AS DOUBLE
END TYPE

SUB Exchange(BYREF x AS Entry, BYREF y AS Entry)
  SWAP x, y
END SUB

SUB Show(BYVAL label AS STRING, e AS Entry)
  PRINT label; e.id; " ["; e.tag; "] ["; e.name; "] ["; e.wide; "]"; LEN(e.wide); e.weight
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL a AS Entry, b AS Entry
  LOCAL at_a AS QUAD, at_b AS QUAD
  a.id = 1 : a.tag = "abcd" : a.name = "first" : a.wide = "xy" : a.weight = 1.5
  b.id = 2 : b.tag = "wxyz" : b.name = "second" : b.wide = "uvw" : b.weight = 2.5
  at_a = VARPTR(a.tag) : at_b = VARPTR(b.tag)
  SWAP a, b
  Show "a", a
  Show "b", b
  PRINT "addresses kept"; VARPTR(a.tag) = at_a; VARPTR(b.tag) = at_b
  ' A write through the address taken from a's field reaches a alone.
  POKE BYTE, at_a, ASC("Q")
  PRINT "poked a ["; a.tag; "] b ["; b.tag; "]"
  ' A field never given a text holds its blanks, and takes the other's.
  LOCAL fresh AS Entry
  SWAP a, fresh
  Show "fresh", fresh
  Show "a", a
  Exchange a, b
  Show "byref a", a
  Show "byref b", b
  PRINT "addresses kept"; VARPTR(a.tag) = at_a; VARPTR(b.tag) = at_b
END FUNCTION
