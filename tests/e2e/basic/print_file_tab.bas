' TAB(n) among the items of PRINT # writes n blanks, as PRINT does on the
' console, never the number 0.
FUNCTION PBMAIN() AS LONG
  LOCAL row AS STRING, n AS LONG
  n = 2
  OPEN "tabbed.txt" FOR OUTPUT AS #1
  PRINT #1, "ab"; TAB(3); "c"
  PRINT #1, TAB(n + 1); "x"; TAB(0); "y"
  CLOSE #1
  OPEN "tabbed.txt" FOR INPUT AS #1
  LINE INPUT #1, row
  PRINT "["; row; "]"
  LINE INPUT #1, row
  PRINT "["; row; "]"
  CLOSE #1
  PRINT "["; "ab"; TAB(3); "c"; "]"
  KILL "tabbed.txt"
END FUNCTION
