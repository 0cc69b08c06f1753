' A BYTE, WORD or DWORD variable holds its value modulo its width, as a
' record field of the same kind does, whichever statement writes it: an
' assignment, INCR and DECR, BIT SET, a BYVAL parameter given a wider value,
' a BYREF parameter, a GLOBAL, a FOR counter's final value and a value read
' back through its address. LONG and QUAD keep every bit.
TYPE Fields
  b AS BYTE
  w AS WORD
  d AS DWORD
END TYPE
GLOBAL gb AS BYTE

FUNCTION Low8(BYVAL v AS BYTE) AS LONG
  FUNCTION = v
END FUNCTION

SUB Bump(BYREF v AS WORD)
  v = v + 1
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, w AS WORD, d AS DWORD, l AS LONG, q AS QUAD, i AS LONG, total AS QUAD
  LOCAL f AS Fields
  b = 255 : b = b + 1 : PRINT "byte 255+1="; b;
  b = 0 : b = b - 1 : PRINT " 0-1="; b;
  b = 300 : PRINT " 300="; b;
  b = -1 : PRINT " -1="; b; " as hex "; HEX$(b)
  w = 70000 : PRINT "word 70000="; w;
  w = 65535 : w = w * 2 : PRINT " 65535*2="; w;
  w = -2 : PRINT " -2="; w
  d = -1 : PRINT "dword -1="; d;
  d = 4294967296 + 5 : PRINT " 2^32+5="; d;
  d = &HFFFFFFFF : d = d + d : PRINT " ffffffff*2="; HEX$(d)
  l = 5000000000 : q = -1 : PRINT "long="; l; " quad="; q
  ' The same values through record fields.
  f.b = 256 : f.w = 70000 : f.d = -1
  PRINT "fields="; f.b; " "; f.w; " "; f.d; " same:"; (f.b = 0) AND (f.w = 4464)
  ' Statements that write the variable.
  b = 250 : INCR b, 10 : PRINT "incr="; b;
  b = 3 : DECR b, 4 : PRINT " decr="; b;
  w = 0 : BIT SET w, 17 : BIT SET w, 3 : PRINT " bit set="; w
  PRINT "byval="; Low8(511); " "; Low8(-1);
  w = 65535 : Bump w : PRINT " byref="; w;
  gb = 257 : PRINT " global="; gb
  FOR b = 250 TO 255
    total = total + b
  NEXT
  PRINT "for total="; total; " after="; b
  ' Wrapping arithmetic in a loop: a checksum of bytes.
  b = 0
  FOR i = 1 TO 1000
    b = b + i
  NEXT
  PRINT "checksum="; b; " expected="; (500500 MOD 256)
  ' The slot itself holds the cut value.
  b = 511 : w = 65537 : d = 4294967297
  PRINT "memory="; PEEK(QUAD, VARPTR(b)); " "; PEEK(QUAD, VARPTR(w)); " "; PEEK(QUAD, VARPTR(d))
END FUNCTION
