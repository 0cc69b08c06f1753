' LONG and INTEGER record fields are 8 bytes wide, as their storage is:
' values past 32 bits are stored and read whole, in a TYPE, through a
' BYREF record, in a GLOBAL record and through a UNION, where a store into
' the LONG member replaces all 8 bytes of the QUAD beside it. BYTE, WORD
' and DWORD fields keep their own widths and wrap.
TYPE Item
  id AS LONG
  qty AS INTEGER
  tag AS BYTE
  code AS WORD
  mask AS DWORD
END TYPE
UNION Cell
  whole AS QUAD
  asLong AS LONG
  asInt AS INTEGER
  low AS DWORD
END UNION
GLOBAL g AS Item

SUB Bump(BYREF it AS Item)
  it.id = it.id + 4294967296
  it.qty = it.qty - 4294967296
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL it AS Item, u AS Cell, k AS LONG
  it.id = 5000000000
  it.qty = -5000000000
  it.tag = 300
  it.code = 70000
  it.mask = 4294967297
  PRINT "stored: "; it.id; " "; it.qty; " "; it.tag; " "; it.code; " "; it.mask
  Bump it
  PRINT "byref: "; it.id; " "; it.qty
  it.id = 9223372036854775807
  it.qty = -9223372036854775807 - 1
  PRINT "extremes: "; it.id; " "; it.qty
  g.id = 1 : g.id = g.id * 65536 * 65536 * 3
  PRINT "global: "; g.id
  FOR k = 1 TO 3
    INCR g.qty, 2147483647
  NEXT
  PRINT "incr: "; g.qty
  u.whole = -1
  u.asLong = 5
  PRINT "union long: "; u.whole; " "; u.asLong
  u.whole = -1
  u.asInt = 6000000000
  PRINT "union integer: "; u.whole; " "; u.asInt; " "; u.low
  u.whole = &H1122334455667788
  PRINT "union read: "; HEX$(u.asLong); " "; HEX$(u.asInt); " "; HEX$(u.low)
  PRINT "sizes: "; SIZEOF(Item); " "; SIZEOF(Cell)
END FUNCTION
