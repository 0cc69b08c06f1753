' Integer "\" and MOD of variables give what the same operators give on
' constants: the quotient cut toward zero and a remainder with the sign of
' the dividend; a divisor of 0 raises error 11 (with no handler ERR keeps
' it, the result is 0 and the program goes on), and the lowest QUAD divided
' by -1 wraps to itself with a remainder of 0.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS QUAD, b AS QUAD, i AS LONG, m AS QUAD, n AS LONG
  a = 7 : b = 0
  PRINT "by zero"; a \ b; a MOD b; -a \ b
  PRINT "err"; ERR : ERRCLEAR
  m = -9223372036854775807 - 1 : b = -1
  PRINT "lowest"; m \ b; m MOD b; " "; a \ b; a MOD b
  PRINT "folded"; (-9223372036854775807 - 1) \ -1; (-9223372036854775807 - 1) MOD -1
  FOR i = -3 TO 3
    b = i
    PRINT a \ b; " "; a MOD b; " "; -a \ b; " "; -a MOD b; " | ";
  NEXT
  PRINT "err"; ERR : ERRCLEAR
  n = 0
  PRINT "long"; 100 \ n; 100 MOD n; 100 \ (n + 3); 100 MOD (n + 3)
END FUNCTION
