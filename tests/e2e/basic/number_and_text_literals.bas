' Literals and the integer-division operator: "\" divides the two sides
' made integers (a float cut toward zero), binds like "*" and "/", and
' raises error 11 for a divisor of 0 (giving 0 with no handler) as "/"
' does; numbers with an exponent (1E3,
' 2.5e-3, 4E+2) are floats; "" inside a string literal is one quote; &H,
' &O and &B numbers in arithmetic.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, d AS DOUBLE, s AS STRING, q AS QUAD
  a = 17 : b = 5
  PRINT "17\5="; a \ b; " -17\5="; -a \ b; " 17\-5="; a \ -b; " 17\0="; a \ 0
  d = 7.9
  PRINT "7.9\2="; d \ 2; " 1+9\2*2="; 1 + 9 \ 2 * 2; " const="; 100 \ 7
  q = 1000000000000
  PRINT "q\7="; q \ 7
  d = 1E3 : PRINT "1E3="; FORMAT$(d); " 2.5e-3="; FORMAT$(2.5e-3); " 4E+2="; FORMAT$(4E+2)
  d = 1.5E2 * 2 : PRINT "1.5E2*2="; FORMAT$(d); " e-form var="; FORMAT$(d / 1E2)
  s = "say ""hi"" twice"
  PRINT s; " len="; LEN(s); " quote="; """"; " empty="; "["; ""; "]"
  PRINT "instr="; INSTR(s, """"); " chr34="; (CHR$(34) = """")
  PRINT "hex="; &HFF + 1; " oct="; &O17; " bin="; &B1010; " mixed="; &H10 * &B11 + &O7
END FUNCTION
