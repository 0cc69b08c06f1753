' A STRING * n or WSTRING * n variable, array element, record field or
' parameter always holds n characters: a shorter text stored into it is
' padded with blanks, a longer one cut, and a fresh one (LOCAL, DIM, REDIM,
' a new record, a GLOBAL, a STATIC) holds n blanks, whatever statement
' stores: assignment, LSET, RSET, MID$, INPUT, LINE INPUT, READ, GET #,
' INPUT #, SWAP, a record copy, a BYREF parameter's store, the ARRAY
' statements. LEN gives n, and PUT # then GET # give back the same value.
' A WSTRING * n counts UTF-16 units. STRINGZ * n keeps up to n - 1
' characters and is not padded.
TYPE Rec
  id AS LONG
  nm AS STRING * 5
END TYPE

GLOBAL g AS STRING * 3

SUB Lengthen(s AS STRING)
  s = s & "-tail"
END SUB

SUB ByValue(BYVAL s AS STRING * 4)
  PRINT "byval given: ["; s; "]"; LEN(s);
  s = "z"
  PRINT " stored: ["; s; "]"; LEN(s)
END SUB

FUNCTION Counter() AS STRING
  STATIC c AS STRING * 2
  c = RTRIM$(c) + "c"
  FUNCTION = c
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL f AS STRING * 4, f2 AS STRING * 4, s AS STRING, w AS WSTRING * 3
  LOCAL z AS STRINGZ * 4, r AS Rec, r2 AS Rec, i AS LONG
  DIM a(2) AS STRING * 3

  PRINT "fresh: ["; f; "]"; LEN(f); " ["; a(1); "]"; LEN(a(1)); " ["; r.nm; "]"; LEN(r.nm); " ["; g; "]"; LEN(g)
  f = "ab" : PRINT "short: ["; f; "]"; LEN(f)
  f = "abcdefg" : PRINT "long: ["; f; "]"; LEN(f)
  f = "" : PRINT "empty: ["; f; "]"; LEN(f); " equals 4 blanks "; (f = SPACE$(4))
  a(1) = "k" : r.nm = "q" : g = "x"
  PRINT "element, field, global: ["; a(1); "] ["; r.nm; "] ["; g; "]"
  r2 = r : PRINT "record copy: ["; r2.nm; "]"; LEN(r2.nm)
  PRINT "static: ["; Counter(); "] ["; Counter(); "] ["; Counter(); "]"

  LSET f = "L" : PRINT "LSET: ["; f; "]"
  RSET f = "R" : PRINT "RSET: ["; f; "]"
  f = "abcd" : MID$(f, 2, 1) = "X" : PRINT "MID$: ["; f; "]"
  MID$(f2, 2, 2) = "YY" : PRINT "MID$ into a fresh one: ["; f2; "]"
  Lengthen f : PRINT "BYREF store: ["; f; "]"; LEN(f)
  ByValue "ab"
  s = "12" : SWAP s, f : PRINT "SWAP: f=["; f; "]"; LEN(f); " s=["; s; "]"
  READ f, a(2), r.nm : PRINT "READ: ["; f; "] ["; a(2); "] ["; r.nm; "]"
  INPUT f : PRINT "INPUT: ["; f; "]"; LEN(f)
  INPUT a(0) : PRINT "INPUT element: ["; a(0); "]"
  LINE INPUT r.nm : PRINT "LINE INPUT field: ["; r.nm; "]"

  w = "é" : PRINT "WSTRING * 3: ["; w; "]"; LEN(w)
  w = "abcdé" : PRINT "WSTRING * 3 cut: ["; w; "]"; LEN(w)
  z = "ab" : PRINT "STRINGZ * 4: ["; z; "]"; LEN(z)
  z = "abcdef" : PRINT "STRINGZ * 4 cut: ["; z; "]"; LEN(z)

  REDIM d(1) AS STRING * 2
  PRINT "REDIM: ["; d(0); "]"; LEN(d(1))
  DIM b(1 TO 3) AS STRING * 2
  b(1) = "zz" : b(3) = "a"
  ARRAY SORT b()
  PRINT "ARRAY SORT: ["; b(1); "]["; b(2); "]["; b(3); "] JOIN$: ["; JOIN$(b(), ","); "]"
  ARRAY INSERT b(), 1, "q"
  PRINT "ARRAY INSERT: ["; b(1); "]["; b(2); "]["; b(3); "]"

  OPEN "fixed_texts.dat" FOR BINARY AS #1
  f = "ab" : a(1) = "c" : r.nm = "de"
  PUT #1, 1, f : PUT #1, , a(1) : PUT #1, , r.nm
  PRINT "PUT wrote"; LOF(1); "bytes"
  f2 = "" : a(2) = "" : r2.nm = ""
  GET #1, 1, f2 : GET #1, , a(2) : GET #1, , r2.nm
  PRINT "GET: ["; f2; "]"; LEN(f2); " same "; (f2 = f); " ["; a(2); "] same "; (a(2) = a(1)); " ["; r2.nm; "] same "; (r2.nm = r.nm)
  CLOSE #1
  OPEN "fixed_texts.dat" FOR OUTPUT AS #1
  PRINT #1, "hi"
  PRINT #1, "worldwide"
  CLOSE #1
  OPEN "fixed_texts.dat" FOR INPUT AS #1
  INPUT #1, f : LINE INPUT #1, a(2)
  PRINT "INPUT #: ["; f; "] LINE INPUT #: ["; a(2); "]"
  CLOSE #1
  KILL "fixed_texts.dat"

  ' Stores in a loop hold their n characters and nothing grows.
  FOR i = 1 TO 50000
    f = LEFT$("abcdef", i MOD 7)
    a(i MOD 3) = f
  NEXT
  PRINT "loop: ["; f; "] ["; a(0); "]"
  DATA "hello world", "a", "bc"
END FUNCTION
