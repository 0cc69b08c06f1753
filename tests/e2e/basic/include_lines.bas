' Text of another file lowered in place inside a routine: the name is
' found with backslashes read as '/', lines end at LF or CR LF, an
' #INCLUDE ONCE of the same name in another letter case is read once, and
' the routine reads its standard input and returns its total as the exit
' code.
FUNCTION PBMAIN() AS LONG
  LOCAL who AS STRING, total AS LONG, n AS LONG, row AS STRING
  LINE INPUT who
  PRINT "hello "; who; "!"
  INPUT n
  total = n * 2
  PRINT "twice"; total
  #INCLUDE "parts\body.inc"
  #INCLUDE "parts/body.inc"
  DO
    LINE INPUT row
    IF LEN(row) = 0 THEN EXIT DO
    PRINT "["; UCASE$(row); "]"
  LOOP
  FUNCTION = total
END FUNCTION
