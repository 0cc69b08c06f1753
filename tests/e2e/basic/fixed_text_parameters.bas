' A BYVAL STRING * n parameter is a text of n characters: what it is
' given is cut or padded to n, and so is every store into it; the caller's
' text is not touched. A BYREF one is the caller's own variable.
SUB Show(BYVAL s AS STRING * 8)
  PRINT "["; s; "]"; LEN(s)
  s = "abcdefghijklmnopqrstuvwxyz"
  PRINT "["; s; "]"; LEN(s)
  s = s + "!"
  PRINT "["; s; "]"; LEN(s)
END SUB

SUB Fill(s AS STRING * 4)
  s = "wxyz0123"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, f AS STRING * 4
  t = "0123456789AB"
  Show "hello"
  Show t
  PRINT t
  Fill f
  PRINT "["; f; "]"; LEN(f)
END FUNCTION
