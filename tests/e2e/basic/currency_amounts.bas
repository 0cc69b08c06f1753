' CUR values behave as the amounts they hold: stores of whole numbers and
' fractions (rounded to four places), INCR/DECR, arithmetic and comparisons,
' elements, record fields, parameters both ways, FUNCTION results, VARIANTs,
' a FOR counter with a fractional STEP, a STATIC initial value, SWAP with a
' SINGLE, and the stored form (amount x 10000) in files. PRINT and FORMAT$
' write the amount.
TYPE Account
  id AS LONG
  balance AS CUR
END TYPE

FUNCTION Doubled(BYVAL x AS CUR) AS CUR
  FUNCTION = x * 2
END FUNCTION

SUB AddCent(BYREF c AS CUR)
  c = c + 0.01
END SUB

FUNCTION RunningTotal(BYVAL amount AS CUR) AS CUR
  STATIC total AS CUR = 1.25
  total = total + amount
  FUNCTION = total
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, d AS CUR, i AS LONG, q AS QUAD, s AS SINGLE, v AS VARIANT
  LOCAL acct AS Account, copy AS Account
  DIM prices(3) AS CUR
  c = 1.5 : PRINT "c=1.5 print "; c; " format "; FORMAT$(c)
  d = 2 : PRINT "d=2 "; FORMAT$(d)
  INCR c : PRINT "incr "; FORMAT$(c)
  INCR c, 0.25 : PRINT "incr 0.25 "; FORMAT$(c)
  DECR c, 3 : PRINT "decr 3 "; FORMAT$(c)
  PRINT "c*d "; FORMAT$(c * d); " c+d "; FORMAT$(c + d); " c>d "; (c > d); " c<d "; (c < d)
  c = 0
  FOR i = 1 TO 10
    c = c + 0.1
  NEXT
  PRINT "ten dimes "; FORMAT$(c); " equal 1 "; (c = 1)
  c = 0.29 : PRINT "0.29*100 "; FORMAT$(c * 100)
  c = 2.00005 : PRINT "round up "; FORMAT$(c)
  c = -2.00005 : PRINT "round down "; FORMAT$(c)
  c = 10 / 3.0 : PRINT "third "; FORMAT$(c)
  c = -7.75 : PRINT "negative print "; c; " format "; FORMAT$(c)
  q = 3.75 : c = q : PRINT "from quad "; FORMAT$(c)
  c = 3.75 : q = c : PRINT "to quad "; q
  prices(1) = 19.99 : prices(2) = prices(1) * 3 : INCR prices(2)
  PRINT "element "; FORMAT$(prices(2))
  acct.id = 7 : acct.balance = 100.125 : acct.balance = acct.balance - 0.5
  PRINT "field "; FORMAT$(acct.balance)
  PRINT "byval result "; FORMAT$(Doubled(3.3))
  c = 0.29 : AddCent c : PRINT "byref "; FORMAT$(c)
  PRINT "static "; FORMAT$(RunningTotal(1)); " "; FORMAT$(RunningTotal(0.5))
  c = 12.34 : v = c : c = 0 : c = v : PRINT "variant "; FORMAT$(c)
  v = 2.5 : c = v : PRINT "variant double "; FORMAT$(c)
  FOR c = 0 TO 1 STEP 0.25
    PRINT FORMAT$(c); " ";
  NEXT
  PRINT "| after "; FORMAT$(c)
  c = 1.5 : s = 0.25 : SWAP c, s : PRINT "swap "; FORMAT$(c); " "; FORMAT$(s)
  c = 12.34 : acct.balance = 99.95
  OPEN "currency_amounts.bin" FOR BINARY AS #1
  PUT #1, , c
  PUT #1, , acct
  SEEK #1, 1
  GET #1, , q
  GET #1, , copy
  CLOSE #1
  KILL "currency_amounts.bin"
  PRINT "stored form "; q; " record "; copy.id; " "; FORMAT$(copy.balance)
END FUNCTION
