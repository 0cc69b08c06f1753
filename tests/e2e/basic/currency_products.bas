' CUR times CUR and CUR divided by CUR are CUR arithmetic: the exact
' product or quotient of the two amounts, rounded half away from zero to
' four places, folded for known amounts and at run time alike. A result
' outside the CUR range raises error 6 (Overflow) and gives 0; a divisor 0
' raises error 11. A DOUBLE would keep eight places of 0.3333 * 0.3333
' and lose the lowest digits of a large amount.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS CUR, b AS CUR, c AS CUR, zero AS CUR
  a = 0.3333 : b = 0.3333
  c = a * b : PRINT "product "; c; " "; a * b; " "; CCUR(0.3333) * CCUR(0.3333)
  a = 0.0001 : b = 0.5 : PRINT "half up "; a * b; " "; CCUR(0.0001) * CCUR(0.5)
  a = -0.0001 : PRINT "half down "; a * b; " "; CCUR(-0.0001) * CCUR(0.5)
  b = 0.4999 : PRINT "below half "; a * b; " "; CCUR(-0.0001) * CCUR(0.4999)
  a = 1 : b = 3 : PRINT "thirds "; a / b; " "; (a + a) / b; " "; -(a + a) / b; " "; CCUR(2) / CCUR(-3)
  a = 123456789.1234 : b = 2.5 : PRINT "exact "; a * b; " "; CCUR(123456789.1234) * CCUR(2.5)
  a = 12345678901.2345 : b = 67890.1234 : c = a * b : PRINT "large "; c; " err"; ERR
  a = 1234.5678 : b = -8.765 : PRINT "quotient "; a / b; " "; CCUR(1234.5678) / CCUR(-8.765)
  a = 0.0003 : b = 0.0002 : PRINT "small "; a / b; " "; -a / (b + b + b + b + b + b)
  a = 100 : b = 0.0003 : PRINT "by small "; a / b
  a = 922337203685477.5807 : b = 1 : PRINT "top "; a * b; " "; a * -b; " "; a / b; " err"; ERR
  a = 922337203685477 : b = 2
  c = a * b : PRINT "over "; c; " err"; ERR : ERRCLEAR
  a = -922337203685477.5807 : a = a - 0.0001 : b = -1
  c = a * b : PRINT "lowest by -1 "; c; " err"; ERR : ERRCLEAR
  b = -0.5 : c = a / b : PRINT "lowest by -0.5 "; c; " err"; ERR : ERRCLEAR
  b = 0.0001 : c = 922337203685477 : c = c / b : PRINT "quotient over "; c; " err"; ERR : ERRCLEAR
  c = 7 : c = c / zero : PRINT "by zero "; c; " err"; ERR : ERRCLEAR
  TRY
    a = 500000000000 : b = 500000 : c = a * b
    PRINT "not reached"
  CATCH
    PRINT "try "; ERR; " "; ERROR$(ERR)
  END TRY
END FUNCTION
