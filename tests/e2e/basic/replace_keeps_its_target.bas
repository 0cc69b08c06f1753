' REPLACE whose result the heap cannot supply raises error 7 ("Out of
' memory") and keeps its target as it was, with or without a handler: a
' STRING variable, an array element, a record field, a WSTRING place (which
' REPLACE stores as an assignment does, as it does a STRINGZ * n). (A
' million blanks each replaced by 16 MiB make a text of 16 TiB, which no
' heap gives.) What fits is replaced.
TYPE Rec
  t AS STRING
  z AS STRINGZ * 12
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL u AS STRING, big AS STRING, w AS WSTRING, r AS Rec, e AS LONG, spaces AS STRING
  DIM a(2) AS STRING
  big = SPACE$(16777216)
  spaces = "[" & SPACE$(1000000) & "]"
  u = spaces : a(1) = spaces : r.t = spaces : w = spaces : r.z = "p q"

  REPLACE " " WITH big IN u
  PRINT "variable err="; ERR; " kept="; (u = spaces); " len="; LEN(u)
  ERRCLEAR
  REPLACE " " WITH big IN a(1)
  PRINT "element err="; ERR; " kept="; (a(1) = spaces)
  ERRCLEAR
  REPLACE " " WITH big IN r.t
  PRINT "field err="; ERR; " kept="; (r.t = spaces)
  ERRCLEAR
  TRY
    REPLACE " " WITH big IN u
    PRINT "not reached"
  CATCH e
    PRINT "try caught="; e; " kept="; (u = spaces)
  END TRY
  ERRCLEAR
  REPLACE " " WITH big IN w
  PRINT "wstring err="; ERR; " kept="; (w = spaces); " len="; LEN(w)
  ERRCLEAR
  REPLACE "[" WITH "<" IN u
  REPLACE "[" WITH "<" IN w
  REPLACE " " WITH "-" IN r.z
  PRINT "fits: "; LEFT$(u, 2); " "; LEFT$(w, 2); " "; r.z; " err="; ERR
END FUNCTION
