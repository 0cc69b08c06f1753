' Stock records of the kind a shop keeps: TYPE records with text, whole
' number, CUR and SINGLE fields, filled by READ from the loading routine's
' own DATA (each call takes the next part), passed BYREF to a
' routine that changes them and BYVAL to one that does not, copied whole
' (the copy owns its text), exchanged with SWAP, totalled in CUR, and
' written to a binary file and read back; VARPTR of a field is the field's
' address. An order line names its part by code instead of holding the
' part record.
TYPE Part
  code AS STRING * 6
  title AS STRING
  qty AS LONG
  price AS CUR
  weight AS SINGLE
END TYPE

TYPE OrderLine
  code AS ASCIIZ * 8
  count AS LONG
END TYPE

SUB LoadPart(BYREF p AS Part)
  READ p.code, p.title, p.qty, p.price, p.weight
  DATA "BLT-01", "Hex bolt", 250, 0.12, 0.015
  DATA "NUT-02", "Lock nut", 400, 0.05, 0.008
  DATA "WSH-03", "Washer", 1000, 0.02, 0.002
END SUB

FUNCTION StockValue(BYVAL p AS Part) AS CUR
  FUNCTION = p.qty * p.price
  p.qty = 0
END FUNCTION

SUB Restock(BYREF p AS Part, BYVAL extra AS LONG)
  p.qty = p.qty + extra
  p.price = p.price * 1.1
END SUB

SUB Show(BYREF p AS Part)
  PRINT p.code; " "; LEFT$(p.title & SPACE$(14), 14); p.qty; " at "; FORMAT$(p.price); " weight "; FORMAT$(p.weight)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL a AS Part, b AS Part, c AS Part, spare AS Part, back AS Part, line1 AS OrderLine
  LOCAL total AS CUR, owed AS CUR
  LoadPart a
  LoadPart b
  LoadPart c
  Show a
  Show b
  Show c
  total = StockValue(a) + StockValue(b) + StockValue(c)
  PRINT "stock value "; FORMAT$(total); " qty kept"; a.qty
  Restock b, 5
  Show b
  spare = a
  spare.title = "Spare " & spare.title
  spare.qty = 1
  Show a
  Show spare
  SWAP a, c
  PRINT "after swap "; a.code; " "; c.code
  READ line1.code, line1.count
  IF line1.code = b.code THEN owed = line1.count * b.price
  PRINT "order "; line1.code; " x"; line1.count; " owes "; FORMAT$(owed)
  OPEN "records_inventory.bin" FOR BINARY AS #1
  PUT #1, , line1
  line1.code = "none"
  line1.count = 0
  SEEK #1, 1
  GET #1, , line1
  CLOSE #1
  KILL "records_inventory.bin"
  PRINT "file "; line1.code; line1.count
  PRINT "field offsets"; VARPTR(a.qty) - VARPTR(a); VARPTR(a.price) - VARPTR(a)
  DATA "NUT-02", 30
END FUNCTION
