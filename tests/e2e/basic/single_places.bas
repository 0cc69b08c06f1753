' Every SINGLE place (variable, array element, record field, GLOBAL, STATIC,
' BYVAL and BYREF parameter, FUNCTION result) holds its value as a 4-byte
' float: SIZEOF gives 4, MEMORY COPY of SIZEOF bytes moves the value from
' one place to another, a C routine given a BYREF SINGLE reads and writes a
' float, and the statements that fill places (GET #, INPUT #, SWAP, INCR,
' FOR, the ARRAY statements, REDIM PRESERVE) keep the value. A value stored
' into a SINGLE is the float nearest it, printed in 7 digits; a DOUBLE that
' takes it holds that float's value.
DECLARE SUB TwiceInC ALIAS "c_twice_single" (BYREF x AS SINGLE)
DECLARE FUNCTION SingleBits ALIAS "c_single_bits" (BYREF x AS SINGLE) AS QUAD

TYPE Sample
  tag AS BYTE
  f AS SINGLE
  d AS DOUBLE
END TYPE

GLOBAL gs AS SINGLE

SUB Twice(BYREF x AS SINGLE)
  x = x * 2
END SUB

SUB Halve(BYREF x AS DOUBLE)
  x = x / 2
END SUB

SUB CopyInto(BYVAL source AS SINGLE, BYREF target AS SINGLE)
  MEMORY COPY VARPTR(source), VARPTR(target), SIZEOF(source)
END SUB

FUNCTION Third() AS SINGLE
  FUNCTION = 1 / 3
END FUNCTION

FUNCTION ReturnedThird() AS SINGLE
  RETURN 1 / 3
END FUNCTION

FUNCTION Counted() AS SINGLE
  STATIC calls AS SINGLE
  calls = calls + 0.5
  FUNCTION = PEEK(SINGLE, VARPTR(calls))
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS SINGLE, t AS SINGLE, d AS DOUBLE, r AS Sample, i AS LONG, n AS LONG, v AS VARIANT
  DIM a(5) AS SINGLE, b(5) AS DOUBLE, l(5) AS LONG

  ' Widths and the bytes a place holds.
  s = 1.5
  PRINT "sizeof "; SIZEOF(s); " "; SIZEOF(a(1)); " "; SIZEOF(r.f); " "; SIZEOF(gs)
  PRINT "bits "; HEX$(PEEK(DWORD, VARPTR(s))); " "; HEX$(SingleBits(s))

  ' MEMORY COPY of SIZEOF bytes from place to place; the places beside
  ' them keep their values.
  r.tag = 9 : r.d = 0.1
  MEMORY COPY VARPTR(s), VARPTR(a(2)), SIZEOF(s)
  MEMORY COPY VARPTR(a(2)), VARPTR(r.f), SIZEOF(a(2))
  MEMORY COPY VARPTR(r.f), VARPTR(gs), SIZEOF(r.f)
  CopyInto gs, t
  PRINT "copied "; a(2); " "; r.f; " "; gs; " "; t; " neighbours "; a(1); " "; a(3); " "; r.tag; " "; r.d
  POKE SINGLE, VARPTR(s), -0.75
  PRINT "poked "; s; " "; PEEK(SINGLE, VARPTR(s))

  ' BYREF: BASIC and C routines write the caller's place.
  s = 1.25 : Twice s : TwiceInC s
  a(1) = -3.5 : Twice a(1) : TwiceInC a(1)
  r.f = 0.75 : Twice r.f : TwiceInC r.f
  gs = 2 : Twice gs : TwiceInC gs
  PRINT "byref "; s; " "; a(1); " "; r.f; " "; gs
  s = 3 : Halve s : d = 3 : Twice d
  PRINT "other kinds "; s; " "; d

  ' Stored values are SINGLEs: rounded on the way in, in every place.
  s = 0.1 : d = s
  PRINT "rounded "; s; " "; d; " "; s = 0.1; " "; s = CSNG(0.1)
  a(0) = 16777217 : r.f = 16777217 : gs = 16777217
  PRINT "float nearest "; a(0); " "; r.f; " "; gs; " "; a(0) = 16777216
  PRINT "results "; Third(); " "; ReturnedThird(); " "; Third() = CSNG(1 / 3); " "; ReturnedThird() = Third()
  PRINT "static "; Counted(); " "; Counted(); " "; Counted()

  ' Statements that fill places.
  s = 0.5 : t = 8
  SWAP s, t
  INCR s : DECR t, 0.25
  SWAP a(0), a(1)
  PRINT "swap incr "; s; " "; t; " "; a(0); " "; a(1)
  FOR s = 0 TO 1 STEP 0.25 : PRINT s; " "; : NEXT : PRINT "counter "; s
  d = 1.5
  SWAP s, d
  PRINT "swap single double "; s; " "; d

  ' The ARRAY statements read and write the elements' floats.
  a(0) = 3 : a(1) = -1 : a(2) = 2.5 : a(3) = -7.25 : a(4) = 0 : a(5) = 10
  ARRAY SORT a()
  PRINT "sort"; : FOR i = 0 TO 5 : PRINT " "; a(i); : NEXT : PRINT
  ARRAY SORT a(), DESCEND
  PRINT "descend"; : FOR i = 0 TO 5 : PRINT " "; a(i); : NEXT : PRINT
  ARRAY SCAN a(), 2.5, n
  PRINT "scan "; n;
  ARRAY SCAN a(), 0.1, n
  PRINT " "; n;
  v = -7.25
  ARRAY SCAN a(), v, n
  PRINT " variant "; n
  ARRAY INSERT a(1), 9.5
  ARRAY SHIFT a(), 1, 0.5
  PRINT "insert shift"; : FOR i = 0 TO 5 : PRINT " "; a(i); : NEXT : PRINT
  ARRAY COPY a(), b()
  b(0) = 1.1
  ARRAY COPY b(), a()
  PRINT "copy"; : FOR i = 0 TO 5 : PRINT " "; a(i); " "; b(i); : NEXT : PRINT
  ARRAY COPY a(), l()
  l(5) = 42
  ARRAY COPY l(), a()
  PRINT "copy long"; : FOR i = 0 TO 5 : PRINT " "; a(i); : NEXT : PRINT
  a(1) = 42 : a(2) = -0
  ARRAY UNIQUE a()
  PRINT "unique"; : FOR i = 0 TO 5 : PRINT " "; a(i); : NEXT : PRINT
  REDIM q(2) AS SINGLE
  q(2) = 2.25
  REDIM PRESERVE q(4) AS SINGLE
  q(4) = q(2) * 2
  PRINT "redim "; q(2); " "; q(4); " "; PEEK(SINGLE, VARPTR(q(4)))

  ' Files: PUT # writes 4 bytes of each place, GET # and INPUT # fill them.
  s = 1.5 : a(1) = -2.25 : r.tag = 7 : r.f = 3.75 : r.d = 0.5 : gs = 6.5
  OPEN "single_places.bin" FOR BINARY AS #1
  PUT #1, , s
  PUT #1, , a(1)
  PUT #1, , r
  PUT #1, , gs
  PRINT "put bytes "; LOF(1)
  SEEK #1, 1
  GET #1, , t
  GET #1, , a(2)
  r.tag = 0 : r.f = 0 : r.d = 0
  GET #1, , r
  GET #1, , r.f
  PRINT "get "; t; " "; a(2); " "; r.tag; " "; r.f; " "; r.d
  CLOSE #1
  KILL "single_places.bin"
  OPEN "single_places.txt" FOR OUTPUT AS #1
  PRINT #1, "1.25, -0.5, 2.75, 0.1"
  CLOSE #1
  OPEN "single_places.txt" FOR INPUT AS #1
  INPUT #1, s, a(3), r.f, gs
  CLOSE #1
  KILL "single_places.txt"
  PRINT "input # "; s; " "; a(3); " "; r.f; " "; gs; " "; r.tag; " "; r.d; " "; HEX$(PEEK(DWORD, VARPTR(gs)))
END FUNCTION
