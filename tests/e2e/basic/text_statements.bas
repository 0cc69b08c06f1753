' The string statements REPLACE, MID$ =, LSET, RSET, SPLIT and PARSE, and
' JOIN$ of the arrays SPLIT fills.
SUB Shout(s AS STRING)
  REPLACE "a" WITH "A" IN s
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, a AS STRING, b AS STRING, n AS LONG, q AS QUAD, i AS LONG
  LOCAL f AS STRING * 4

  s = "a-b-c"
  REPLACE "-" WITH "+" IN s
  PRINT "replace [" + s + "]"
  REPLACE "+" IN s
  PRINT "replace removes [" + s + "]"
  f = "abab"
  REPLACE "a" WITH "xyz" IN f
  PRINT "replace fixed [" + f + "]"
  s = "banana"
  Shout s
  PRINT "replace by reference [" + s + "]"

  s = "abcdef"
  MID$(s, 2, 3) = "XYZW"
  PRINT "mid$ = [" + s + "]"
  MID$(s, 5, 9) = "1234"
  PRINT "mid$ = at the end [" + s + "]"
  MID$(s, 1, -1) = "pq"
  PRINT "mid$ = negative count [" + s + "]"
  MID$(s, 9, 1) = "!"
  PRINT "mid$ = past the end [" + s + "]"

  s = "12345"
  LSET s = "ab"
  PRINT "lset [" + s + "]"
  RSET s = "ab"
  PRINT "rset [" + s + "]"
  LSET s = "abcdefgh"
  PRINT "lset cut [" + s + "]"
  f = "ab"
  RSET f = "x"
  PRINT "rset fixed [" + f + "]"

  s = "x,y,z"
  SPLIT s, USING "," INTO parts()
  PRINT "split" + STR$(UBOUND(parts)) + " [" + JOIN$(parts(), "/") + "]"
  FOR i = 0 TO UBOUND(parts)
    PRINT "  " + parts(i)
  NEXT
  a = "::"
  SPLIT "1::2::::3", a INTO pieces
  b = "|"
  PRINT "split delimiter" + STR$(UBOUND(pieces)) + " [" + JOIN$(pieces(), b) + "]"
  SPLIT "p,q", commas
  PRINT "split at commas [" + JOIN$(commas()) + "]"

  s = "x,42,y"
  PARSE s, ",", a, n, b
  PRINT "parse [" + a + "] " + STR$(n) + " [" + b + "]"
  PARSE s, ",", a, b BINARY
  PRINT "parse binary [" + a + "] [" + b + "]"
  s = "7;-8"
  PARSE s, ";", q, n
  PRINT "parse numbers" + STR$(q) + STR$(n)
END FUNCTION
