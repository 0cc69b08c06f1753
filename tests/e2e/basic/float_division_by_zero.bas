' Floating-point division by zero at run time gives 0, as the same division
' of constants folds to: whatever the dividend (negative, zero) and for a
' divisor of either sign of zero, in DOUBLE and SINGLE; other divisions
' are untouched.
FUNCTION PBMAIN() AS LONG
  LOCAL a, b, nz AS DOUBLE
  LOCAL s AS SINGLE
  LOCAL z AS LONG
  a = 5 : b = 0 : z = 0 : s = 2.5
  nz = -1 * b
  PRINT "fold 5/0.0="; FORMAT$(5 / 0.0)
  PRINT "5/0="; FORMAT$(a / b)
  PRINT "-5/0="; FORMAT$((0 - a) / b)
  PRINT "0/0="; FORMAT$(b / b)
  PRINT "5/-0="; FORMAT$(a / nz)
  PRINT "single/0="; FORMAT$(s / b)
  PRINT "double/long 0="; FORMAT$(a / z)
  PRINT "sum after="; FORMAT$(1 + a / b)
  PRINT "7/2="; FORMAT$((a + 2) / (b + 2))
  PRINT "-1/4="; FORMAT$((0 - 1) / (a - 1))
END FUNCTION
