' CUR arithmetic whose exact result lies outside the CUR range raises error
' 6 "Overflow" and never wraps: sums, differences, products by whole
' numbers (either side), negation, INCR and DECR, a whole number too large
' to become an amount; a quotient by 0 raises 11 "Division by zero".
' Without a handler ERR tells it and the result is 0; TRY takes it, also in
' a function. Results inside the range, up to its ends, stay exact.
FUNCTION Doubled(BYVAL c AS CUR) AS CUR
  TRY
    FUNCTION = c * 2
  CATCH
    PRINT "caught "; ERR; " "; ERROR$(ERR)
    FUNCTION = -1
  END TRY
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, d AS CUR, n AS LONG, z AS LONG, q AS QUAD
  c = 900000000000000 : c = c * 2 : PRINT "c*2 "; c; " err"; ERR : ERRCLEAR
  c = 900000000000000 : c = c + c : PRINT "c+c "; c; " err"; ERR : ERRCLEAR
  c = -900000000000000 : d = 900000000000000 : c = c - d : PRINT "c-d "; c; " err"; ERR : ERRCLEAR
  c = 400000000000000 : n = 3 : c = n * c : PRINT "n*c "; c; " err"; ERR : ERRCLEAR
  c = 10 : c = c / z : PRINT "c/0 "; c; " err"; ERR : ERRCLEAR
  c = 922337203685477 : INCR c : PRINT "INCR top "; c; " err"; ERR : ERRCLEAR
  c = -922337203685477 : DECR c, 2 : PRINT "DECR bottom "; c; " err"; ERR : ERRCLEAR
  q = 1000000000000000 : c = 1 : c = c + q : PRINT "c+big whole err"; ERR : ERRCLEAR
  c = -922337203685477 : c = c - 0.5808 : PRINT "lowest "; c; " err"; ERR
  d = -c : PRINT "-lowest "; d; " err"; ERR : ERRCLEAR
  c = 922337203685477 : c = c + 0.5807 : PRINT "highest "; c; " err"; ERR
  c = 461168601842738 : c = c * 2 : PRINT "near top "; c; " err"; ERR
  c = 10 : c = c / 4 : PRINT "c/4 "; c; " err"; ERR
  PRINT "Doubled(1.25) "; Doubled(1.25)
  d = Doubled(500000000000000) : PRINT "Doubled(5e14) "; d
END FUNCTION
