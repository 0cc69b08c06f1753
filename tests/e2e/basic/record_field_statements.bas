' Statements that store into a place they name, given a record field or an
' array element: SWAP, MID$ =, LSET, RSET, REPLACE, BIT SET / RESET /
' TOGGLE / CALC, ARRAY SCAN's result, READ$ #, PARSE, CATCH, VARIANT# and
' VARIANT$ of a VARIANT field, and PROCESS GET PRIORITY. Each stores into
' the field or element it names, in that place's own kind and width (a
' BYTE keeps 8 bits), and the fields beside it keep their values. A
' field written .name inside WITH is the WITH record's.
TYPE Item
  flags AS BYTE
  n AS LONG
  w AS WORD
  f AS SINGLE
  name AS STRING
  code AS STRING * 4
  any AS VARIANT
  pos AS QUAD
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL it AS Item, other AS Item, k AS LONG
  DIM a(4) AS LONG
  DIM t(3) AS STRING
  it.flags = 1 : it.n = 10 : it.w = 7 : it.f = 0.5 : it.name = "alpha" : it.code = "AB"
  other.n = 20 : other.f = 2.25
  a(1) = 30 : a(2) = 40 : a(3) = 50 : t(1) = "beta"

  SWAP it.n, other.n
  SWAP it.f, other.f
  PRINT "swap fields: n="; it.n; " other.n="; other.n; " f="; it.f; " other.f="; other.f
  SWAP it.n, a(1)
  SWAP it.name, t(1)
  PRINT "swap with elements: n="; it.n; " a(1)="; a(1); " name="; it.name; " t(1)="; t(1)
  k = 5
  SWAP k, it.n
  PRINT "swap with a variable: k="; k; " n="; it.n; " w="; it.w

  MID$(it.name, 2, 2) = "XY"
  MID$(t(1), 1, 1) = "A"
  PRINT "mid: name="; it.name; " t(1)="; t(1)
  LSET it.code = "Z"
  PRINT "lset: code=["; it.code; "]"
  RSET it.code = "Q"
  PRINT "rset: code=["; it.code; "]"
  RSET it.name = "end"
  PRINT "rset: name=["; it.name; "]"
  REPLACE "e" WITH "E" IN it.name
  REPLACE "l" WITH "L" IN t(1)
  PRINT "replace: name=["; it.name; "] t(1)="; t(1)

  BIT SET it.flags, 3
  BIT TOGGLE it.flags, 0
  BIT SET it.flags, 8
  BIT SET a(2), 0
  BIT RESET a(3), 1
  BIT CALC it.w, 4, 1
  PRINT "bits: flags="; it.flags; " w="; it.w; " a(2)="; a(2); " a(3)="; a(3)

  ARRAY SCAN a(), 48, it.pos
  ARRAY SCAN a(), 41, a(4)
  PRINT "scan: pos="; it.pos; " a(4)="; a(4)

  OPEN "record_field_statements.dat" FOR BINARY AS #1
  PUT #1, 1, "0123456789"
  SEEK #1, 1
  READ$ #1, 3, it.name
  READ$ #1, 2, t(2)
  CLOSE #1
  PRINT "read$: name="; it.name; " t(2)="; t(2)

  PARSE "7,seven,3", ",", it.n, t(3), it.f
  PRINT "parse: n="; it.n; " t(3)="; t(3); " f="; it.f

  TRY
    ERROR 5
  CATCH it.n
  END TRY
  TRY
    ERROR 9
  CATCH a(1)
  END TRY
  PRINT "catch: n="; it.n; " a(1)="; a(1)

  VARIANT#(it.any) = 3
  PRINT "variant#: vt="; VARIANTVT(it.any); " value="; VARIANT$(it.any)
  VARIANT$(it.any) = "text"
  PRINT "variant$: vt="; VARIANTVT(it.any); " value="; VARIANT$(it.any)

  WITH other
    BIT SET .n, 0
    PARSE "x;y", ";", .name
  END WITH
  PRINT "with: other.n="; other.n; " other.name="; other.name

  PROCESS GET PRIORITY TO it.pos
  IF it.pos > 0 THEN PRINT "priority: stored" ELSE PRINT "priority: lost"
  PRINT "kept: w="; it.w; " flags="; it.flags; " other.n="; other.n; " other.f="; other.f
END FUNCTION
