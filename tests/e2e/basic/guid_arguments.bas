' A GUID is an argument as any value is: a BYREF GUID parameter is the
' caller's GUID place (a variable or a record's field), a BYVAL one the
' routine's own copy, and GUID$ of a text is lent as a temporary.
TYPE Rec
  id AS GUID
  n AS LONG
END TYPE
SUB ShowG(g AS GUID)
  PRINT "show "; GUID$(g)
  g = GUID$("{FFFFFFFF-0000-0000-0000-000000000000}")
END SUB
SUB SetG(BYREF g AS GUID)
  g = GUID$("{00000000-0000-0000-0000-000000000001}")
END SUB
FUNCTION Head(BYREF g AS GUID) AS STRING
  FUNCTION = MID$(GUID$(g), 2, 8)
END FUNCTION
FUNCTION Same(BYVAL a AS GUID, BYVAL b AS GUID) AS LONG
  FUNCTION = (GUID$(a) = GUID$(b))
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL a AS GUID, r AS Rec
  a = GUID$("{12345678-1234-5678-9ABC-DEF012345678}")
  ShowG a
  PRINT "kept "; GUID$(a)
  ShowG GUID$("{AAAAAAAA-1234-5678-9ABC-DEF012345678}")
  PRINT Head(a); " "; Head(GUID$("{BBBBBBBB-1234-5678-9ABC-DEF012345678}"))
  r.id = a
  PRINT Head(r.id); Same(a, r.id); Same(a, GUID$("{00000000-0000-0000-0000-000000000001}"))
  SetG r.id
  PRINT GUID$(r.id)
  SetG a
  PRINT GUID$(a)
END FUNCTION
