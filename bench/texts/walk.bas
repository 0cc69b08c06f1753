' A walk over a 1 MiB text: 16384 copies of 64 bytes (62 letters and digits,
' a comma and a zero byte), read byte by byte with ASC(s, i), then taken
' byte by byte as a new text with MID$(s, i, 1) and compared.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, i AS LONG, sum AS QUAD, zeros AS LONG, letters AS LONG
  s = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ," & CHR$(0)
  FOR i = 1 TO 14
    s = s & s
  NEXT i
  FOR i = 1 TO LEN(s)
    sum = sum + ASC(s, i)
  NEXT i
  FOR i = 1 TO LEN(s)
    t = MID$(s, i, 1)
    IF t = CHR$(0) THEN INCR zeros
    IF t = "a" THEN INCR letters
  NEXT i
  PRINT "len="; LEN(s); " sum="; sum; " zeros="; zeros; " a="; letters
END FUNCTION
