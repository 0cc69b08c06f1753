' An array declared empty (DIM a() AS T) and sized later by REDIM counts
' from 0, as every array sized without TO does: LBOUND is 0, and ARRAY
' SORT, ARRAY SCAN, JOIN$ and SPLIT see element 0. "lo TO hi" sets the
' lower bound; SPLIT into an array that had one starts it at 0 again.
GLOBAL names() AS STRING

SUB Fill()
  REDIM names(2)
  names(0) = "carol" : names(1) = "alice" : names(2) = "bob"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, r AS LONG
  DIM a() AS LONG
  PRINT "empty: "; LBOUND(a); " "; UBOUND(a)
  REDIM a(2)
  a(0) = 3 : a(1) = 2 : a(2) = 1
  ARRAY SORT a()
  PRINT "sorted: "; LBOUND(a); " "; UBOUND(a); " "; a(0); a(1); a(2)
  ARRAY SCAN a(), 1, r
  PRINT "scan 1 at"; r
  DIM s() AS STRING
  REDIM s(2)
  s(0) = "x" : s(1) = "y" : s(2) = "z"
  PRINT "joined: "; JOIN$(s(), ",")
  ARRAY SORT s(), DESCEND
  PRINT "descending: "; JOIN$(s(), ",")
  Fill
  ARRAY SORT names()
  PRINT "global: "; LBOUND(names); " "; JOIN$(names(), " ")
  DIM d() AS DOUBLE
  REDIM d(1 TO 3)
  d(1) = 2.5 : d(2) = 0.5 : d(3) = 1.5
  ARRAY SORT d()
  PRINT "from 1: "; LBOUND(d); " "; UBOUND(d); " "; d(1) * 10; d(2) * 10; d(3) * 10
  REDIM d(3)
  PRINT "redim again: "; LBOUND(d); " "; UBOUND(d)
  DIM t() AS STRING
  REDIM t(2 TO 4)
  t(2) = "old"
  SPLIT "p,q,r", "," INTO t()
  PRINT "split: "; LBOUND(t); " "; UBOUND(t); " "; JOIN$(t(), "+")
  SPLIT "one two", " " INTO u()
  PRINT "split new: "; LBOUND(u); " "; UBOUND(u); " "; u(0)
END FUNCTION
