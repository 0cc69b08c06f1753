' Sequential files: WRITE # and INPUT # of integers, floats and strings,
' PRINT # (and its USING form) and LINE INPUT #, EOF and LOF, APPEND, and the errors of a file
' that is missing or not open.
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG
  LOCAL q AS QUAD
  LOCAL d AS DOUBLE
  LOCAL s AS STRING
  LOCAL t AS STRING
  LOCAL e AS LONG
  LOCAL lines AS LONG
  LOCAL wide AS WSTRINGZ * 32
  LOCAL fixed AS STRING * 4
  LOCAL short AS STRING * 2

  ' WRITE # separates items with commas, quotes strings and ends the line;
  ' INPUT # reads each item back into its own kind.
  OPEN "values.txt" FOR OUTPUT AS #1
  WRITE #1, 42, "hello, world", 2.5
  WRITE #1, -922337203685477580, "", -0.125
  n = 7
  d = 10000000000.0 * 10000000000.0
  s = "x"
  WRITE #1, n, d, s
  CLOSE #1
  OPEN "values.txt" FOR INPUT AS #1
  INPUT #1, n, s, d
  PRINT n; "|"; s; "|"; d * 2
  INPUT #1, q, s, d
  PRINT q; "|"; s; "|"; d * 8
  INPUT #1, n, d, s
  PRINT n; "|"; s; "|"; d / 10000000000000000000.0
  PRINT "eof"; EOF(1); "lof"; LOF(1)
  CLOSE #1
  ' The text WRITE # wrote: floats in their shortest form.
  OPEN "values.txt" FOR INPUT AS #1
  WHILE EOF(1) = 0
    LINE INPUT #1, t
    PRINT t
  WEND
  CLOSE #1

  ' PRINT # writes its items as PRINT does: nothing between items a ';'
  ' separates, the gap to the next print zone for a ','; a ';' at its end
  ' leaves the line open, otherwise CR LF ends it.
  OPEN "lines.txt" FOR OUTPUT AS #2
  PRINT #2, "first"; CHR$(13, 10);
  PRINT #2, "sec", "ond"; 1; CHR$(13, 10);
  PRINT #2, "third"; CHR$(10);
  CLOSE #2
  ' APPEND adds at the end.
  OPEN "lines.txt" FOR APPEND AS #2
  PRINT #2, "fourth"
  CLOSE #2
  OPEN "lines.txt" FOR INPUT AS #3
  lines = 0
  WHILE EOF(3) = 0
    LINE INPUT #3, t
    lines = lines + 1
    PRINT lines; "["; t; "]"
  WEND
  PRINT "lof"; LOF(3)
  ' Reading past the end raises error 62.
  TRY
    LINE INPUT #3, t
    PRINT "not reached"
  CATCH e
    PRINT "past end:"; e
  END TRY
  CLOSE #3

  ' OUTPUT empties an existing file.
  OPEN "lines.txt" FOR OUTPUT AS #4
  CLOSE #4
  OPEN "lines.txt" FOR INPUT AS #4
  PRINT "emptied"; LOF(4); EOF(4)
  CLOSE #4

  ' A missing file raises 53; with no handler ERR keeps it and the file
  ' number stays closed.
  TRY
    OPEN "no such file.txt" FOR INPUT AS #5
    PRINT "not reached"
  CATCH e
    PRINT "missing:"; e; " "; ERROR$(e)
  END TRY
  ERRCLEAR
  OPEN "no such file.txt" FOR INPUT AS #5
  PRINT "err"; ERR
  ' Reading a file number that holds no file raises 52.
  ERRCLEAR
  PRINT "lof of closed"; LOF(6); ERR; " "; ERROR$(ERR)
  ' OPENW opens by a wide name.
  wide = "wide name.txt"
  OPENW wide FOR OUTPUT AS #6
  PRINT #6, "written by a wide name"
  CLOSE #6
  OPEN "wide name.txt" FOR INPUT AS #7
  LINE INPUT #7, t
  PRINT t
  CLOSE #7
  ' PRINT # USING writes the text PRINT USING makes and ends its line, as
  ' PRINT USING does.
  OPEN "using.txt" FOR OUTPUT AS #8
  PRINT #8, USING "###.##"; 42
  PRINT #8, "|"; CHR$(13, 10);
  CLOSE #8
  OPEN "using.txt" FOR INPUT AS #8
  LINE INPUT #8, t
  PRINT "["; t; "]"; LOF(8)
  CLOSE #8
  ' A STRING * n keeps the first n bytes of what it reads.
  OPEN "using.txt" FOR INPUT AS #8
  LINE INPUT #8, fixed
  CLOSE #8
  OPEN "values.txt" FOR OUTPUT AS #8
  WRITE #8, "abcdef"
  CLOSE #8
  OPEN "values.txt" FOR INPUT AS #8
  INPUT #8, short
  CLOSE #8
  PRINT "fixed ["; fixed; "]["; short; "]"
  KILL "values.txt"
  KILL "lines.txt"
  KILL "wide name.txt"
  KILL "using.txt"
END FUNCTION
