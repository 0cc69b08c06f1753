' A small text filter: lines read from standard input up to the first empty
' one, words counted by a FUNCTION walking each line with MID$ and ELSEIF,
' the longest line kept, PRINT with comma zones and TAB, the word count as
' the exit code.
FUNCTION WordCount(BYVAL s AS STRING) AS LONG
  LOCAL i AS LONG, n AS LONG, inword AS LONG
  FOR i = 1 TO LEN(s)
    IF MID$(s, i, 1) = " " THEN
      inword = 0
    ELSEIF inword = 0 THEN
      inword = 1
      n = n + 1
    END IF
  NEXT
  FUNCTION = n
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL row AS STRING, total AS LONG, lines AS LONG, longest AS STRING
  DO
    LINE INPUT row
    IF row = "" THEN EXIT DO
    INCR lines
    total = total + WordCount(row)
    IF LEN(row) > LEN(longest) THEN longest = row
  LOOP
  PRINT "lines"; lines; " words"; total
  PRINT "longest: "; longest
  PRINT "a", "b"; "c"
  PRINT "x"; TAB(6); "y"; "z"
  FUNCTION = total
END FUNCTION
