' A STRING * n variable, GLOBAL, STATIC, array element and record field
' keeps one buffer of n characters for its life: assignment, LSET, RSET,
' MID$ =, REPLACE, SWAP, GET #, INPUT #, READ, a record copy and a BYREF
' STRING parameter copy into it, so the address VARPTR and STRPTR gave
' before still reads and writes the place's characters. A WSTRING * n or
' WSTRINGZ * n place that cuts a surrogate pair keeps U+FFFD for the half
' that stays. GET # that meets the end of its file part-way raises 62 and
' leaves its place as it was.
TYPE R
  a AS STRING * 4
  n AS LONG
END TYPE
GLOBAL g AS STRING * 5

SUB Grow(BYREF t AS STRING)
  t = t & "-and-more"
END SUB

FUNCTION Held(BYVAL at AS QUAD, BYVAL n AS LONG) AS STRING
  LOCAL i AS LONG, t AS STRING
  FOR i = 0 TO n - 1
    t = t & CHR$(PEEK(BYTE, at + i))
  NEXT
  FUNCTION = "[" & t & "]"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING * 6, p AS QUAD, q AS QUAD, r AS R, r2 AS R, line$
  STATIC st AS STRING * 3
  DIM a(3) AS STRING * 4
  p = VARPTR(s)
  s = "abc" : PRINT "assign "; Held(p, 6)
  s = "longer than six" : PRINT "cut "; Held(p, 6); STRPTR(s) = p
  LSET s = "L" : PRINT "lset "; Held(p, 6)
  RSET s = "R" : PRINT "rset "; Held(p, 6)
  MID$(s, 2, 2) = "xy" : PRINT "mid "; Held(p, 6)
  REPLACE "x" WITH "Q" IN s : PRINT "replace "; Held(p, 6)
  Grow s : PRINT "byref "; Held(p, 6)
  POKE$ p, "ZZ" : PRINT "poke$ ["; s; "]"
  DATA "read it"
  READ s : PRINT "read "; Held(p, 6)

  q = VARPTR(a(2))
  a(2) = "hi" : a(2) = "there!" : PRINT "element "; Held(q, 4)
  SWAP s, a(2) : PRINT "swap "; Held(p, 6); Held(q, 4)
  q = VARPTR(g) : g = "one" : g = "two22" : PRINT "global "; Held(q, 5)
  q = VARPTR(st) : st = "x" : st = "yyyy" : PRINT "static "; Held(q, 3)
  q = VARPTR(r.a) : r.a = "f" : r2.a = "gg" : r = r2 : PRINT "record copy "; Held(q, 4)

  OPEN "fixed_text_buffers.txt" FOR OUTPUT AS #1
  PRINT #1, "from a file"
  CLOSE #1
  OPEN "fixed_text_buffers.txt" FOR INPUT AS #1
  LINE INPUT #1, s
  CLOSE #1
  PRINT "line input # "; Held(p, 6)
  OPEN "fixed_text_buffers.txt" FOR BINARY AS #1
  GET #1, 1, s : PRINT "get # "; Held(p, 6)
  s = "before" : r.n = 77
  ERRCLEAR
  GET #1, 9, s : PRINT "get # past the end "; Held(p, 6); ERR
  ERRCLEAR
  GET #1, 11, r.n : PRINT "get # of a number past the end"; r.n; ERR
  CLOSE #1
  KILL "fixed_text_buffers.txt"

  ' U+1F600 takes two UTF-16 units: three units keep "ab" and U+FFFD.
  LOCAL w AS WSTRING * 3, z AS WSTRINGZ * 3, u AS WSTRING, pair AS STRING, i AS LONG
  pair = CHR$(&HF0, &H9F, &H98, &H80)
  w = "ab" & pair
  u = w
  PRINT "wstring * 3";
  FOR i = 1 TO LEN(u) : PRINT " "; HEX$(ASC(MID$(u, i, 1))); : NEXT : PRINT
  z = "a" & pair
  u = z
  PRINT "wstringz * 3";
  FOR i = 1 TO LEN(u) : PRINT " "; HEX$(ASC(MID$(u, i, 1))); : NEXT : PRINT
END FUNCTION
