' A UNION may hold fixed STRINGZ and WSTRINGZ buffers beside numbers: they
' are bytes of the record, so a number stored over a text reads back as
' those bytes within the buffer's size, and a text stored over a number
' gives its bits. (A STRING, WSTRING or VARIANT field, which would hold a
' pointer, is refused in a UNION.)
UNION Cell
  z AS STRINGZ * 8
  w AS WSTRINGZ * 4
  q AS QUAD
  b AS BYTE
END UNION

TYPE Tagged
  kind AS LONG
  UNION
    text AS STRINGZ * 12
    number AS QUAD
  END UNION
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL c AS Cell, t AS Tagged, i AS LONG
  c.z = "ABCDEFGHIJ"
  PRINT "z="; c.z; " b="; c.b; " q="; HEX$(c.q)
  c.q = &H44434241
  PRINT "z="; c.z; " len="; LEN(c.z)
  c.w = "xyz"
  PRINT "w="; c.w; " b="; c.b
  FOR i = 1 TO 100000
    t.text = "hello"
    t.number = i
  NEXT
  PRINT "number="; t.number; " text length="; LEN(t.text)
  t.text = "hi"
  PRINT "text="; t.text; " number="; t.number; " sizes "; SIZEOF(Cell); " "; SIZEOF(Tagged)
END FUNCTION
