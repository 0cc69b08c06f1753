' TYPE SET target = source copies the source record's bytes into the
' target, as many as the smaller record holds: a larger target keeps its
' bytes past the source's end, a smaller one takes the source's first
' bytes. Between records of one TYPE it is a record assignment, which
' copies the texts the record holds.
TYPE Pair
  a AS LONG
  b AS LONG
END TYPE
TYPE Triple
  a AS LONG
  b AS LONG
  c AS LONG
END TYPE
TYPE Tag
  code AS DWORD
  name AS STRINGZ * 8
END TYPE
TYPE Named
  id AS LONG
  title AS STRING
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL p AS Pair, t AS Triple, g AS Tag, n AS Named, m AS Named
  t.a = 1 : t.b = 2 : t.c = 3
  p.a = 10 : p.b = 20
  TYPE SET t = p
  PRINT "triple from pair: a="; t.a; " b="; t.b; " c="; t.c
  t.a = 7 : t.b = 8 : t.c = 9
  TYPE SET p = t
  PRINT "pair from triple: a="; p.a; " b="; p.b
  g.code = 65 : g.name = "tag"
  TYPE SET p = g
  PRINT "pair from tag: a="; p.a; " b=&H"; HEX$(p.b)
  n.id = 4 : n.title = "first"
  TYPE SET m = n
  n.title = "changed"
  PRINT "named copy: id="; m.id; " title="; m.title; " source title="; n.title
END FUNCTION
