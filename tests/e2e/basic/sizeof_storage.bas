' SIZEOF of a variable, a record field or an array element is the storage
' it takes: a record variable its TYPE's size, a STRINGZ * 20 twenty, a
' STRING * 12 twelve, a BYTE one, a DOUBLE eight, an element its 8-byte
' cell; SIZEOF of a type name gives the same sizes.
TYPE Rec
  a AS BYTE
  b AS DWORD
  name AS STRINGZ * 20
  total AS DOUBLE
END TYPE
SUB ShowParameter(BYREF r AS Rec)
  PRINT "SIZEOF(BYREF record)="; SIZEOF(r)
END SUB
FUNCTION PBMAIN() AS LONG
  LOCAL r AS Rec, z AS STRINGZ * 20, f AS STRING * 12, b AS BYTE, w AS WORD, d AS DOUBLE, q AS QUAD
  DIM arr(3) AS BYTE
  PRINT "SIZEOF(r)="; SIZEOF(r); " SIZEOF(Rec)="; SIZEOF(Rec)
  PRINT "SIZEOF(r.a)="; SIZEOF(r.a); " SIZEOF(r.b)="; SIZEOF(r.b); " SIZEOF(r.name)="; SIZEOF(r.name)
  PRINT "SIZEOF(z)="; SIZEOF(z); " SIZEOF(STRINGZ * 20)="; SIZEOF(STRINGZ * 20)
  PRINT "SIZEOF(f)="; SIZEOF(f); " SIZEOF(b)="; SIZEOF(b); " SIZEOF(w)="; SIZEOF(w)
  PRINT "SIZEOF(d)="; SIZEOF(d); " SIZEOF(q)="; SIZEOF(q); " SIZEOF(arr(1))="; SIZEOF(arr(1))
  PRINT "SIZEOF(r) + SIZEOF(b)="; SIZEOF(r) + SIZEOF(b)
  ShowParameter r
END FUNCTION
