' Run-time errors of arithmetic: \, /, MOD or DIV by zero raises 11
' "Division by zero", and a floating value with no integer value (a NaN,
' or one outside the 64-bit range) raises 6 "Overflow" where it becomes an
' integer: a store into an integer variable or record field, a subscript,
' \, the C* conversions, INT, FIX and ROUND, a VARIANT read as an integer,
' a store into a CUR variable. A TRY block or ON ERROR GOTO takes the
' error; without a handler ERR keeps its number and the result is 0.
TYPE Pair
  a AS LONG
  b AS INTEGER
END TYPE

FUNCTION Divide(BYVAL a AS QUAD, BYVAL b AS QUAD) AS QUAD
  FUNCTION = a \ b
END FUNCTION

FUNCTION Shares(BYVAL total AS QUAD, BYVAL people AS QUAD) AS QUAD
  FUNCTION = DIV(total, people)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL z AS LONG, q AS QUAD, d AS DOUBLE, big AS DOUBLE, nan AS DOUBLE, c AS CUR, v AS VARIANT, p AS Pair
  DIM a(3) AS LONG
  z = 0 : big = 1E300 : nan = big * 1E10 : nan = nan - nan
  q = 7 \ z : PRINT "backslash "; q; " err"; ERR : ERRCLEAR
  q = 7 / z : PRINT "slash "; q; " err"; ERR : ERRCLEAR
  q = 7 MOD z : PRINT "mod "; q; " err"; ERR : ERRCLEAR
  q = Divide(9, z) : PRINT "in a function "; q; " err"; ERR : ERRCLEAR
  q = DIV(7, z) : PRINT "div "; q; " err"; ERR : ERRCLEAR
  q = Shares(12, z) : PRINT "div in a function "; q; " err"; ERR : ERRCLEAR
  q = Shares(12, 5) : PRINT "div fine "; q; " err"; ERR
  q = 7 \ 2 : PRINT "fine "; q; " err"; ERR
  q = big : PRINT "store "; q; " err"; ERR : ERRCLEAR
  q = nan : PRINT "nan "; q; " err"; ERR : ERRCLEAR
  p.a = -big : PRINT "field "; p.a; " err"; ERR : ERRCLEAR
  a(1) = 5 : q = a(big) : PRINT "subscript "; q; " err"; ERR : ERRCLEAR
  q = big \ 2 : PRINT "backslash float "; q; " err"; ERR : ERRCLEAR
  q = CQUD(big) : PRINT "cqud "; q; " err"; ERR : ERRCLEAR
  q = INT(nan) : PRINT "int "; q; " err"; ERR : ERRCLEAR
  q = FIX(-big) : PRINT "fix "; q; " err"; ERR : ERRCLEAR
  q = ROUND(big) : PRINT "round "; q; " err"; ERR : ERRCLEAR
  v = big : q = v : PRINT "variant "; q; " err"; ERR : ERRCLEAR
  c = big : PRINT "cur "; c; " err"; ERR : ERRCLEAR
  q = 1000000000000000 : c = q : PRINT "cur whole "; c; " err"; ERR : ERRCLEAR
  d = -9223372036854775808 : q = d : PRINT "lowest "; q; " err"; ERR
  d = 9.2233720368547748E18 : q = d : PRINT "highest "; q; " err"; ERR
  c = 922337203685477 : PRINT "cur top "; c; " err"; ERR
  TRY
    q = 1 \ z
    PRINT "not reached"
  CATCH
    PRINT "try "; ERR; " "; ERROR$(ERR)
  END TRY
  TRY
    z = big
    PRINT "not reached"
  CATCH
    PRINT "try "; ERR; " "; ERROR$(ERR)
  END TRY
  ON ERROR GOTO Handler
  q = 5 MOD z
  PRINT "not reached"
  EXIT FUNCTION
Handler:
  PRINT "on error "; ERR; " "; ERROR$(ERR)
END FUNCTION
