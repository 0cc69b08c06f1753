' Numeric equates written in hex, octal or binary, or as expressions of
' other equates (one written further down), are numbers: they take part in
' arithmetic, AND/OR flag tests, HEX$, SELECT CASE and ENUM values like
' decimal ones.
%MASK = &HFF
%F_READ = &H01
%F_WRITE = &H02
%F_EXEC = &H04
%F_ALL = %F_READ OR %F_WRITE OR %F_EXEC
%LIMIT = %BASE * 2
%BASE = 10
%MODE = &O17
%BITS = &B1010
%TOP = (%LIMIT + %MASK) AND &HF0
ENUM Colors
  cRed = &H10
  cGreen
  cBlue = %BASE + 1
END ENUM

FUNCTION Kind(BYVAL v AS LONG) AS STRING
  SELECT CASE v
    CASE %F_READ
      FUNCTION = "read"
    CASE %F_WRITE, %F_EXEC
      FUNCTION = "write/exec"
    CASE %F_ALL
      FUNCTION = "all"
    CASE %LIMIT TO %MASK
      FUNCTION = "big"
    CASE ELSE
      FUNCTION = "other"
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL m AS LONG, f AS LONG, total AS LONG
  m = %MASK
  PRINT "m="; m
  PRINT "mask+1="; %MASK + 1
  PRINT "hex(mask)="; HEX$(%MASK); " hex(all)="; HEX$(%F_ALL); " hex(top)="; HEX$(%TOP)
  PRINT "limit="; %LIMIT; " base="; %BASE
  PRINT "mode="; %MODE; " bits="; %BITS; " top="; %TOP
  f = 3
  IF f AND %F_EXEC THEN PRINT "3 has exec" ELSE PRINT "3 lacks exec"
  IF f AND %F_WRITE THEN PRINT "3 has write" ELSE PRINT "3 lacks write"
  f = f OR %F_EXEC
  PRINT "f="; f; " f=all:"; (f = %F_ALL); " f and mask="; f AND %MASK
  total = %LIMIT * %BASE - %MASK
  PRINT "total="; total
  PRINT "colors="; cRed; ","; cGreen; ","; cBlue
  PRINT "kinds: "; Kind(1); " "; Kind(2); " "; Kind(4); " "; Kind(7); " "; Kind(100); " "; Kind(300)
END FUNCTION
