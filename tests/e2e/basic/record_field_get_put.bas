' GET # and PUT # with a record field as the target or the value. GET
' fills the field in its own width, so the fields beside it keep their
' values (a BYTE takes 1 byte of the file, a WORD 2, a DWORD 4, a SINGLE
' 4); a STRING field takes as many bytes as it holds, a STRING * 3 field
' 3. PUT writes a field in that same width, as GET reads it back. A field
' of a record passed BYREF is filled in the caller's record.
TYPE Rec
  tag AS BYTE
  w AS WORD
  d AS DWORD
  id AS LONG
  f AS SINGLE
  v AS DOUBLE
  c AS CUR
  s AS STRING
  t AS STRING * 3
  last AS BYTE
END TYPE

SUB ReadTag(BYREF p AS Rec)
  OPEN "record_field_get_put.dat" FOR BINARY AS #2
  GET #2, 1, p.tag
  CLOSE #2
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Rec, q AS Rec, n AS QUAD, half AS SINGLE, x AS DOUBLE, money AS CUR
  LOCAL b AS BYTE, w AS WORD, f AS SINGLE, s AS STRING
  r.tag = 1 : r.w = 2 : r.d = 3 : r.id = 4 : r.f = 0.5 : r.v = 0.25 : r.c = 1.5
  r.s = "abcd" : r.t = "xyz" : r.last = 9
  n = &H0102030405060708
  half = 2.5 : x = 6.75 : money = 12.34
  OPEN "record_field_get_put.dat" FOR BINARY AS #1
  PUT #1, 1, n
  PUT #1, 9, half
  PUT #1, 13, x
  PUT #1, 21, money
  PUT #1, 29, "hello"

  GET #1, 1, r.tag
  PRINT "tag="; r.tag; " w="; r.w; " d="; r.d
  GET #1, 1, r.w
  PRINT "w="; r.w; " tag="; r.tag; " d="; r.d
  GET #1, 1, r.d
  PRINT "d="; r.d; " w="; r.w; " id="; r.id
  GET #1, 1, r.id
  PRINT "id="; r.id; " f="; r.f
  GET #1, 9, r.f
  PRINT "f="; r.f; " id="; r.id; " v="; r.v
  GET #1, 13, r.v
  GET #1, 21, r.c
  PRINT "v="; r.v; " c="; r.c
  GET #1, 29, r.s
  GET #1, 29, r.t
  PRINT "s="; r.s; " t="; r.t; " last="; r.last

  ' PUT of fields, each in its own width, read back into variables.
  r.tag = 200 : r.w = 60000 : r.f = 0.75
  PUT #1, 41, r.tag
  PUT #1, 42, r.w
  PUT #1, 44, r.f
  PUT #1, 48, r.t
  PRINT "size="; LOF(1)
  GET #1, 41, b
  GET #1, 42, w
  GET #1, 44, f
  s = "..."
  GET #1, 48, s
  PRINT "b="; b; " w="; w; " f="; f; " s="; s
  CLOSE #1

  q.w = 5
  ReadTag q
  PRINT "byref tag="; q.tag; " w="; q.w
END FUNCTION
