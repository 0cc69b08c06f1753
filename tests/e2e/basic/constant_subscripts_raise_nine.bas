' A constant subscript outside an array's constant bounds is no compile
' error: the access raises error 9 (Subscript out of range) when it runs,
' as every subscript does, whether the bound is written as a number or as
' an equate; the compile warns at its line. Under TRY the CATCH takes it;
' with no handler the access is skipped and a read gives 0 or "".
%SIZE = 15
CONST Rows = 2

FUNCTION PBMAIN() AS LONG
  DIM t(0 TO 2) AS STRING
  DIM b(%SIZE) AS LONG
  DIM m(1 TO Rows, 3) AS LONG
  DIM n(-3 TO -1) AS QUAD
  TRY
    t(3) = "y"
    PRINT "not reached"
  CATCH
    PRINT "catch t(3): error "; ERR
  END TRY
  TRY
    b(16) = 5
  CATCH
    PRINT "catch b(16): error "; ERR
  END TRY
  TRY
    PRINT m(0, 1)
  CATCH
    PRINT "catch m(0, 1): error "; ERR
  END TRY
  TRY
    n(0) = 1
  CATCH
    PRINT "catch n(0): error "; ERR
  END TRY
  ' Inside the bounds the same constants reach their elements.
  t(2) = "last" : b(15) = 7 : m(2, 3) = 9 : n(-3) = -4
  PRINT t(2); " "; b(15); " "; m(2, 3); " "; n(-3)
  ERRCLEAR
  ' No handler: the store is skipped, the read gives nothing.
  b(-1) = 3
  PRINT "skipped, error "; ERR; " ["; t(5); "] "; b(99)
END FUNCTION
