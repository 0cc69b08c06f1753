' Records: an assignment copies the whole record and nothing past it (a
' BYTE field at the end of a small TYPE included), STRING fields get their
' own copies, a BYVAL record is the callee's own copy and a BYREF one the
' caller's, a GLOBAL record is both a copy's source and target, and a
' STRINGZ field holds its text within its size.
TYPE Tail
  a AS DWORD
  b AS BYTE
END TYPE
TYPE Person
  age AS LONG
  name AS STRING
END TYPE
TYPE Tag
  n AS QUAD
  code AS STRINGZ * 4
  after AS BYTE
END TYPE
GLOBAL gp AS Person

SUB Show(BYVAL p AS Person)
  p.name = p.name + "!"
  PRINT "show "; p.name; " "; p.age
END SUB

SUB Older(BYREF p AS Person)
  p.age = p.age + 1
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL x AS Tail, y AS Tail
  LOCAL guard AS LONG
  LOCAL p AS Person, q AS Person, r AS Person
  x.a = 7
  x.b = 200
  guard = 55
  y = x
  PRINT "tail "; y.a; " "; y.b; " "; guard
  p.age = 30
  p.name = "ann"
  q = p
  p.name = "bob"
  PRINT "copy "; q.name; " "; q.age; " "; p.name
  Show q
  PRINT "after byval "; q.name
  Older q
  PRINT "after byref "; q.age
  gp = q
  r = gp
  gp.name = "gil"
  PRINT "global "; r.name; " "; r.age; " "; gp.name
  q = q
  PRINT "self "; q.name
  ' A buffer field takes its text cut to its size; the field after it keeps
  ' its value.
  LOCAL t AS Tag
  t.after = 9
  t.code = "abcdef"
  PRINT "buffer field "; t.code; " "; t.after; " "; SIZEOF(Tag)
END FUNCTION
