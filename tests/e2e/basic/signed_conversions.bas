' CINT and CLNG keep the 16 or 32 low bits of the value read as a signed
' number; CBYT, CWRD and CDWD keep 8, 16 or 32 bits without sign. A float
' is cut toward zero first, as a store into an integer cuts it. Each line
' gives the call on a variable, then on a constant (folded while
' compiling): the two agree.
FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, d AS DOUBLE, i AS INTEGER, l AS LONG

  q = -1 : PRINT "CINT(-1)="; CINT(q); " "; CINT(-1)
  q = 65535 : PRINT "CINT(65535)="; CINT(q); " "; CINT(65535)
  q = 32767 : PRINT "CINT(32767)="; CINT(q); " "; CINT(32767)
  q = 32768 : PRINT "CINT(32768)="; CINT(q); " "; CINT(32768)
  q = -32769 : PRINT "CINT(-32769)="; CINT(q); " "; CINT(-32769)
  q = 65536 : PRINT "CINT(65536)="; CINT(q); " "; CINT(65536)
  d = -2.5 : PRINT "CINT(-2.5)="; CINT(d); " "; CINT(-2.5)
  d = 40000.7 : PRINT "CINT(40000.7)="; CINT(d); " "; CINT(40000.7)

  q = -2 : PRINT "CLNG(-2)="; CLNG(q); " "; CLNG(-2)
  q = 4294967294 : PRINT "CLNG(4294967294)="; CLNG(q); " "; CLNG(4294967294)
  q = 2147483647 : PRINT "CLNG(2147483647)="; CLNG(q); " "; CLNG(2147483647)
  q = 2147483648 : PRINT "CLNG(2147483648)="; CLNG(q); " "; CLNG(2147483648)
  q = -2147483649 : PRINT "CLNG(-2147483649)="; CLNG(q); " "; CLNG(-2147483649)
  q = 4294967296 : PRINT "CLNG(4294967296)="; CLNG(q); " "; CLNG(4294967296)
  d = -3.9 : PRINT "CLNG(-3.9)="; CLNG(d); " "; CLNG(-3.9)

  q = -1
  PRINT "CBYT(-1)="; CBYT(q); " "; CBYT(-1)
  PRINT "CWRD(-1)="; CWRD(q); " "; CWRD(-1)
  PRINT "CDWD(-1)="; CDWD(q); " "; CDWD(-1)
  PRINT "CQUD(-1)="; CQUD(q); " "; CQUD(-1)
  q = 263 : PRINT "CBYT(263)="; CBYT(q); " "; CBYT(263)

  ' The signed results compare and store as the numbers they are.
  q = 65535
  i = CINT(q) : l = CLNG(q - 65536 + 4294967295)
  PRINT "stored "; i; " "; l; " below zero "; (CINT(q) < 0); " "; (CLNG(4294967295) < 0)
END FUNCTION
