' The ARRAY statements on CUR arrays move, store, find and order amounts
' (held as the amount times 10000); on STRING * n arrays SORT orders the
' texts and SCAN finds one; on VARIANT arrays REVERSE and SWAP move the
' values. SCAN gives the subscript found, or LBOUND - 1 when nothing
' matches. INSERT, DELETE and SWAP on an array that ERASE left without
' elements raise error 9, as a store into it does; a fixed array keeps its
' elements through ERASE and takes them.
SUB ShowCur(label AS STRING, c() AS CUR)
  LOCAL i AS LONG
  PRINT label;
  FOR i = LBOUND(c) TO UBOUND(c)
    PRINT " "; c(i);
  NEXT
  PRINT
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, n AS LONG, e AS LONG, k AS CUR
  DIM c(4) AS CUR
  c(0) = 2.5 : c(1) = -1.25 : c(2) = 0.0001 : c(3) = 3 : c(4) = 100
  ARRAY SCAN c(), 0.0001, n : PRINT "cur scan 0.0001:"; n
  k = -1.25 : ARRAY SCAN c(), k, n : PRINT "cur scan k:"; n
  ARRAY SCAN c(), 7.5, n : PRINT "cur scan 7.5:"; n
  ARRAY INSERT c(), 1, 7.75 : ShowCur "cur insert:", c()
  ARRAY SHIFT c(), 1, 9.5 : ShowCur "cur shift 1:", c()
  ARRAY SHIFT c(), -2, 0.5 : ShowCur "cur shift -2:", c()
  ARRAY DELETE c(), 0 : ShowCur "cur delete:", c()
  ARRAY SWAP c(), 0, 2 : ShowCur "cur swap:", c()
  ARRAY REVERSE c() : ShowCur "cur reverse:", c()
  ARRAY SORT c() : ShowCur "cur sort:", c()
  ARRAY SORT c(), DESCEND : ShowCur "cur descend:", c()
  REDIM u(5) AS CUR
  u(0) = 1.5 : u(1) = 2.5 : u(2) = 1.5 : u(3) = 0.0001 : u(4) = 2.5 : u(5) = 1.5
  ARRAY UNIQUE u() : ShowCur "cur unique:", u()

  DIM s(3) AS STRING * 4
  s(0) = "dddd" : s(1) = "bbbb" : s(2) = "aaaa" : s(3) = "cccc"
  ARRAY SORT s() : PRINT "fixed sort: "; s(0); " "; s(1); " "; s(2); " "; s(3)
  ARRAY SCAN s(), "cccc", n : PRINT "fixed scan cccc:"; n
  ARRAY SORT s(), DESCEND : PRINT "fixed descend: "; s(0); " "; s(1); " "; s(2); " "; s(3)
  DIM t(1 TO 3) AS STRING * 4
  t(1) = "abcd" : t(2) = "wxyz" : t(3) = "mnop"
  ARRAY SCAN t(), "zzzz", n : PRINT "fixed scan none:"; n
  ARRAY SCAN t(), "mnop", n : PRINT "fixed scan mnop:"; n

  DIM v(3) AS VARIANT
  v(0) = 1 : v(1) = "two" : v(2) = 3.5 : v(3) = "four"
  ARRAY REVERSE v() : PRINT "variant reverse: "; v(0); " "; v(1); " "; v(2); " "; v(3)
  ARRAY SWAP v(), 0, 3 : PRINT "variant swap: "; v(0); " "; v(1); " "; v(2); " "; v(3)

  DIM a() AS LONG
  REDIM a(3)
  ERASE a
  e = 0 : TRY : ARRAY INSERT a(), 0, 5 : CATCH e : END TRY : PRINT "erased insert: error "; e
  e = 0 : TRY : ARRAY DELETE a(), 0 : CATCH e : END TRY : PRINT "erased delete: error "; e
  e = 0 : TRY : ARRAY SWAP a(), 0, 1 : CATCH e : END TRY : PRINT "erased swap: error "; e
  DIM w() AS STRING
  REDIM w(2)
  ERASE w
  e = 0 : TRY : ARRAY INSERT w(), 0, "x" : CATCH e : END TRY : PRINT "erased text insert: error "; e
  e = 0 : TRY : a(0) = 1 : CATCH e : END TRY : PRINT "erased store: error "; e
  DIM f(2) AS LONG
  f(0) = 4 : f(1) = 6
  ERASE f
  ERRCLEAR
  ARRAY INSERT f(), 1, 5 : PRINT "fixed erased insert: "; f(0); " "; f(1); " "; f(2); " error "; ERR
END FUNCTION
