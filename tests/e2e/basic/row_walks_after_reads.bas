' A loop over a row of a two-dimensional array, after or beside a read of
' an element of that row: the address the inner loop steps along the row
' starts from the row's offset, which the read computes too. Elements of
' LONG, DOUBLE and QUAD, zero-based and 1 TO n bounds, a read before the
' inner loop and one inside the innermost loop while the middle loop walks
' the row, and fraction-free elimination, which reads the pivot column of
' each row it walks. A row walk counting down, followed by a store into
' the row, at -O3 where the two row offsets are one value.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, j AS LONG, k AS LONG, s AS LONG, t AS DOUBLE
  LOCAL prev AS QUAD, f AS QUAD
  ' LONG elements, bounds 0 TO 2
  DIM m(2, 2) AS LONG
  m(2, 1) = 3 : m(2, 2) = 4
  FOR i = 2 TO 2
    s = m(i, 1)
    FOR j = 1 TO 2
      m(i, j) = m(i, j) + 10
    NEXT
  NEXT
  PRINT s; " "; m(2, 1); " "; m(2, 2)

  ' DOUBLE elements, every row
  DIM d(3, 3) AS DOUBLE
  FOR i = 0 TO 3
    FOR j = 0 TO 3
      d(i, j) = i * 4 + j + 0.5
    NEXT
  NEXT
  FOR i = 0 TO 3
    t = d(i, 0)
    FOR j = 1 TO 3
      d(i, j) = d(i, j) - t
    NEXT
  NEXT
  FOR i = 0 TO 3
    PRINT d(i, 0); " "; d(i, 1); " "; d(i, 2); " "; d(i, 3)
  NEXT

  ' 1 TO n bounds, counting down the rows
  DIM b(1 TO 3, 1 TO 4) AS LONG
  FOR i = 1 TO 3
    FOR j = 1 TO 4
      b(i, j) = i * 10 + j
    NEXT
  NEXT
  FOR i = 3 TO 1 STEP -1
    s = b(i, 4)
    FOR j = 1 TO 4
      b(i, j) = b(i, j) * 2 + s
    NEXT
  NEXT
  FOR i = 1 TO 3
    PRINT b(i, 1); " "; b(i, 2); " "; b(i, 3); " "; b(i, 4)
  NEXT

  ' A read of the walked row inside the innermost loop while the middle
  ' loop writes that row
  DIM c(1 TO 3, 1 TO 3) AS LONG
  FOR i = 1 TO 3
    FOR j = 1 TO 3
      c(i, j) = i + j
    NEXT
  NEXT
  FOR i = 1 TO 3
    FOR j = 1 TO 3
      c(i, j) = c(i, j) * 3
      FOR k = 1 TO 3
        s = s + c(i, k)
      NEXT
    NEXT
  NEXT
  PRINT s
  FOR i = 1 TO 3
    PRINT c(i, 1); " "; c(i, 2); " "; c(i, 3)
  NEXT

  ' Fraction-free elimination of a 4 by 4 matrix: its determinant
  DIM q(1 TO 4, 1 TO 4) AS QUAD
  q(1, 1) = 2 : q(1, 2) = 1 : q(1, 3) = 3 : q(1, 4) = -1
  q(2, 1) = 4 : q(2, 2) = -1 : q(2, 3) = 2 : q(2, 4) = 5
  q(3, 1) = -2 : q(3, 2) = 3 : q(3, 3) = 1 : q(3, 4) = 2
  q(4, 1) = 6 : q(4, 2) = 2 : q(4, 3) = -3 : q(4, 4) = 1
  prev = 1
  FOR k = 1 TO 3
    FOR i = k + 1 TO 4
      f = q(i, k)
      FOR j = k + 1 TO 4
        q(i, j) = (q(i, j) * q(k, k) - f * q(k, j)) \ prev
      NEXT
      q(i, k) = 0
    NEXT
    prev = q(k, k)
  NEXT
  PRINT "det "; q(4, 4)

  ' The row walked, then one of its elements updated from the read before
  ' the walk; a second array read by column afterwards
  DIM w(4, 1 TO 7) AS QUAD
  DIM v(1 TO 7, 1 TO 5) AS LONG
  FOR i = 1 TO 7
    FOR j = 1 TO 5
      v(i, j) = i + j
    NEXT
  NEXT
  FOR i = 1 TO 7
    s = v(i, 3)
    FOR j = 1 TO 5
      v(i, j) = v(i, j) * 3 + i
    NEXT
    v(i, 5) = v(i, 5) + s
  NEXT
  FOR i = 1 TO 7
    FOR j = 1 TO 4
      w(j, i) = w(j, i) + w(j - 1, i) * 3 + i * v(j, j)
    NEXT j
  NEXT
  PRINT v(7, 5); " "; w(4, 7)

  ' Counting down the rows and along each, then a store into the row
  DIM e(1 TO 3, 1 TO 2) AS LONG
  FOR i = 3 TO 1 STEP -1
    FOR j = 2 TO 1 STEP -1
      e(i, j) = e(i, j) + 10
    NEXT
    e(i, 1) = e(i, 1) + 5
  NEXT
  PRINT e(1, 1); " "; e(1, 2); " "; e(3, 1); " "; e(3, 2)
END FUNCTION
