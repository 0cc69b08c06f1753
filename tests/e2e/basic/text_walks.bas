' Walks over long texts and SPLIT take linear time and keep every byte: a
' 1 MiB text with zero bytes walked with ASC(s, i) and MID$(s, i, 1), SPLIT
' cases with empty fields, long and zero-byte delimiters, and a SPLIT of a
' million fields. (Run times that grew with the square of the length made
' this program run for hours.)

' A field shown with its zero bytes marked.
FUNCTION Shown(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, r AS STRING
  FOR i = 1 TO LEN(s)
    IF ASC(s, i) = 0 THEN r = r & "<0>" ELSE r = r & MID$(s, i, 1)
  NEXT i
  FUNCTION = r
END FUNCTION

SUB ShowSplit(BYVAL label AS STRING, BYVAL t AS STRING, BYVAL d AS STRING)
  LOCAL i AS LONG, r AS STRING
  DIM f() AS STRING
  SPLIT t, d INTO f()
  FOR i = 0 TO UBOUND(f)
    IF i > 0 THEN r = r & "|"
    r = r & Shown(f(i))
  NEXT i
  PRINT label; " n="; UBOUND(f) + 1; " fields="; r
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, i AS LONG, sum AS QUAD, zeros AS LONG, letters AS LONG
  LOCAL total AS QUAD
  DIM b() AS STRING

  ' 16384 copies of 64 bytes: 62 letters and digits, a comma and a zero byte.
  s = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ," & CHR$(0)
  FOR i = 1 TO 14
    s = s & s
  NEXT i
  PRINT "len="; LEN(s)
  FOR i = 1 TO LEN(s)
    sum = sum + ASC(s, i)
  NEXT i
  PRINT "asc sum="; sum
  FOR i = 1 TO LEN(s)
    t = MID$(s, i, 1)
    IF t = CHR$(0) THEN INCR zeros
    IF t = "a" THEN INCR letters
  NEXT i
  PRINT "mid zeros="; zeros; " a="; letters
  PRINT "asc past end="; ASC(s, LEN(s) + 1); " last="; ASC(s, LEN(s)); " mid last="; Shown(MID$(s, LEN(s) - 1))

  ShowSplit "plain", "a,b,,c", ","
  ShowSplit "edges", ",a,", ","
  ShowSplit "empty", "", ","
  ShowSplit "none", "abc", ","
  ShowSplit "long", "a--b----c", "--"
  ShowSplit "overlap", "aaa", "aa"
  ShowSplit "zero delimiter", "x" & CHR$(0) & "y" & CHR$(0, 0) & "z", CHR$(0)
  ShowSplit "zero in field", "a" & CHR$(0) & ",b", ","
  ShowSplit "no delimiter", "p,q", ""

  ' A million fields: 999999 times "ab," and then "end".
  t = ""
  FOR i = 1 TO 999999
    t = t & "ab,"
  NEXT i
  t = t & "end"
  SPLIT t, "," INTO b()
  FOR i = 0 TO UBOUND(b)
    total = total + LEN(b(i))
  NEXT i
  PRINT "fields="; UBOUND(b) + 1; " total="; total; " first="; b(0); " next to last="; b(999998); " last="; b(999999)
  ' SPLIT again into the same array: its old texts make way.
  SPLIT "x,y", "," INTO b()
  PRINT "again="; UBOUND(b) + 1; " "; b(0); b(1)
END FUNCTION
