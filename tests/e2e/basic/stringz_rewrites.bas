' MID$ assignment, LSET and RSET write into a STRINGZ * n record field,
' variable, GLOBAL or parameter within its n - 1 characters, as they write
' into a STRING * n: MID$ replaces characters of the text it holds and
' keeps its length, LSET and RSET lay a text out in n - 1 characters,
' padded with blanks or cut. The field after the buffer keeps its value. A
' STRINGZ * n parameter holds n bytes, BYVAL or BYREF.
TYPE Tagged
  z AS STRINGZ * 6
  n AS LONG
END TYPE

GLOBAL gz AS STRINGZ * 5

SUB Stamp(BYREF z AS STRINGZ * 8)
  MID$(z, 1, 2) = "AB" : PRINT "byref mid [" & z & "]"
  RSET z = "x"
END SUB

SUB Keep(BYVAL z AS STRINGZ * 20)
  PRINT "byval ["; z; "] "; LEN(z); " "; SIZEOF(z)
  z = "0123456789abcdefghijkl" : PRINT "byval stored ["; z; "]"
  LSET z = "left" : PRINT "byval lset ["; z; "]"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Tagged, z AS STRINGZ * 4, i AS LONG
  r.n = 1234567
  r.z = "hello"
  MID$(r.z, 2, 2) = "XY" : PRINT "[" & r.z & "] "; LEN(r.z); " "; r.n
  MID$(r.z, 4, 10) = "12345" : PRINT "[" & r.z & "] "; LEN(r.z); " "; r.n
  MID$(r.z, 9, 1) = "Q" : PRINT "[" & r.z & "]"
  i = 1 : MID$(r.z, i, 1) = "H" : PRINT "[" & r.z & "]"
  LSET r.z = "ab" : PRINT "[" & r.z & "] "; LEN(r.z); " "; r.n
  RSET r.z = "ab" : PRINT "[" & r.z & "] "; LEN(r.z); " "; r.n
  LSET r.z = "abcdefgh" : PRINT "[" & r.z & "] "; LEN(r.z); " "; r.n
  RSET r.z = "abcdefgh" : PRINT "[" & r.z & "] "; LEN(r.z); " "; r.n
  r.z = "" : MID$(r.z, 1, 1) = "x" : PRINT "[" & r.z & "] "; LEN(r.z)
  z = "abc"
  MID$(z, 3, 1) = "Z" : PRINT "[" & z & "]"
  LSET z = "q" : PRINT "[" & z & "] "; LEN(z)
  RSET z = "q" : PRINT "[" & z & "] "; LEN(z)
  RSET z = "wxyz!" : PRINT "[" & z & "] "; LEN(z)
  LOCAL z8 AS STRINGZ * 8
  z8 = "hello" : Stamp z8 : PRINT "byref rset [" & z8 & "]"
  Keep "abcdefghijklmnopqrstuvwxyz"
  gz = "abcd" : LSET gz = "Q" : MID$(gz, 2, 1) = "Z" : PRINT "global [" & gz & "]"
END FUNCTION
