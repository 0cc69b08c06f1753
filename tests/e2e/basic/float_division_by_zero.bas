' "/" by zero raises error 11 "Division by zero" at run time for every kind
' of operand (DOUBLE, SINGLE, a DOUBLE by a LONG, a LONG by a LONG, a VARIANT),
' for a divisor of either sign of zero and whatever the dividend, also in a
' function: without a handler ERR is 11 and the quotient 0; TRY and ON
' ERROR GOTO take the error. Other divisions are untouched.
FUNCTION Ratio(BYVAL a AS DOUBLE, BYVAL b AS DOUBLE) AS DOUBLE
  FUNCTION = a / b
END FUNCTION

FUNCTION RatioOrCode(BYVAL a AS LONG, BYVAL b AS LONG) AS DOUBLE
  TRY
    FUNCTION = a / b
  CATCH
    FUNCTION = -ERR
  END TRY
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL a, b, nz AS DOUBLE
  LOCAL s AS SINGLE
  LOCAL z, n AS LONG
  LOCAL v, w AS VARIANT
  a = 5 : b = 0 : z = 0 : s = 2.5 : n = 7 : v = 9 : w = 0
  nz = -1 * b
  ERRCLEAR : PRINT "5/0="; a / b; " err"; ERR
  ERRCLEAR : PRINT "-5/0="; (0 - a) / b; " err"; ERR
  ERRCLEAR : PRINT "0/0="; b / b; " err"; ERR
  ERRCLEAR : PRINT "5/-0="; a / nz; " err"; ERR
  ERRCLEAR : PRINT "single/0="; s / b; " err"; ERR
  ERRCLEAR : PRINT "double/long 0="; a / z; " err"; ERR
  ERRCLEAR : PRINT "long/long 0="; n / z; " err"; ERR
  ERRCLEAR : PRINT "variant/variant 0="; VARIANT#(v / w); " err"; ERR
  ERRCLEAR : PRINT "variant/long 0="; VARIANT#(v / z); " err"; ERR
  ERRCLEAR : PRINT "variant/double 0="; VARIANT#(v / b); " err"; ERR
  ERRCLEAR : PRINT "sum after="; 1 + a / b; " err"; ERR
  ERRCLEAR : PRINT "function 5/0="; Ratio(a, b); " err"; ERR
  ERRCLEAR : PRINT "caught 7/0="; RatioOrCode(n, z)
  PRINT "caught 7/2="; RatioOrCode(n, 2)
  ERRCLEAR : PRINT "7/2="; (a + 2) / (b + 2); " err"; ERR
  PRINT "-1/4="; (0 - 1) / (a - 1); " err"; ERR
  PRINT "variant 9/2="; VARIANT#(v / 2); " err"; ERR
  ON ERROR GOTO Handler
  a = n / z
  PRINT "not reached"
  EXIT FUNCTION
Handler:
  PRINT "on error "; ERR; " "; ERROR$(ERR)
END FUNCTION
