' "^" binds tighter than "*", "/", "\" and MOD and chains left to right;
' a unary minus binds tighter still (-2 ^ 2 is 4). Folded and with
' variables, in an expression and through a function.
FUNCTION Poly(BYVAL x AS LONG) AS LONG
  ' 3x^2 + 2x + 1
  FUNCTION = 3 * x ^ 2 + 2 * x + 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, c AS LONG
  a = 2 : b = 3 : c = 4
  PRINT "2+3*4^2="; 2 + 3 * 4 ^ 2; " "; a + b * c ^ a
  PRINT "2*3^2="; 2 * 3 ^ 2; " "; a * b ^ a
  PRINT "100/5^2="; 100 / 5 ^ 2; " "; (a * 50) / (a + b) ^ a
  PRINT "2^3^2="; 2 ^ 3 ^ 2; " "; a ^ b ^ a
  PRINT "-2^2="; -2 ^ 2; " "; -a ^ 2
  PRINT "3 MOD 4^2="; 3 MOD 4 ^ 2; " "; b MOD c ^ a
  PRINT "4\2^2="; 4 \ 2 ^ 2; " "; c \ a ^ a
  PRINT "2^3*4="; 2 ^ 3 * 4; " "; a ^ b * c
  PRINT "Poly(2)="; Poly(2); " Poly(-1)="; Poly(-1)
END FUNCTION
