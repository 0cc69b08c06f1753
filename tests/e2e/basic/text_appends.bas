' t = t & tail appends to t's own text, which grows in place: a million
' appends, zero bytes, the text appended to itself or a piece of itself,
' runs of + and &, empty tails, BYREF parameters, GLOBALs and FUNCTION
' results, a wide tail, and copies taken before an append that keep their
' text. A tail that calls a FUNCTION is joined as before.
GLOBAL g AS STRING

SUB AddTo(s AS STRING, BYVAL tail AS STRING)
  s = s & tail
END SUB

FUNCTION Built(BYVAL n AS LONG) AS STRING
  LOCAL i AS LONG
  FOR i = 1 TO n
    Built = Built & CHR$(48 + i MOD 10)
  NEXT i
END FUNCTION

FUNCTION Bang() AS STRING
  FUNCTION = "!"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, u AS STRING, c AS STRING, i AS LONG, sum AS QUAD
  LOCAL w AS WSTRING

  FOR i = 1 TO 1000000
    t = t & "x"
  NEXT i
  PRINT "million len="; LEN(t); " x count="; TALLY(t, "x"); " ends="; LEFT$(t, 2); RIGHT$(t, 2)

  t = ""
  FOR i = 0 TO 99999
    t = t & CHR$(i MOD 256)
  NEXT i
  FOR i = 1 TO LEN(t)
    sum = sum + ASC(t, i)
  NEXT i
  PRINT "bytes len="; LEN(t); " sum="; sum; " first="; ASC(t, 1); " 257th="; ASC(t, 257)

  t = "ab" & CHR$(0)
  FOR i = 1 TO 3
    t = t & t
  NEXT i
  PRINT "self len="; LEN(t); " zeros="; TALLY(t, CHR$(0)); " same="; (t = REPEAT$(8, "ab" & CHR$(0)))

  t = "hello"
  t = t & MID$(t, 2, 3)
  PRINT "piece="; t
  t = t + "a" + "b" & "c"
  PRINT "run="; t
  t = t & ""
  PRINT "empty tail="; t; " len="; LEN(t)

  u = t
  t = t & " more"
  PRINT "copy kept="; u; " appended="; t

  c = "const"
  c = c & "!"
  PRINT "from constant="; c; " constant still="; "const"

  u = ""
  FOR i = 1 TO 10000
    AddTo u, "yz"
  NEXT i
  PRINT "byref len="; LEN(u); " ends="; RIGHT$(u, 3)

  FOR i = 1 TO 1000
    g = g & "g"
  NEXT i
  PRINT "global len="; LEN(g)

  PRINT "function result="; Built(12); " len="; LEN(Built(100000))

  w = "wide"
  t = "narrow+"
  t = t & w
  PRINT "wide tail="; t

  t = "call"
  t = t & Bang() & Bang()
  PRINT "function tail="; t
END FUNCTION
