' SPLIT of a text of 1,000,000 fields: 999,999 times "ab," and then "end",
' made by appends; the fields' lengths are added up.
FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, i AS LONG, total AS QUAD
  DIM b() AS STRING
  FOR i = 1 TO 999999
    t = t & "ab,"
  NEXT i
  t = t & "end"
  SPLIT t, "," INTO b()
  FOR i = 0 TO UBOUND(b)
    total = total + LEN(b(i))
  NEXT i
  PRINT "fields="; UBOUND(b) + 1; " total="; total; " last="; b(UBOUND(b))
END FUNCTION
