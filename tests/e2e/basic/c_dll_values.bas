' A BASIC program calling a C DLL built by mingw gcc (c_dll_values.cdll/)
' through DECLARE: every kind crosses at its own width and as the Windows
' x64 convention passes it. SINGLE arguments (in a register and on the
' stack) and results as 4-byte floats; BYTE, WORD and DWORD results cut to
' their width; CUR as its amount times 10000, EXT as a C double; BYREF
' places written by C in their own width (guard fields beside them keep
' their bytes); BYREF ASCIIZ lends the whole text of a STRINGZ * n, a
' STRING variable, an element and a field; an ASCIIZ result is a copy of
' the text at the returned address; TYPEs of SIZEOF 8 go by value, larger
' ones as the address of a copy the C side may change; CODEPTR callbacks
' called by C take and give SINGLE and BYTE values and a BYREF BYTE place.
DECLARE FUNCTION f_single LIB "cvals.dll" (BYVAL a AS SINGLE) AS QUAD
DECLARE FUNCTION f_single5 LIB "cvals.dll" (BYVAL a AS QUAD, BYVAL b AS QUAD, BYVAL c AS QUAD, BYVAL d AS QUAD, _
  BYVAL e AS SINGLE) AS QUAD
DECLARE FUNCTION f_mixed LIB "cvals.dll" (BYVAL a AS SINGLE, BYVAL b AS DOUBLE, BYVAL c AS SINGLE, _
  BYVAL d AS DOUBLE, BYVAL e AS SINGLE, BYVAL f AS DOUBLE) AS DOUBLE
DECLARE FUNCTION r_single LIB "cvals.dll" (BYVAL x AS QUAD) AS SINGLE
DECLARE FUNCTION r_byte LIB "cvals.dll" (BYVAL x AS QUAD) AS BYTE
DECLARE FUNCTION r_word LIB "cvals.dll" (BYVAL x AS QUAD) AS WORD
DECLARE FUNCTION r_dword LIB "cvals.dll" (BYVAL x AS QUAD) AS DWORD
DECLARE FUNCTION add8 LIB "cvals.dll" (BYVAL a AS BYTE, BYVAL b AS BYTE) AS BYTE
DECLARE FUNCTION cur_twice LIB "cvals.dll" (BYVAL amount AS CUR) AS CUR
DECLARE FUNCTION ext_third LIB "cvals.dll" (BYVAL x AS EXT) AS EXT
DECLARE FUNCTION narrow_in LIB "cvals.dll" (BYVAL b AS BYTE, BYVAL w AS WORD, BYVAL d AS DWORD) AS QUAD
DECLARE SUB bump LIB "cvals.dll" (BYREF b AS BYTE, BYREF w AS WORD, BYREF d AS DWORD, BYREF s AS SINGLE, _
  BYREF x AS DOUBLE, BYREF q AS QUAD)
DECLARE SUB zup LIB "cvals.dll" (BYREF s AS ASCIIZ)
DECLARE SUB zup64 LIB "cvals.dll" ALIAS "zup" (BYREF s AS ASCIIZ * 64)
DECLARE FUNCTION zlen LIB "cvals.dll" (BYVAL s AS ASCIIZ) AS QUAD
DECLARE FUNCTION s_retz LIB "cvals.dll" (BYVAL x AS QUAD) AS ASCIIZ
TYPE R1
  c AS BYTE
END TYPE
TYPE R4
  lo AS WORD
  hi AS WORD
END TYPE
TYPE R8
  a AS DWORD
  b AS DWORD
END TYPE
TYPE R12
  a AS DWORD
  b AS DWORD
  c AS DWORD
END TYPE
TYPE R16
  x AS QUAD
  y AS QUAD
END TYPE
DECLARE FUNCTION sv1 LIB "cvals.dll" (BYVAL r AS R1) AS QUAD
DECLARE FUNCTION sv4 LIB "cvals.dll" (BYVAL r AS R4) AS QUAD
DECLARE FUNCTION sv8 LIB "cvals.dll" (BYVAL r AS R8) AS QUAD
DECLARE FUNCTION sv12 LIB "cvals.dll" (BYVAL r AS R12) AS QUAD
DECLARE FUNCTION sv16 LIB "cvals.dll" (BYVAL r AS R16) AS QUAD
DECLARE FUNCTION sv8_fifth LIB "cvals.dll" (BYVAL a AS QUAD, BYVAL b AS QUAD, BYVAL c AS QUAD, BYVAL d AS QUAD, _
  BYVAL r AS R8) AS QUAD
DECLARE FUNCTION call_single LIB "cvals.dll" (BYVAL f AS QUAD, BYVAL a AS SINGLE) AS DOUBLE
DECLARE FUNCTION call_byte LIB "cvals.dll" (BYVAL f AS QUAD, BYVAL v AS DWORD) AS QUAD
TYPE Guarded
  b AS BYTE
  gb AS BYTE
  w AS WORD
  gw AS WORD
  d AS DWORD
  gd AS DWORD
  s AS SINGLE
  gs AS SINGLE
  x AS DOUBLE
  q AS QUAD
END TYPE
TYPE Texts
  z AS STRINGZ * 24
  s AS STRING
END TYPE

FUNCTION Twice(BYVAL x AS SINGLE, BYVAL y AS DOUBLE) AS SINGLE
  FUNCTION = x * 2 + y
END FUNCTION

FUNCTION Inc(BYREF b AS BYTE, BYVAL w AS WORD) AS BYTE
  b = b + 1
  FUNCTION = w
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL g AS Guarded, t AS Texts
  LOCAL b AS BYTE, w AS WORD, d AS DWORD, s AS SINGLE, x AS DOUBLE, q AS QUAD
  LOCAL z AS STRINGZ * 32, small AS STRINGZ * 4, text AS STRING
  LOCAL r1 AS R1, r4 AS R4, r8 AS R8, r12 AS R12, r16 AS R16
  DIM texts(2) AS STRING
  PRINT "f_single(2.5)="; f_single(2.5)
  PRINT "f_single5(1,2,3,4,2.5)="; f_single5(1, 2, 3, 4, 2.5)
  PRINT "f_mixed="; f_mixed(1, 2, 3, 4, 5, 6)
  PRINT "r_single(10)="; r_single(10)
  PRINT "r_byte(300)="; r_byte(300); " r_byte(-1)="; r_byte(-1)
  PRINT "r_word(70000)="; r_word(70000); " r_dword(-1)="; r_dword(-1)
  PRINT "add8(200,100)="; add8(200, 100)
  PRINT "cur_twice(1.2345)="; cur_twice(1.2345)
  PRINT "ext_third(1)="; ext_third(1)
  PRINT "narrow_in(255,65535,4294967295)="; narrow_in(255, 65535, 4294967295)
  g.b = 255 : g.w = 65535 : g.d = 4294967295 : g.s = 1.5 : g.x = 2.25 : g.q = 41
  g.gb = 170 : g.gw = 43690 : g.gd = 2863311530 : g.gs = -1
  bump g.b, g.w, g.d, g.s, g.x, g.q
  PRINT "fields: b="; g.b; " w="; g.w; " d="; g.d; " s="; g.s; " x="; g.x; " q="; g.q
  PRINT "guards: gb="; g.gb; " gw="; g.gw; " gd="; g.gd; " gs="; g.gs
  b = 254 : w = 65534 : d = 7 : s = 0.25 : x = 10 : q = -2
  bump b, w, d, s, x, q
  PRINT "locals: b="; b; " w="; w; " d="; d; " s="; s; " x="; x; " q="; q
  z = "hello world" : zup z : PRINT "STRINGZ * 32: "; z
  text = "dynamic text" : zup text : PRINT "STRING: "; text
  texts(1) = "element text" : zup texts(1) : PRINT "element: "; texts(1)
  t.z = "field buffer" : zup t.z : PRINT "STRINGZ field: "; t.z
  t.s = "field string" : zup t.s : PRINT "STRING field: "; t.s
  small = "abc" : zup small : PRINT "STRINGZ * 4: "; small
  text = "sixty four" : zup64 text : PRINT "ASCIIZ * 64 from STRING: "; text
  PRINT "zlen="; zlen("a text longer than eight")
  PRINT "s_retz(1)="; s_retz(1); "|"
  PRINT "s_retz(2)="; s_retz(2); "| s_retz(0)="; s_retz(0); "|"
  text = s_retz(1) : PRINT "into a STRING: "; text
  r1.c = 201 : r4.lo = 4 : r4.hi = 65535 : r8.a = 1234567 : r8.b = 89
  r12.a = 1 : r12.b = 2 : r12.c = 3 : r16.x = 3 : r16.y = 4
  PRINT "sv1="; sv1(r1); " sv4="; sv4(r4); " sv8="; sv8(r8)
  PRINT "sv12="; sv12(r12); " r12.a="; r12.a; " sv16="; sv16(r16); " r16.x="; r16.x
  PRINT "sv8_fifth="; sv8_fifth(1, 2, 3, 4, r8)
  PRINT "call_single="; call_single(CODEPTR(Twice), 1.25)
  PRINT "call_byte="; call_byte(CODEPTR(Inc), 41)
END FUNCTION
