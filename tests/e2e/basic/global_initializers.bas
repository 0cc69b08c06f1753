' GLOBALs declared outside every routine start with their initializers:
' numbers, text, an expression over an earlier GLOBAL and a FUNCTION's
' result hold before PBMAIN's first line and in every routine; stores made
' by one routine are seen by the others; a LOCAL of the same name in PBMAIN
' leaves the GLOBAL alone.
GLOBAL count AS LONG = 42
GLOBAL title AS STRING = "ledger"
GLOBAL rate AS DOUBLE = 1.25
GLOBAL doubled AS LONG = count * 2 : GLOBAL seed AS QUAD = Twice(21)
GLOBAL banner AS STRING = UCASE$(title) + "!"
GLOBAL plain AS LONG

FUNCTION Twice(BYVAL n AS LONG) AS LONG
  FUNCTION = n * 2
END FUNCTION

SUB Report(BYVAL tag AS STRING)
  PRINT tag; " count="; count; " title="; title; " rate*100="; rate * 100
END SUB

SUB Bump()
  count = count + 1
  title = title + "+"
  rate = rate * 2
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL rate AS LONG
  PRINT "count="; count; " doubled="; doubled; " seed="; seed; " plain="; plain
  PRINT "title="; title; " len="; LEN(title); " banner="; banner
  rate = 7
  PRINT "local rate="; rate
  Report "first"
  Bump : Bump
  Report "after two bumps"
  title = "reset"
  Report "after reset"
END FUNCTION
