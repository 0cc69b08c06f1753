' An invoice run mixing the pieces: a price list READ from DATA, RESTOREd
' for every customer; subtotals, a discount picked by SELECT CASE on a CUR
' amount, tax rounded by the CUR store to four places, a fee added by INCR
' through a BYREF CUR parameter; the prices READ into a CUR array, sorted
' and marked down with DECR; a tip table counted by a CUR FOR loop; a
' total kept in a VARIANT as currency.
FUNCTION Discount(BYVAL amount AS CUR) AS CUR
  SELECT CASE amount
    CASE IS >= 100 : FUNCTION = amount * 0.1
    CASE IS >= 50 : FUNCTION = amount * 0.05
    CASE ELSE : FUNCTION = 0
  END SELECT
END FUNCTION

SUB AddFee(BYREF amount AS CUR)
  INCR amount, 2.5
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, n AS LONG, customer AS LONG, qty AS LONG
  LOCAL item AS STRING, unit AS CUR, subtotal AS CUR, off AS CUR, tax AS CUR, due AS CUR, tip AS CUR
  LOCAL kept AS VARIANT
  DIM prices(2) AS CUR
  FOR customer = 1 TO 3
    RESTORE
    READ n
    subtotal = 0
    FOR i = 1 TO n
      READ item, unit, qty
      subtotal = subtotal + unit * qty * customer
    NEXT
    off = Discount(subtotal)
    tax = (subtotal - off) * 0.0825
    due = subtotal - off + tax
    AddFee due
    PRINT "customer"; customer; " subtotal "; FORMAT$(subtotal); " off "; FORMAT$(off); " tax "; FORMAT$(tax); " due "; FORMAT$(due)
  NEXT
  kept = due
  due = 0
  PRINT "kept "; FORMAT$(VARIANT#(kept)); " as currency "; VARIANTVT(kept) = 6
  RESTORE
  READ n
  FOR i = 0 TO n - 1
    READ item, prices(i), qty
  NEXT
  ARRAY SORT prices()
  DECR prices(2), 0.5
  PRINT "prices "; FORMAT$(prices(0)); " "; FORMAT$(prices(1)); " "; FORMAT$(prices(2))
  FOR tip = 0.1 TO 0.2 STEP 0.05
    PRINT "tip "; FORMAT$(tip); " of 80 is "; FORMAT$(80 * tip)
  NEXT
  DATA 3
  DATA pen, 1.99, 10
  DATA pad, 4.25, 4
  DATA ink, 12.5, 1
END FUNCTION
