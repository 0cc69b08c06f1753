' A GUID variable, field or GLOBAL holds the 16 bytes GUID$ of a text
' makes; GUID$ of it gives its 38-character text, and one GUID is assigned
' to another. A text that is no GUID gives a GUID of zeros.
TYPE Entry
  id AS GUID
  n AS LONG
END TYPE

GLOBAL gid AS GUID

SUB Renew()
  gid = GUID$("00000000-0000-0000-0000-0000000000AB")
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL a AS GUID, b AS GUID, e AS Entry
  a = GUID$("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}")
  PRINT "a "; GUID$(a); " length"; LEN(GUID$(a))
  b = a
  PRINT "b "; GUID$(b)
  PRINT "same bytes "; PEEK$(VARPTR(a), 16) = PEEK$(VARPTR(b), 16)
  PRINT "first byte "; HEX$(PEEK(BYTE, VARPTR(a))); " ninth "; HEX$(PEEK(BYTE, VARPTR(a) + 8))
  e.id = b : e.n = 7
  PRINT "field "; GUID$(e.id); " n"; e.n
  gid = e.id
  PRINT "global "; GUID$(gid)
  Renew
  PRINT "renewed "; GUID$(gid)
  PRINT "joined "; GUID$(a) & "|" & GUID$(gid)
  PRINT "of a text "; GUID$(GUID$(" {FFFFFFFF-0000-0000-0000-000000000001} "))
  b = GUID$("not a guid")
  PRINT "zeros "; GUID$(b)
  a = a
  PRINT "self "; GUID$(a)
END FUNCTION
