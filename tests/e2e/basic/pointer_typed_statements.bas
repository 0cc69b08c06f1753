' Every statement that takes a place takes @p, the place a typed pointer
' reaches, in the pointed-to type's width and kind: INCR and DECR, a FOR
' counter, READ, SWAP, BIT, SHIFT, ROTATE, LSET, RSET, MID$, REPLACE,
' INPUT, LINE INPUT, INPUT #, LINE INPUT #, GET #, PUT #, ARRAY SCAN's
' result, PARSE and a BYREF argument; @p.f
' reaches a field of the record a pointer to a TYPE points at. The statements
' that store a text they read (REPLACE, LINE INPUT) take the text a
' STRINGZ * n PTR reaches, which has a width.
TYPE REC
  tag AS BYTE
  n AS WORD
  v AS DOUBLE
  name AS STRINGZ * 8
  after AS BYTE
END TYPE

SUB Twice(BYREF d AS DOUBLE)
  d = d * 2
END SUB

SUB CountTo(BYVAL p AS BYTE PTR, BYVAL last AS LONG)
  FOR @p = 1 TO last
  NEXT @p
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, b2 AS BYTE, pb AS BYTE PTR
  LOCAL d AS DOUBLE, pd AS DOUBLE PTR, sg AS SINGLE, ps AS SINGLE PTR
  LOCAL w AS WORD, pw AS WORD PTR, c AS CUR, pc AS CUR PTR, other AS DOUBLE
  LOCAL s AS STRING, pst AS STRING PTR, z AS STRINGZ * 12, pz AS STRINGZ PTR, pzn AS STRINGZ * 12 PTR
  LOCAL r AS REC, pr AS REC PTR
  pb = VARPTR(b) : pd = VARPTR(d) : ps = VARPTR(sg) : pw = VARPTR(w) : pc = VARPTR(c)
  pst = VARPTR(s) : pz = VARPTR(z) : pzn = VARPTR(z) : pr = VARPTR(r)
  b2 = 77 : r.tag = 5 : r.after = 6

  b = 254 : INCR @pb : INCR @pb : PRINT "incr byte"; b; b2
  d = 1 : DECR @pd, 0.25 : INCR @pd, 2 : PRINT "decr incr double"; d
  c = 1.5 : INCR @pc, 0.0001 : PRINT "incr cur"; c
  sg = 2 : DECR @ps, 0.5 : PRINT "decr single"; sg

  FOR @pb = 1 TO 3
    PRINT "for"; b;
  NEXT
  PRINT " after"; b; b2
  FOR @pd = 0.5 TO 1.5 STEP 0.5
    PRINT " d"; d;
  NEXT @pd
  PRINT
  CountTo VARPTR(w), 4
  PRINT "for through a parameter"; w

  DATA 2.75, 300, "read text", 7
  READ @pd, @pb, @pst, @pr.n
  PRINT "read"; d; b; " "; s; r.n; r.tag; r.after

  other = 9.5 : d = 0.25
  SWAP @pd, other
  PRINT "swap"; d; other
  SWAP @pr.v, @pd
  PRINT "swap field"; r.v; d

  b = 4 : BIT SET @pb, 0 : BIT TOGGLE @pb, 2 : PRINT "bit"; b; b2
  w = 3 : SHIFT LEFT @pw, 3 : PRINT "shift"; w

  s = "hello"
  MID$(@pst, 2, 2) = "EY" : PRINT "mid "; s
  LSET @pst = "ab" : PRINT "lset ["; s; "]"
  RSET @pst = "cd" : PRINT "rset ["; s; "]"
  REPLACE "c" WITH "xyz" IN @pst : PRINT "replace ["; s; "]"
  z = "zebra"
  MID$(@pz, 1, 1) = "Z" : PRINT "mid stringz "; z
  REPLACE "e" WITH "EE" IN @pzn : PRINT "replace stringz "; z; LEN(z)

  d = 1.5 : Twice @pd : PRINT "byref"; d
  r.v = 4 : Twice @pr.v : PRINT "byref field"; r.v

  @pr.name = "rec" : @pr.tag = 300 : @pr.v = @pr.v + 0.5
  PRINT "fields "; r.name; r.tag; r.v; r.after; " "; @pr.name; @pr.tag

  INPUT "", @pd
  INPUT "", @pst
  PRINT "input"; d; " "; s
  LINE INPUT "", @pzn
  PRINT "line input "; z

  DIM a(4) AS LONG
  a(3) = 7 : b2 = 77
  ARRAY SCAN a(), 7, @pb
  PRINT "scan"; b; b2
  PARSE "1.5;258", ";", @pd, @pr.n
  PRINT "parse"; d; r.n; r.tag
  b = 129 : ROTATE LEFT @pb, 1 : PRINT "rotate"; b; b2

  OPEN "ptr_stmts.txt" FOR OUTPUT AS #1
  PRINT #1, "65539"
  PRINT #1, "line of text"
  PRINT #1, "12.5"
  CLOSE #1
  OPEN "ptr_stmts.txt" FOR INPUT AS #1
  INPUT #1, @pw
  LINE INPUT #1, @pzn
  INPUT #1, @pr.v
  CLOSE #1
  PRINT "input #"; w; " "; z; r.v
  KILL "ptr_stmts.txt"

  OPEN "ptr_stmts.bin" FOR BINARY AS #2
  d = 6.5 : w = 513 : z = "bin"
  PUT #2, 1, @pd
  PUT #2, , @pw
  PUT #2, , @pz
  CLOSE #2
  d = 0 : w = 0 : r.n = 0 : z = ""
  OPEN "ptr_stmts.bin" FOR BINARY AS #2
  GET #2, 1, @pd
  GET #2, , @pr.n
  CLOSE #2
  PRINT "get #"; d; r.n; r.tag; r.after
  KILL "ptr_stmts.bin"
END FUNCTION
