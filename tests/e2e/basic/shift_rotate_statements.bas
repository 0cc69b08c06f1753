' SHIFT LEFT/RIGHT and ROTATE LEFT/RIGHT change the variable in place: a
' shift as the SHL and SHR operators compute it (the count AND 63), a
' rotation in the variable's own width as the ROTATE builtin does for 64
' bits. Every direction and width (BYTE, WORD, DWORD, LONG, QUAD), counts
' of 0, the width and beyond, and negative ones, counts from variables,
' array elements, record fields, BYREF parameters and GLOBALs.
TYPE Reg
  flags AS WORD
  value AS QUAD
END TYPE
GLOBAL g AS DWORD

SUB Twice(BYREF x AS WORD)
  SHIFT LEFT x, 1
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, w AS WORD, d AS DWORD, l AS LONG, q AS QUAD, n AS LONG, i AS LONG
  LOCAL r AS Reg
  DIM cells(2) AS QUAD

  b = 15 : SHIFT LEFT b, 4 : PRINT "byte shl4="; b;
  SHIFT LEFT b, 1 : PRINT " shl1="; b;
  SHIFT RIGHT b, 3 : PRINT " shr3="; b;
  SHIFT LEFT b, 8 : PRINT " shl8="; b
  b = &H81 : ROTATE LEFT b, 1 : PRINT "byte rol1="; HEX$(b);
  ROTATE RIGHT b, 1 : PRINT " ror1="; HEX$(b);
  ROTATE RIGHT b, 4 : PRINT " ror4="; HEX$(b);
  ROTATE LEFT b, 8 : PRINT " rol8="; HEX$(b);
  ROTATE LEFT b, 11 : PRINT " rol11="; HEX$(b);
  ROTATE LEFT b, -3 : PRINT " rol-3="; HEX$(b)

  w = &HF00F : SHIFT LEFT w, 4 : PRINT "word shl4="; HEX$(w);
  w = &HF00F : SHIFT RIGHT w, 4 : PRINT " shr4="; HEX$(w);
  w = &H8001 : ROTATE LEFT w, 1 : PRINT " rol1="; HEX$(w);
  w = &H8001 : ROTATE RIGHT w, 1 : PRINT " ror1="; HEX$(w);
  w = &H1234 : ROTATE LEFT w, 20 : PRINT " rol20="; HEX$(w)

  d = &H80000001 : SHIFT LEFT d, 1 : PRINT "dword shl1="; HEX$(d);
  d = &H80000001 : SHIFT RIGHT d, 31 : PRINT " shr31="; d;
  d = &H80000001 : ROTATE LEFT d, 1 : PRINT " rol1="; HEX$(d);
  d = &H80000001 : ROTATE RIGHT d, 1 : PRINT " ror1="; HEX$(d);
  d = &H12345678 : ROTATE LEFT d, 8 : PRINT " rol8="; HEX$(d)

  l = -16 : SHIFT RIGHT l, 2 : PRINT "long sar2="; l;
  l = 3 : SHIFT LEFT l, 62 : PRINT " shl62="; HEX$(l);
  l = 1 : SHIFT LEFT l, 65 : PRINT " shl65="; l
  q = 1 : ROTATE RIGHT q, 1 : PRINT "quad ror1="; HEX$(q);
  q = -2 : ROTATE LEFT q, 1 : PRINT " rol1="; q;
  q = &H0123456789ABCDEF : ROTATE LEFT q, 16 : PRINT " rol16="; HEX$(q);
  ROTATE RIGHT q, 16 : PRINT " back="; HEX$(q);
  q = 5 : SHIFT LEFT q, 0 : ROTATE LEFT q, 0 : PRINT " by0="; q

  ' Counts from variables, and a loop that walks one bit round a byte.
  b = 1 : n = 3
  FOR i = 1 TO 8
    ROTATE LEFT b, n
    PRINT HEX$(b); " ";
  NEXT
  PRINT
  ' Elements, fields, a BYREF parameter and a GLOBAL.
  cells(0) = 1 : cells(1) = 6 : SHIFT LEFT cells(1), 2 : ROTATE RIGHT cells(2 - 2), 1
  PRINT "element="; cells(1); " "; HEX$(cells(0))
  r.flags = &HC000 : ROTATE LEFT r.flags, 2 : r.value = 40 : SHIFT RIGHT r.value, 3
  PRINT "field="; HEX$(r.flags); " "; r.value
  w = &H4001 : Twice w : PRINT "byref="; HEX$(w)
  g = &HFFFFFFFF : SHIFT LEFT g, 4 : ROTATE LEFT g, 4 : PRINT "global="; HEX$(g)
END FUNCTION
