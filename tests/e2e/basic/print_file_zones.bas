' PRINT # writes for a ',' between items what PRINT writes on the console:
' the gap to the next print zone, so two values stay two; a ';' writes
' nothing between them, and a ',' or ';' at the end leaves the line open.
' Each line read back is compared with the console's line of the same
' items.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, n AS LONG
  OPEN "zones.txt" FOR OUTPUT AS #1
  PRINT #1, 1, 2
  PRINT #1, "a", "bc", 3.5
  PRINT #1, 1; 2, 3
  PRINT #1, "left",
  PRINT #1, "right"
  PRINT #1, , "after an empty item"
  CLOSE #1
  PRINT 1, 2
  PRINT "a", "bc", 3.5
  PRINT 1; 2, 3
  PRINT "left",
  PRINT "right"
  PRINT , "after an empty item"
  OPEN "zones.txt" FOR INPUT AS #1
  WHILE NOT EOF(1)
    LINE INPUT #1, s
    INCR n
    PRINT "file"; n; "=["; s; "]"
  WEND
  CLOSE #1
  KILL "zones.txt"
END FUNCTION
