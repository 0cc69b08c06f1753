' ARRAY SCAN, INSERT, DELETE, REVERSE, SWAP, COPY, SHIFT and UNIQUE on
' fixed and dynamic arrays of integers, doubles and strings, over the
' bounds each array really has.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, r AS LONG, e AS LONG
  LOCAL t AS STRING

  ' A fixed array from 1 to 5.
  DIM a(1 TO 5) AS LONG
  FOR i = 1 TO 5: a(i) = i * 10: NEXT
  ARRAY INSERT a(), 2, 99
  GOSUB ShowA
  ARRAY SCAN a(), 99, r
  PRINT "scan 99:"; r
  ARRAY SCAN a() 12345, r
  PRINT "scan missing:"; r
  ARRAY DELETE a() 1
  GOSUB ShowA
  ARRAY REVERSE a()
  GOSUB ShowA
  ARRAY SWAP a() 1, 5
  GOSUB ShowA
  ARRAY SHIFT a(), 2, 7
  GOSUB ShowA
  ARRAY SHIFT a(), -3, 8
  GOSUB ShowA
  a(1) = 3: a(2) = 1: a(3) = 3: a(4) = 2: a(5) = 1
  ARRAY UNIQUE a()
  GOSUB ShowA

  ' A dynamic array from 2 to 6.
  DIM q() AS QUAD
  REDIM q(2 TO 6)
  FOR i = 2 TO 6: q(i) = 100 + i: NEXT
  ARRAY DELETE q(), 6
  ARRAY INSERT q(), 2, 1
  ARRAY SCAN q(), 104, r
  PRINT "scan 104:"; r
  FOR i = LBOUND(q) TO UBOUND(q): PRINT " "; q(i);: NEXT: PRINT
  q(3) = 1: q(4) = 1: q(5) = 7: q(6) = 7
  ARRAY UNIQUE q()
  PRINT "unique q:"; LBOUND(q); " to"; UBOUND(q); ":";
  FOR i = LBOUND(q) TO UBOUND(q): PRINT " "; q(i);: NEXT: PRINT

  ' Doubles compare as numbers.
  DIM d(3) AS DOUBLE
  d(0) = 1.5: d(1) = -0.25: d(2) = 1.5: d(3) = 2.75
  ARRAY SCAN d(), -0.25, r
  PRINT "scan -0.25:"; r
  ARRAY INSERT d() 0, 0.5
  ARRAY UNIQUE d()
  FOR i = 0 TO 3: PRINT STR$(d(i) * 100); " ";: NEXT: PRINT
  ARRAY SHIFT d() 1, 9.5
  FOR i = 0 TO 3: PRINT STR$(d(i) * 100); " ";: NEXT: PRINT

  ' Strings are copied and freed with their elements. An array made by
  ' REDIM counts from 0.
  REDIM s(4) AS STRING
  s(0) = "pear": s(1) = "fig": s(2) = "pear": s(3) = "kiwi": s(4) = "fig"
  ARRAY SCAN s(), "kiwi", r
  PRINT "scan kiwi:"; r
  ARRAY UNIQUE s()
  GOSUB ShowS
  ARRAY INSERT s(), 1, "lime"
  GOSUB ShowS
  ARRAY REVERSE s()
  GOSUB ShowS
  ARRAY SHIFT s(), -1, "end"
  GOSUB ShowS
  ARRAY DELETE s(), 0
  GOSUB ShowS
  ' A string array declared with DIM counts from 1.
  DIM c(1 TO 3) AS STRING
  ARRAY COPY s(), c()
  s(0) = "changed"
  FOR i = 1 TO 3: PRINT c(i); " ";: NEXT: PRINT
  ARRAY SWAP c() 1, 3
  FOR i = 1 TO 3: PRINT c(i); " ";: NEXT: PRINT
  DIM u() AS STRING
  REDIM u(3)
  u(0) = "zero": u(1) = "b": u(2) = "a": u(3) = "b"
  ARRAY UNIQUE u()
  PRINT "from"; LBOUND(u); " to"; UBOUND(u); ": "; u(0); " "; u(1); " "; u(2)

  ' Narrow integers and SINGLE elements.
  DIM b(3) AS BYTE
  b(0) = 1: b(1) = 200: b(2) = 3: b(3) = 200
  ARRAY REVERSE b()
  ARRAY SCAN b(), 3, r
  PRINT "bytes:"; b(0); " "; b(1); " "; b(2); " "; b(3); " scan 3:"; r
  DIM f(1 TO 3) AS SINGLE
  f(1) = 0.5: f(2) = 0.25: f(3) = 0.5
  ARRAY UNIQUE f()
  ARRAY SCAN f(), 0.25, r
  PRINT "singles:"; STR$(f(1) * 4); STR$(f(2) * 4); STR$(f(3) * 4); " scan 0.25:"; r

  ' COPY of numbers copies as many as both arrays hold.
  DIM w(1 TO 2) AS LONG
  ARRAY COPY a(), w()
  PRINT "copied:"; w(1); w(2)

  ' An array without elements keeps none.
  DIM none() AS LONG
  ARRAY UNIQUE none()
  ARRAY REVERSE none()
  PRINT "empty:"; LBOUND(none); UBOUND(none)

  ' A position outside the array raises error 9 and changes nothing.
  TRY
    ARRAY DELETE a(), 6
    PRINT "not reached"
  CATCH e
    PRINT "delete 6:"; e
  END TRY
  TRY
    ARRAY SWAP a() 0, 1
  CATCH e
    PRINT "swap 0:"; e
  END TRY
  GOSUB ShowA
  EXIT FUNCTION

ShowA:
  FOR i = 1 TO 5: PRINT a(i); " ";: NEXT: PRINT
  RETURN

ShowS:
  PRINT UBOUND(s); ":";
  FOR i = 0 TO UBOUND(s): PRINT " "; s(i);: NEXT: PRINT
  RETURN
END FUNCTION
