' A STRING * n variable passed to a BYREF STRING parameter keeps its
' length: what the routine stores through the reference comes back as n
' characters, cut or padded with blanks, as a store into the variable
' itself is. Elements and dynamic texts passed the same way keep whatever
' is stored.
SUB Store(s AS STRING, BYVAL t AS STRING)
  s = t
END SUB

FUNCTION Grow(BYREF s AS STRING) AS LONG
  s = s & " and a longer tail"
  FUNCTION = LEN(s)
END FUNCTION

SUB Twice(s AS STRING)
  Store s, s & s
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL f AS STRING * 4, g AS STRING * 1, d AS STRING, n AS LONG
  DIM a(2) AS STRING
  f = "abcdefgh" : PRINT "direct f=["; f; "] len="; LEN(f)
  Store f, "a longer text" : PRINT "store f=["; f; "] len="; LEN(f)
  Store f, "xy" : PRINT "short f=["; f; "] len="; LEN(f)
  n = Grow(f) : PRINT "grow f=["; f; "] len="; LEN(f)
  Twice f : PRINT "twice f=["; f; "]"
  Store g, "" : PRINT "empty g=["; g; "] len="; LEN(g)
  Store g, "qrs" : PRINT "g=["; g; "]"
  Store d, "a longer text" : PRINT "dynamic d=["; d; "] len="; LEN(d)
  Store a(1), "element text" : PRINT "a(1)=["; a(1); "]"
END FUNCTION
