' Classic small algorithms: a sieve over a dynamic BYTE array sized by a
' parameter, a bubble sort of an array passed to a SUB with SWAP on its
' elements and an early EXIT FOR, and Euclid's GCD in QUAD with SWAP of
' BYVAL parameters.
FUNCTION Primes(BYVAL limit AS LONG) AS LONG
  LOCAL i AS LONG, j AS LONG, n AS LONG
  DIM flags(limit) AS BYTE
  FOR i = 2 TO limit
    IF flags(i) = 0 THEN
      n = n + 1
      j = i * 2
      WHILE j <= limit
        flags(j) = 1
        j = j + i
      WEND
    END IF
  NEXT
  FUNCTION = n
END FUNCTION
SUB BubbleSort(a() AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, j AS LONG, swapped AS LONG
  FOR i = n - 1 TO 1 STEP -1
    swapped = 0
    FOR j = 0 TO i - 1
      IF a(j) > a(j + 1) THEN SWAP a(j), a(j + 1) : swapped = 1
    NEXT
    IF swapped = 0 THEN EXIT FOR
  NEXT
END SUB
FUNCTION Gcd(BYVAL a AS QUAD, BYVAL b AS QUAD) AS QUAD
  DO WHILE b <> 0
    SWAP a, b
    b = b MOD a
  LOOP
  FUNCTION = a
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, s AS STRING
  PRINT "primes"; Primes(100); Primes(100000)
  DIM v(9) AS LONG
  FOR i = 0 TO 9 : v(i) = (i * 7 + 3) MOD 10 : NEXT
  BubbleSort v(), 10
  FOR i = 0 TO 9 : s = s + STR$(v(i)) : NEXT
  PRINT s
  PRINT "gcd"; Gcd(1071, 462); Gcd(17, 5); Gcd(0, 9)
END FUNCTION
