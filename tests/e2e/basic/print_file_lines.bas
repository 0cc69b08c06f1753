' PRINT #n ends its line with CR LF, as PRINT does, unless a ';' or ','
' ends the statement: two PRINT # lines come back from LINE INPUT # as
' two lines, and a line written in pieces comes back whole. An empty
' PRINT #n writes an empty line; PRINT # USING ends its line too.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, n AS LONG, k AS LONG
  OPEN "print_file_lines.txt" FOR OUTPUT AS #1
  PRINT #1, "hello"
  PRINT #1, "world"
  PRINT #1, "one"; 2;
  PRINT #1, "three",
  PRINT #1, 4
  PRINT #1,
  PRINT #1
  PRINT #1, USING "##"; 42
  FOR k = 1 TO 3
    PRINT #1, k;
  NEXT
  PRINT #1, ""
  PRINT #1, "last"
  CLOSE #1
  OPEN "print_file_lines.txt" FOR INPUT AS #1
  DO UNTIL EOF(1)
    LINE INPUT #1, s
    INCR n
    PRINT "line"; n; ": ["; s; "]"
  LOOP
  CLOSE #1
  PRINT "lines ="; n
  KILL "print_file_lines.txt"
END FUNCTION
