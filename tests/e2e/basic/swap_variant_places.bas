' SWAP of VARIANT places: two VARIANT fields of records, a VARIANT field
' and a VARIANT variable (either order), two VARIANT array elements, and an
' element with a field or a variable exchange what they hold, as SWAP of
' two VARIANT variables does; each place keeps owning what it then holds
' (a record copy, a later store and ERASE see that). A subscript outside
' the array raises error 9 and exchanges nothing.
TYPE Slot
  id AS LONG
  v AS VARIANT
END TYPE

SUB Show(label AS STRING, v AS VARIANT)
  PRINT label; " "; VARIANTVT(v); " ["; VARIANT$(v); "]"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL a AS Slot, b AS Slot, c AS Slot, w AS VARIANT, i AS LONG
  DIM vs(2) AS VARIANT
  a.v = 5 : b.v = "five"
  SWAP a.v, b.v
  Show "fields a", a.v : Show "fields b", b.v
  w = 2.5
  SWAP a.v, w
  Show "field-variable a", a.v : Show "field-variable w", w
  SWAP w, b.v
  Show "variable-field w", w : Show "variable-field b", b.v
  vs(0) = "zero" : vs(1) = 11
  SWAP vs(0), vs(1)
  Show "elements 0", vs(0) : Show "elements 1", vs(1)
  SWAP vs(2), vs(0)
  Show "with empty 0", vs(0) : Show "with empty 2", vs(2)
  SWAP vs(1), a.v
  Show "element-field 1", vs(1) : Show "element-field a", a.v
  SWAP w, vs(2)
  Show "variable-element w", w : Show "variable-element 2", vs(2)
  ' Each record owns its own VARIANT after the exchange.
  c = a : a.v = "changed"
  Show "copy c", c.v : Show "copy a", a.v
  FOR i = 1 TO 1001
    SWAP vs(1), b.v
  NEXT
  Show "loop 1", vs(1) : Show "loop b", b.v
  i = 5 : SWAP vs(i), w
  PRINT "outside err"; ERR : ERRCLEAR
  Show "outside w", w
  ERASE vs
  Show "erased", vs(1)
  Show "kept", b.v
END FUNCTION
