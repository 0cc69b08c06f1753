' A whole number past the 64-bit integers stored into an integer place by
' READ, INPUT, INPUT #, PARSE or VALI raises error 6 (Overflow) and the
' place gets 0, as the assignment of the same number does; a fraction is
' cut toward zero as the assignment cuts it. Inside the 64-bit range a
' BYTE, WORD or DWORD keeps the number modulo its width, whatever
' statement stores it (GET # too, which reads the place's own bytes).
' Variables, array elements, record fields and a GLOBAL alike.
TYPE Row
  b AS BYTE
  w AS WORD
  q AS QUAD
  c AS CUR
END TYPE
GLOBAL g AS LONG

SUB Show(label AS STRING, BYVAL v AS QUAD)
  PRINT label; "="; v; " err"; ERR
  ERRCLEAR
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL b AS BYTE, w AS WORD, dw AS DWORD, l AS LONG, q AS QUAD, c AS CUR, d AS DOUBLE, t AS STRING
  LOCAL r AS Row
  DIM a(2) AS BYTE
  DIM ql(2) AS QUAD

  ' The assignment these stores follow.
  d = 1E20 : b = 7 : b = d : Show "assign byte 1E20", b
  t = "99999999999999999999"
  l = 7 : l = VAL(t) : Show "assign long VAL", l

  ' READ: a number past the range, an integer past the range, a fraction,
  ' numbers a narrow kind wraps.
  DATA 1e20, 99999999999999999999, -2.5, 300, 70000, -1, 1e20, 1E20
  b = 7 : READ b : Show "read byte 1e20", b
  q = 7 : READ q : Show "read quad 99999999999999999999", q
  l = 7 : READ l : Show "read long -2.5", l
  READ a(1) : Show "read byte element 300", a(1)
  READ r.w : Show "read word field 70000", r.w
  READ dw : Show "read dword -1", dw
  g = 7 : READ g : Show "read global 1e20", g
  READ d : PRINT "read double 1E20="; d; " err"; ERR

  ' Console INPUT (the program's standard input).
  b = 7 : INPUT b : Show "input byte 1e20", b
  l = 7 : INPUT l : Show "input long 99999999999999999999", l
  w = 7 : INPUT w : Show "input word 99999999999999999999", w
  ql(2) = 7 : INPUT ql(2) : Show "input quad element -99999999999999999999", ql(2)
  r.q = 7 : INPUT r.q : Show "input quad field 1e19", r.q
  INPUT b : Show "input byte 300", b
  INPUT w : Show "input word 70000", w
  INPUT dw : Show "input dword -1", dw
  INPUT q : Show "input quad 9223372036854775807", q
  INPUT l : Show "input long 2.75", l
  INPUT c : PRINT "input cur 1.23456="; c; " err"; ERR

  ' INPUT # from a file the program writes first.
  OPEN "numbers.txt" FOR OUTPUT AS #1
  PRINT #1, "1e20"
  PRINT #1, "99999999999999999999, 99999999999999999999, -9223372036854775809"
  PRINT #1, "300, 70000, -1, -2.5, 12.34567"
  CLOSE #1
  OPEN "numbers.txt" FOR INPUT AS #1
  b = 7 : INPUT #1, b : Show "input# byte 1e20", b
  l = 7 : INPUT #1, l : Show "input# long 99999999999999999999", l
  w = 7 : INPUT #1, w : Show "input# word 99999999999999999999", w
  q = 7 : INPUT #1, q : Show "input# quad -9223372036854775809", q
  INPUT #1, a(2), r.w, dw, g, r.c
  Show "input# byte element 300", a(2)
  Show "input# word field 70000", r.w
  Show "input# dword -1", dw
  Show "input# global -2.5", g
  PRINT "input# cur field 12.34567="; r.c; " err"; ERR
  CLOSE #1

  ' PARSE and VALI read their texts the same way.
  t = "99999999999999999999,2"
  l = 7 : PARSE t, ",", l : Show "parse long 99999999999999999999", l
  t = "300,2" : PARSE t, ",", b : Show "parse byte 300", b
  t = "1e20,2" : q = 7 : PARSE t, ",", q : Show "parse quad 1e20", q
  t = "99999999999999999999" : Show "vali 99999999999999999999", VALI(t)
  t = "-1e30" : Show "vali -1e30", VALI(t)
  t = "9223372036854775807" : Show "vali 9223372036854775807", VALI(t)

  ' GET # reads the place's own bytes: a BYTE takes the low byte of what
  ' PUT # wrote, a WORD the low two.
  OPEN "numbers.bin" FOR BINARY AS #2
  q = 70000 + 256 * 256 * 256 : PUT #2, q
  SEEK #2, 1 : GET #2, b : Show "get byte of 16847216", b
  SEEK #2, 1 : GET #2, r.w : Show "get word field of 16847216", r.w
  SEEK #2, 1 : GET #2, a(0) : Show "get byte element of 16847216", a(0)
  CLOSE #2
END FUNCTION
