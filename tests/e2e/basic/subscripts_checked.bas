' Every element read and store checks its subscript against LBOUND and
' UBOUND. Outside them run-time error 9 (Subscript out of range) is raised:
' TRY and ON ERROR GOTO catch it; without a handler ERR is 9, a read gives
' 0, "" or an empty VARIANT and a store writes nothing, so the elements and
' every other array keep their values. Each element kind in a fixed array,
' then fixed, (lo TO hi), dynamic, never-sized, heap-sized, GLOBAL and
' parameter arrays, REDIM with reversed bounds, and the statements that
' take an element as their target.
GLOBAL gq() AS QUAD

' The subscripts tried: just below and above the bounds, and far away.
FUNCTION Bad(BYVAL k AS LONG) AS QUAD
  SELECT CASE k
    CASE 1
      FUNCTION = -1
    CASE 2
      FUNCTION = 3
    CASE 3
      FUNCTION = 1099511627776
    CASE ELSE
      FUNCTION = -4611686018427387904
  END SELECT
END FUNCTION

' Counts the error 9s of a store and a read at each bad subscript of a
' 3-element array of one kind; "read" sums what the reads gave.
SUB KindsWithoutHandler()
  LOCAL k AS LONG, hits AS LONG, i AS QUAD, n AS QUAD, f AS DOUBLE, t AS STRING
  DIM bt(2) AS BYTE, wd(2) AS WORD, dw(2) AS DWORD, it(2) AS INTEGER
  DIM lg(2) AS LONG, qd(2) AS QUAD, cu(2) AS CUR, sg(2) AS SINGLE
  DIM db(2) AS DOUBLE, ex(2) AS EXT, st(2) AS STRING, ws(2) AS WSTRING
  DIM va(2) AS VARIANT, pt(2) AS LONG PTR
  bt(1) = 1 : wd(1) = 2 : dw(1) = 3 : it(1) = 4 : lg(1) = 5 : qd(1) = 6 : cu(1) = 7
  sg(1) = 8 : db(1) = 9 : ex(1) = 10 : st(1) = "s" : ws(1) = "w" : va(1) = "v" : pt(1) = 12
  FOR k = 1 TO 4
    i = Bad(k)
    ERRCLEAR : bt(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + bt(i) : hits = hits + (ERR = 9)
    ERRCLEAR : wd(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + wd(i) : hits = hits + (ERR = 9)
    ERRCLEAR : dw(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + dw(i) : hits = hits + (ERR = 9)
    ERRCLEAR : it(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + it(i) : hits = hits + (ERR = 9)
    ERRCLEAR : lg(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + lg(i) : hits = hits + (ERR = 9)
    ERRCLEAR : qd(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + qd(i) : hits = hits + (ERR = 9)
    ERRCLEAR : cu(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + cu(i) : hits = hits + (ERR = 9)
    ERRCLEAR : pt(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + pt(i) : hits = hits + (ERR = 9)
    ERRCLEAR : sg(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : f = f + sg(i) : hits = hits + (ERR = 9)
    ERRCLEAR : db(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : f = f + db(i) : hits = hits + (ERR = 9)
    ERRCLEAR : ex(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : f = f + ex(i) : hits = hits + (ERR = 9)
    ERRCLEAR : st(i) = "x" + STR$(k) : hits = hits + (ERR = 9) : ERRCLEAR : t = t + st(i) : hits = hits + (ERR = 9)
    ERRCLEAR : ws(i) = "x" : hits = hits + (ERR = 9) : ERRCLEAR : t = t + ws(i) : hits = hits + (ERR = 9)
    ERRCLEAR : va(i) = 99 : hits = hits + (ERR = 9) : ERRCLEAR : n = n + VARIANTVT(va(i)) : hits = hits + (ERR = 9)
  NEXT
  PRINT "kinds: errors"; hits; " of 112, read"; n; f; " ["; t; "]"
  PRINT "kept:"; bt(1); wd(1); dw(1); it(1); lg(1); qd(1); cu(1); pt(1); sg(1); db(1); ex(1); " "; st(1); ws(1); va(1)
  PRINT "neighbours:"; bt(0) + bt(2) + wd(0) + wd(2) + lg(0) + lg(2) + qd(0) + qd(2) + db(0) + db(2); " ["; st(0); st(2); "]"
END SUB

' The same subscripts inside TRY: the handler sees 9 and the statement
' after the failing one does not run.
SUB KindsInTry()
  LOCAL k AS LONG, e AS LONG, caught AS LONG, ran AS LONG, i AS QUAD, n AS QUAD, t AS STRING
  DIM lg(2) AS LONG, db(2) AS DOUBLE, st(2) AS STRING, va(2) AS VARIANT
  FOR k = 1 TO 4
    i = Bad(k)
    TRY
      lg(i) = 1
      INCR ran
    CATCH e
      caught = caught + e
    END TRY
    TRY
      n = lg(i)
      INCR ran
    CATCH e
      caught = caught + e
    END TRY
    TRY
      db(i) = 1.5
      INCR ran
    CATCH e
      caught = caught + e
    END TRY
    TRY
      t = st(i)
      INCR ran
    CATCH e
      caught = caught + e
    END TRY
    TRY
      st(i) = "lost"
      INCR ran
    CATCH e
      caught = caught + e
    END TRY
    TRY
      va(i) = "lost"
      INCR ran
    CATCH e
      caught = caught + e
    END TRY
  NEXT
  PRINT "try: caught"; caught; " (24 x 9) ran"; ran; " err"; ERR
END SUB

' ON ERROR GOTO: the handler runs with ERR 9 and RESUME NEXT goes on
' after the failing statement.
FUNCTION WithHandler(BYVAL i AS LONG) AS LONG
  LOCAL seen AS LONG
  DIM a(1 TO 3) AS LONG
  ON ERROR GOTO Oops
  a(i) = 5
  seen = seen + a(i)
  FUNCTION = seen
  EXIT FUNCTION
Oops:
  seen = seen + 100 * ERR
  RESUME NEXT
END FUNCTION

SUB Shapes()
  LOCAL i AS QUAD, n AS QUAD, e AS LONG
  ' (lo TO hi): the elements below lo are outside the array.
  DIM r(2 TO 4) AS LONG
  r(2) = 20 : r(3) = 30 : r(4) = 40
  FOR i = 0 TO 6
    ERRCLEAR
    n = r(i)
    PRINT "r("; i; ")="; n; " err"; ERR
  NEXT
  ' Computed bounds.
  n = 3
  DIM d(n) AS LONG
  DIM h(n + 1 TO n + 3) AS LONG
  i = 4 : ERRCLEAR : d(i) = 1 : PRINT "dynamic above:"; ERR;
  i = 3 : ERRCLEAR : h(i) = 1 : PRINT " below lo:"; ERR;
  i = 5 : ERRCLEAR : h(i) = 55 : PRINT " inside:"; ERR; h(5); LBOUND(h); UBOUND(h)
  ' Never sized: every element is outside, and none shares a cell.
  DIM z() AS LONG
  ERRCLEAR
  z(1) = 10 : z(2) = 20 : z(3) = 30
  PRINT "never sized:"; z(1); z(2); z(3); " err"; ERR; LBOUND(z); UBOUND(z)
  REDIM z(2)
  z(1) = 10 : z(2) = 20
  ERASE z
  ERRCLEAR
  PRINT "erased:"; z(1); " err"; ERR; LBOUND(z); UBOUND(z)
  ' A fixed array too large for the frame.
  DIM big(100000) AS LONG
  big(100000) = 7
  i = 100001 : ERRCLEAR : big(i) = 8 : PRINT "large:"; big(100000); " err"; ERR
  ' A GLOBAL dynamic array and a parameter array.
  REDIM gq(1)
  i = 2 : ERRCLEAR : gq(i) = 3 : PRINT "global:"; ERR;
  Poke3 gq()
  PRINT " param:"; ERR; gq(0); gq(1)
  ' REDIM with a lower bound above the upper one raises 9 and keeps the array.
  REDIM r2(1 TO 3) AS LONG
  r2(3) = 33
  n = 5
  ERRCLEAR
  REDIM PRESERVE r2(n TO 2)
  PRINT "reversed:"; ERR; LBOUND(r2); UBOUND(r2); r2(3)
  TRY
    REDIM r2(n TO 2)
  CATCH e
    PRINT "reversed caught"; e
  END TRY
END SUB

SUB Poke3(a() AS QUAD)
  a(0) = 1
  a(3) = 2
END SUB

SUB Twice(BYREF x AS LONG)
  x = x * 2 + 1
END SUB

' Statements with an element as their target skip it when the subscript is
' outside: SWAP exchanges nothing, INCR changes nothing, a BYREF argument
' reaches a stand-in, and VARPTR gives 0.
SUB Targets()
  LOCAL i AS QUAD, n AS LONG
  DIM s(2) AS STRING, a(2) AS LONG
  s(0) = "zero" : s(1) = "one" : a(1) = 10
  i = 7
  ERRCLEAR : SWAP s(0), s(i) : PRINT "swap:"; ERR; " "; s(0);
  ERRCLEAR : SWAP s(i), s(1) : PRINT " "; ERR; " "; s(1)
  ERRCLEAR : INCR a(i) : PRINT "incr:"; ERR; a(0) + a(1) + a(2)
  ERRCLEAR : Twice a(i) : PRINT "byref:"; ERR; a(0) + a(1) + a(2)
  REDIM dd(2) AS LONG
  ERRCLEAR : PRINT "varptr:"; VARPTR(dd(5)) = 0; ERR; VARPTR(dd(2)) = VARPTR(dd(0)) + 16
  n = -1
  ERRCLEAR : a(n) = 1 : PRINT "negative:"; ERR; a(0) + a(1) + a(2)
END SUB

FUNCTION PBMAIN() AS LONG
  KindsWithoutHandler
  KindsInTry
  PRINT "handler:"; WithHandler(2); WithHandler(4); WithHandler(0)
  Shapes
  Targets
END FUNCTION
