' Integer operators on variables (run time) beside the same operators on
' constants (folded while compiling): both sides of each line agree.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS QUAD, b AS QUAD

  ' ^ by squaring, wrapping in 64 bits; a negative exponent gives 1 for the
  ' base 1, +1 or -1 for the base -1, and 0 for any other base.
  a = 3 : b = 4
  PRINT "3^4 "; a ^ b; " "; 3 ^ 4
  a = 2 : b = 62
  PRINT "2^62 "; a ^ b; " "; 2 ^ 62
  a = 2 : b = 64
  PRINT "2^64 "; a ^ b; " "; 2 ^ 64
  a = -3 : b = 3
  PRINT "-3^3 "; a ^ b; " "; (-3) ^ 3
  a = 7 : b = 0
  PRINT "7^0 "; a ^ b; " "; 7 ^ 0
  a = 2 : b = -1
  PRINT "2^-1 "; a ^ b; " "; 2 ^ -1
  a = 1 : b = -5
  PRINT "1^-5 "; a ^ b; " "; 1 ^ -5
  a = -1 : b = -3
  PRINT "-1^-3 "; a ^ b; " "; (-1) ^ -3
  a = -1 : b = -4
  PRINT "-1^-4 "; a ^ b; " "; (-1) ^ -4
  a = 0 : b = -2
  PRINT "0^-2 "; a ^ b; " "; 0 ^ -2
  a = 3 : b = 4000000000000
  PRINT "3^4e12 "; a ^ b; " "; 3 ^ 4000000000000

  ' EQV and IMP are bitwise.
  a = 6 : b = 3
  PRINT "6 EQV 3 "; a EQV b; " "; 6 EQV 3
  a = 0 : b = 0
  PRINT "0 EQV 0 "; a EQV b; " "; 0 EQV 0
  a = 1 : b = 0
  PRINT "1 IMP 0 "; a IMP b; " "; 1 IMP 0
  a = 12 : b = 10
  PRINT "12 IMP 10 "; a IMP b; " "; 12 IMP 10

  ' ROTATE turns the 64-bit pattern left; the count is taken modulo 64.
  a = -2 : b = 1
  PRINT "-2 ROTATE 1 "; a ROTATE b; " "; -2 ROTATE 1
  a = 1 : b = 63
  PRINT "1 ROTATE 63 "; a ROTATE b; " "; 1 ROTATE 63
  a = 5 : b = 66
  PRINT "5 ROTATE 66 "; a ROTATE b; " "; 5 ROTATE 66
  a = 5 : b = -1
  PRINT "5 ROTATE -1 "; a ROTATE b; " "; 5 ROTATE -1

  ' IS compares for equality and gives 1 or 0.
  a = 4 : b = 4
  PRINT "4 IS 4 "; a IS b; " "; 4 IS 4
  b = 5
  PRINT "4 IS 5 "; a IS b; " "; 4 IS 5
END FUNCTION
