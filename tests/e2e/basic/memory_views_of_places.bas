' PEEK and POKE of every number kind through VARPTR of each kind of place:
' a variable, an array element, a record field, a GLOBAL, a STATIC, a BYREF
' and a BYVAL parameter. Each place holds its value in its kind's width, so
' PEEK of the kind reads the value the place holds and POKE of the kind
' writes the value the place gives next: a SINGLE is a 4-byte float, an EXT
' the double and two zero bytes, a CUR its amount (PEEK(CUR, ...) gives the
' amount, not the stored amount times 10000). Every line prints BYTE, WORD,
' DWORD, INTEGER, LONG, QUAD, SINGLE, DOUBLE, EXT and CUR in that order.
TYPE Kinds
  b AS BYTE
  w AS WORD
  dw AS DWORD
  i AS INTEGER
  l AS LONG
  q AS QUAD
  s AS SINGLE
  d AS DOUBLE
  e AS EXT
  c AS CUR
END TYPE

GLOBAL gb AS BYTE
GLOBAL gw AS WORD
GLOBAL gdw AS DWORD
GLOBAL gi AS INTEGER
GLOBAL gl AS LONG
GLOBAL gq AS QUAD
GLOBAL gs AS SINGLE
GLOBAL gd AS DOUBLE
GLOBAL ge AS EXT
GLOBAL gc AS CUR

' PEEK of each kind at the address of a place of that kind, in the order
' of the lines.
SUB PeekKinds(BYVAL label AS STRING, BYVAL pb AS QUAD, BYVAL pw AS QUAD, BYVAL pdw AS QUAD, BYVAL pi AS QUAD, _
              BYVAL pl AS QUAD, BYVAL pq AS QUAD, BYVAL ps AS QUAD, BYVAL pd AS QUAD, BYVAL pe AS QUAD, BYVAL pc AS QUAD)
  PRINT label; " peek "; PEEK(BYTE, pb); " "; PEEK(WORD, pw); " "; PEEK(DWORD, pdw); " "; PEEK(INTEGER, pi); " "; _
        PEEK(LONG, pl); " "; PEEK(QUAD, pq); " "; PEEK(SINGLE, ps); " "; PEEK(DOUBLE, pd); " "; PEEK(EXT, pe); " "; _
        PEEK(CUR, pc)
END SUB

' POKE of each kind at those addresses: 17, 513, 65537, -7, 99,
' 1234567890123, 2.5, 0.75, -1.25 (no EXT when pe is 0) and 2.5.
SUB PokeKinds(BYVAL pb AS QUAD, BYVAL pw AS QUAD, BYVAL pdw AS QUAD, BYVAL pi AS QUAD, BYVAL pl AS QUAD, _
              BYVAL pq AS QUAD, BYVAL ps AS QUAD, BYVAL pd AS QUAD, BYVAL pe AS QUAD, BYVAL pc AS QUAD)
  POKE BYTE, pb, 17
  POKE WORD, pw, 513
  POKE DWORD, pdw, 65537
  POKE INTEGER, pi, -7
  POKE LONG, pl, 99
  POKE QUAD, pq, 1234567890123
  POKE SINGLE, ps, 2.5
  POKE DOUBLE, pd, 0.75
  IF pe <> 0 THEN POKE EXT, pe, -1.25
  POKE CUR, pc, 2.5
END SUB

' Reads each parameter through its address, then writes new values there:
' the caller's places take them.
SUB ByReference(BYREF b AS BYTE, BYREF w AS WORD, BYREF dw AS DWORD, BYREF i AS INTEGER, BYREF l AS LONG, _
                BYREF q AS QUAD, BYREF s AS SINGLE, BYREF d AS DOUBLE, BYREF e AS EXT, BYREF c AS CUR, _
                BYVAL label AS STRING)
  PeekKinds label + " byref", VARPTR(b), VARPTR(w), VARPTR(dw), VARPTR(i), VARPTR(l), VARPTR(q), VARPTR(s), _
            VARPTR(d), VARPTR(e), VARPTR(c)
  PokeKinds VARPTR(b), VARPTR(w), VARPTR(dw), VARPTR(i), VARPTR(l), VARPTR(q), VARPTR(s), VARPTR(d), VARPTR(e), _
            VARPTR(c)
END SUB

' A BYVAL parameter is a place of the routine's own.
SUB ByValue(BYVAL b AS BYTE, BYVAL w AS WORD, BYVAL dw AS DWORD, BYVAL i AS INTEGER, BYVAL l AS LONG, _
            BYVAL q AS QUAD, BYVAL s AS SINGLE, BYVAL d AS DOUBLE, BYVAL e AS EXT, BYVAL c AS CUR)
  PeekKinds "byval", VARPTR(b), VARPTR(w), VARPTR(dw), VARPTR(i), VARPTR(l), VARPTR(q), VARPTR(s), VARPTR(d), _
            VARPTR(e), VARPTR(c)
  POKE SINGLE, VARPTR(s), 2.5
  POKE EXT, VARPTR(e), -1.25
  POKE CUR, VARPTR(c), 2.5
  PRINT "byval after poke "; s; " "; e; " "; c
END SUB

' A STATIC keeps its cell between calls; its address is that cell's.
SUB Statics()
  STATIC s AS SINGLE, e AS EXT, c AS CUR
  PRINT "static peek "; PEEK(SINGLE, VARPTR(s)); " "; PEEK(EXT, VARPTR(e)); " "; PEEK(CUR, VARPTR(c))
  POKE SINGLE, VARPTR(s), 0.1 + PEEK(SINGLE, VARPTR(s))
  POKE EXT, VARPTR(e), 0.25 + PEEK(EXT, VARPTR(e))
  POKE CUR, VARPTR(c), 1.5 + PEEK(CUR, VARPTR(c))
  PRINT "static after poke "; s; " "; e; " "; c
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, w AS WORD, dw AS DWORD, i AS INTEGER, l AS LONG, q AS QUAD
  LOCAL s AS SINGLE, d AS DOUBLE, e AS EXT, c AS CUR, r AS Kinds
  DIM ab(3) AS BYTE, aw(3) AS WORD, adw(3) AS DWORD, ai(3) AS INTEGER, al(3) AS LONG, aq(3) AS QUAD
  DIM asg(3) AS SINGLE, ad(3) AS DOUBLE, ae(3) AS EXT, ac(3) AS CUR

  ' Variables.
  b = 200 : w = 60000 : dw = 4000000000 : i = -5 : l = -123456 : q = -9000000000
  s = 0.1 : d = 0.1 : e = 0.25 : c = 1.5
  PeekKinds "var", VARPTR(b), VARPTR(w), VARPTR(dw), VARPTR(i), VARPTR(l), VARPTR(q), VARPTR(s), VARPTR(d), _
            VARPTR(e), VARPTR(c)
  PokeKinds VARPTR(b), VARPTR(w), VARPTR(dw), VARPTR(i), VARPTR(l), VARPTR(q), VARPTR(s), VARPTR(d), VARPTR(e), _
            VARPTR(c)
  PRINT "var after poke "; b; " "; w; " "; dw; " "; i; " "; l; " "; q; " "; s; " "; d; " "; e; " "; c
  ' POKE(code, address, value) writes as the statement does; an EXT's two
  ' bytes after its double are zero.
  POKE WORD, VARPTR(e) + 8, &HFFFF
  i = POKE(SINGLE, VARPTR(s), -0.5) + POKE(EXT, VARPTR(e), 3.25) + POKE(CUR, VARPTR(c), -0.0001)
  PRINT "var after poke() "; s; " "; e; " "; HEX$(PEEK(WORD, VARPTR(e) + 8)); " "; c

  ' Array elements.
  ab(2) = 200 : aw(2) = 60000 : adw(2) = 4000000000 : ai(2) = -5 : al(2) = -123456 : aq(2) = -9000000000
  asg(2) = 0.1 : ad(2) = 0.1 : ae(2) = 0.25 : ac(2) = 1.5
  ' An EXT element holds only its double: its 8-byte cell has no room for
  ' the two bytes after it.
  PeekKinds "element", VARPTR(ab(2)), VARPTR(aw(2)), VARPTR(adw(2)), VARPTR(ai(2)), VARPTR(al(2)), VARPTR(aq(2)), _
            VARPTR(asg(2)), VARPTR(ad(2)), VARPTR(ae(2)), VARPTR(ac(2))
  PokeKinds VARPTR(ab(2)), VARPTR(aw(2)), VARPTR(adw(2)), VARPTR(ai(2)), VARPTR(al(2)), VARPTR(aq(2)), _
            VARPTR(asg(2)), VARPTR(ad(2)), 0, VARPTR(ac(2))
  PRINT "element after poke "; ab(2); " "; aw(2); " "; adw(2); " "; ai(2); " "; al(2); " "; aq(2); " "; _
        asg(2); " "; ad(2); " "; ac(2); " neighbours "; asg(1); " "; asg(3)

  ' Record fields.
  r.b = 200 : r.w = 60000 : r.dw = 4000000000 : r.i = -5 : r.l = -123456 : r.q = -9000000000
  r.s = 0.1 : r.d = 0.1 : r.e = 0.25 : r.c = 1.5
  PeekKinds "field", VARPTR(r.b), VARPTR(r.w), VARPTR(r.dw), VARPTR(r.i), VARPTR(r.l), VARPTR(r.q), VARPTR(r.s), _
            VARPTR(r.d), VARPTR(r.e), VARPTR(r.c)
  PokeKinds VARPTR(r.b), VARPTR(r.w), VARPTR(r.dw), VARPTR(r.i), VARPTR(r.l), VARPTR(r.q), VARPTR(r.s), VARPTR(r.d), _
            VARPTR(r.e), VARPTR(r.c)
  PRINT "field after poke "; r.b; " "; r.w; " "; r.dw; " "; r.i; " "; r.l; " "; r.q; " "; r.s; " "; r.d; " "; _
        r.e; " "; r.c

  ' GLOBALs.
  gb = 200 : gw = 60000 : gdw = 4000000000 : gi = -5 : gl = -123456 : gq = -9000000000
  gs = 0.1 : gd = 0.1 : ge = 0.25 : gc = 1.5
  PeekKinds "global", VARPTR(gb), VARPTR(gw), VARPTR(gdw), VARPTR(gi), VARPTR(gl), VARPTR(gq), VARPTR(gs), _
            VARPTR(gd), VARPTR(ge), VARPTR(gc)
  PokeKinds VARPTR(gb), VARPTR(gw), VARPTR(gdw), VARPTR(gi), VARPTR(gl), VARPTR(gq), VARPTR(gs), VARPTR(gd), _
            VARPTR(ge), VARPTR(gc)
  PRINT "global after poke "; gb; " "; gw; " "; gdw; " "; gi; " "; gl; " "; gq; " "; gs; " "; gd; " "; ge; " "; gc

  ' BYREF parameters: the routine's VARPTR is the caller's place, whether
  ' that is a variable, a GLOBAL, a field or an element (an element goes as
  ' a copy and takes back what the routine left).
  b = 200 : w = 60000 : dw = 4000000000 : i = -5 : l = -123456 : q = -9000000000
  s = 0.1 : d = 0.1 : e = 0.25 : c = 1.5
  ByReference b, w, dw, i, l, q, s, d, e, c, "var"
  PRINT "var after byref "; b; " "; w; " "; dw; " "; i; " "; l; " "; q; " "; s; " "; d; " "; e; " "; c
  gb = 200 : gw = 60000 : gdw = 4000000000 : gi = -5 : gl = -123456 : gq = -9000000000
  gs = 0.1 : gd = 0.1 : ge = 0.25 : gc = 1.5
  ByReference gb, gw, gdw, gi, gl, gq, gs, gd, ge, gc, "global"
  PRINT "global after byref "; gb; " "; gw; " "; gdw; " "; gi; " "; gl; " "; gq; " "; gs; " "; gd; " "; ge; " "; gc
  r.b = 200 : r.w = 60000 : r.dw = 4000000000 : r.i = -5 : r.l = -123456 : r.q = -9000000000
  r.s = 0.1 : r.d = 0.1 : r.e = 0.25 : r.c = 1.5
  ByReference r.b, r.w, r.dw, r.i, r.l, r.q, r.s, r.d, r.e, r.c, "field"
  PRINT "field after byref "; r.b; " "; r.w; " "; r.dw; " "; r.i; " "; r.l; " "; r.q; " "; r.s; " "; r.d; " "; _
        r.e; " "; r.c
  ab(1) = 200 : aw(1) = 60000 : adw(1) = 4000000000 : ai(1) = -5 : al(1) = -123456 : aq(1) = -9000000000
  asg(1) = 0.1 : ad(1) = 0.1 : ae(1) = 0.25 : ac(1) = 1.5
  ByReference ab(1), aw(1), adw(1), ai(1), al(1), aq(1), asg(1), ad(1), ae(1), ac(1), "element"
  PRINT "element after byref "; ab(1); " "; aw(1); " "; adw(1); " "; ai(1); " "; al(1); " "; aq(1); " "; _
        asg(1); " "; ad(1); " "; ae(1); " "; ac(1)

  ' BYVAL parameters and STATICs.
  ByValue 200, 60000, 4000000000, -5, -123456, -9000000000, 0.1, 0.1, 0.25, 1.5
  Statics
  Statics
END FUNCTION
