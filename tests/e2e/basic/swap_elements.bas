' SWAP with array elements: two elements, an element and a variable of its
' kind (either way round), texts (their pointers change places), doubles,
' and subscripts evaluated where the statement stands.
FUNCTION PBMAIN() AS LONG
  DIM a(3) AS LONG
  DIM s(2) AS STRING
  DIM d(2) AS DOUBLE
  LOCAL n AS LONG, t AS STRING, i AS LONG, x AS DOUBLE
  a(1) = 10 : a(2) = 20 : n = 5
  SWAP a(1), a(2)
  PRINT a(1); a(2)
  SWAP a(1), n
  PRINT a(1); n
  i = 3
  SWAP n, a(i)
  PRINT n; a(3)
  s(0) = "zero" : s(1) = "one" : t = "tee"
  SWAP s(0), s(1)
  SWAP t, s(2)
  PRINT s(0); " "; s(1); " ["; s(2); "] ["; t; "]"
  d(1) = 1.5 : x = 2.25
  SWAP d(1), x
  PRINT d(1) * 100; x * 100
  FOR i = 0 TO 1
    SWAP a(i), a(i + 1)
  NEXT
  PRINT a(0); a(1); a(2); a(3)
END FUNCTION
