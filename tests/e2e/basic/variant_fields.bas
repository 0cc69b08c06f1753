' A VARIANT field of a TYPE holds a VARIANT, as a VARIANT variable does:
' it starts empty (VARIANTVT 0), takes integers, doubles and texts (VARIANTVT
' 20, 5, 8), reads back through VARIANT#, VARIANT$, arithmetic and stores
' into number and text fields, and READ and a WITH block fill it. Record copies (an
' assignment, TYPE SET, a BYVAL record parameter) give the copy a VARIANT
' of its own: changing one record's afterwards leaves the other's as it
' was, and a copy of a record onto itself keeps its value.
TYPE Holder
  id AS LONG
  v AS VARIANT
  name AS STRING
END TYPE

FUNCTION Changed(BYVAL h AS Holder) AS STRING
  h.v = h.v & "!"
  FUNCTION = VARIANT$(h.v)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL h AS Holder, k AS Holder, n AS LONG, d AS DOUBLE
  PRINT "new: vt="; VARIANTVT(h.v); " text=["; VARIANT$(h.v); "]"
  h.v = 5
  PRINT "integer: vt="; VARIANTVT(h.v); " value="; VARIANT#(h.v)
  h.v = "text"
  PRINT "text: vt="; VARIANTVT(h.v); " value="; VARIANT$(h.v)
  h.v = 2.5
  PRINT "double: vt="; VARIANTVT(h.v); " value="; VARIANT#(h.v)
  h.v = h.v + 1
  d = h.v
  PRINT "arithmetic: d="; d
  h.v = 7
  n = h.v
  h.id = h.v
  PRINT "into numbers: n="; n; " id="; h.id
  h.v = "abc"
  h.name = h.v & "def"
  PRINT "into a text field: name="; h.name

  k = h
  h.v = "changed"
  PRINT "assignment copy: k="; VARIANT$(k.v); " h="; VARIANT$(h.v)
  TYPE SET k = h
  h.v = 11
  PRINT "TYPE SET copy: k="; VARIANT$(k.v); " vt="; VARIANTVT(k.v); " h vt="; VARIANTVT(h.v)
  k = k
  PRINT "onto itself: k="; VARIANT$(k.v)
  PRINT "BYVAL record: "; Changed(k); " caller keeps "; VARIANT$(k.v)

  DATA 12, "read"
  READ h.v
  PRINT "READ number: vt="; VARIANTVT(h.v); " value="; VARIANT#(h.v)
  READ h.v
  PRINT "READ text: vt="; VARIANTVT(h.v); " value="; VARIANT$(h.v)
  WITH h
    .v = "in WITH"
  END WITH
  PRINT "WITH: "; VARIANT$(h.v)
  h.v = EMPTY
  PRINT "EMPTY: vt="; VARIANTVT(h.v)
END FUNCTION
