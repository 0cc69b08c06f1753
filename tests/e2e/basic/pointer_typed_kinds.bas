' A typed pointer reads and writes the type it points at, in that type's
' width and kind: each number kind, a BOOL variable (through a QUAD PTR:
' it is 8 bytes) and the texts, reached through a
' pointer to a LOCAL between two guards, a record field, an array element
' and a BYVAL pointer parameter. The guards around each place must keep
' their values.
TYPE KINDS
  g1 AS BYTE
  b AS BYTE
  w AS WORD
  d AS DWORD
  s AS SINGLE
  e AS EXT
  c AS CUR
  z AS STRINGZ * 8
  g2 AS BYTE
END TYPE

SUB SetWord(BYVAL p AS WORD PTR, BYVAL v AS LONG)
  @p = v
END SUB

FUNCTION ReadSingle(BYVAL p AS SINGLE PTR) AS DOUBLE
  FUNCTION = @p
END FUNCTION

FUNCTION PBMAIN() AS LONG
  ' Narrow integers: a store writes its width only.
  LOCAL lo AS BYTE, b AS BYTE, hi AS BYTE
  LOCAL pb AS BYTE PTR
  lo = 1 : hi = 2 : b = 3
  pb = VARPTR(b)
  @pb = 9
  PRINT "byte"; @pb; lo; hi
  @pb = 300
  PRINT "byte wraps"; b; lo; hi
  LOCAL w AS WORD, w2 AS WORD, pw AS WORD PTR
  w2 = 7 : pw = VARPTR(w)
  @pw = 65537
  PRINT "word"; w; w2; @pw
  LOCAL dw AS DWORD, dw2 AS DWORD, pdw AS DWORD PTR
  dw2 = 5 : pdw = VARPTR(dw)
  @pdw = -1
  PRINT "dword"; dw; dw2; @pdw
  LOCAL q AS QUAD, pq AS QUAD PTR, l AS LONG, pl AS LONG PTR, n AS INTEGER, pn AS INTEGER PTR
  pq = VARPTR(q) : pl = VARPTR(l) : pn = VARPTR(n)
  @pq = -5000000000 : @pl = -7 : @pn = 12
  PRINT "quad long integer"; q; l; n; @pq + @pl + @pn
  LOCAL t AS BOOL, t2 AS BYTE, pt AS QUAD PTR
  t2 = 4 : pt = VARPTR(t)
  @pt = 1
  PRINT "bool"; t; t2; @pt
  ' Floats: the value, never its bits.
  LOCAL d AS DOUBLE, pd AS DOUBLE PTR
  d = 2.5 : pd = VARPTR(d)
  PRINT "double"; @pd
  @pd = 0.75
  PRINT "double stored"; d
  LOCAL sg AS SINGLE, sg2 AS SINGLE, ps AS SINGLE PTR
  sg = 1.5 : sg2 = -4 : ps = VARPTR(sg)
  PRINT "single"; @ps; ReadSingle(VARPTR(sg2))
  @ps = 3.25
  PRINT "single stored"; sg; sg2
  LOCAL x AS EXT, px AS EXT PTR
  x = 6.125 : px = VARPTR(x)
  PRINT "ext"; @px
  @px = @px * 2
  PRINT "ext stored"; x
  LOCAL c AS CUR, pc AS CUR PTR
  c = 12.5 : pc = VARPTR(c)
  PRINT "cur"; @pc
  @pc = 1.2345
  PRINT "cur stored"; c; @pc * 2
  ' Texts: a STRINGZ PTR reads the text up to its zero byte, a STRING PTR
  ' the text a STRING holds.
  LOCAL z AS STRINGZ * 16, pz AS STRINGZ PTR
  z = "hello" : pz = VARPTR(z)
  PRINT "stringz "; @pz; LEN(@pz)
  @pz = "bye now"
  PRINT "stringz stored "; z
  LOCAL z8 AS STRINGZ * 8, pz8 AS STRINGZ * 4 PTR
  pz8 = VARPTR(z8)
  @pz8 = "abcdef"
  PRINT "stringz * 4 stored "; z8; LEN(z8)
  LOCAL s AS STRING, pst AS STRING PTR
  s = "text" : pst = VARPTR(s)
  PRINT "string "; @pst; LEN(@pst)
  @pst = @pst & "!"
  PRINT "string stored "; s
  LOCAL v AS VARIANT, pv AS VARIANT PTR
  pv = VARPTR(v)
  @pv = "var"
  PRINT "variant "; v; " "; VARIANTVT(@pv)
  @pv = 42
  PRINT "variant"; v + 1
  ' A record's fields through pointers at them.
  LOCAL k AS KINDS, pkb AS BYTE PTR, pks AS SINGLE PTR, pke AS EXT PTR, pkc AS CUR PTR, pkz AS STRINGZ PTR
  k.g1 = 11 : k.g2 = 22
  pkb = VARPTR(k.b) : pks = VARPTR(k.s) : pke = VARPTR(k.e) : pkc = VARPTR(k.c) : pkz = VARPTR(k.z)
  @pkb = 255 : @pks = 0.5 : @pke = -1.25 : @pkc = 99.99 : @pkz = "field"
  PRINT "fields"; k.b; k.s; k.e; k.c; " "; k.z; k.g1; k.g2
  SetWord VARPTR(k.w), 70000
  PRINT "word field"; k.w; k.b; k.d
  PRINT "read back"; @pkb; @pks; @pke; @pkc; " "; @pkz
  ' Array elements (8-byte cells: a DOUBLE element is a double, a SINGLE
  ' element's first four bytes hold its float).
  DIM ad(3) AS DOUBLE, asg(3) AS SINGLE, al(3) AS LONG
  LOCAL pad AS DOUBLE PTR, pas AS SINGLE PTR, pal AS LONG PTR
  ad(1) = 1.5 : ad(2) = 2.5 : asg(2) = 0.25 : al(2) = 8
  pad = VARPTR(ad(1)) : pas = VARPTR(asg(2)) : pal = VARPTR(al(2))
  PRINT "elements"; @pad; @pas; @pal
  pad = pad + 8
  @pad = @pad + 10 : @pas = @pas * 4 : @pal = -@pal
  PRINT "elements stored"; ad(1); ad(2); asg(2); al(2); al(1); al(3)
END FUNCTION
