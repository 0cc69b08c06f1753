' The code page and pattern routines read a text to its length: a zero
' byte inside is a character like any other, never the text's end.
' CHRTOUTF8$, CHRTOOEM$, UTF8TOCHR$ and ACODE$ convert the bytes after it
' too; UCODE$ of a text that starts with a zero byte is "0"; LIKE and ALIKE
' match a zero byte with "?" and with itself, and a pattern's zero byte is
' no end of the pattern. Each result is shown as its length and its codes.
FUNCTION Codes(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, out AS STRING
  out = FORMAT$(LEN(s)) + ":"
  FOR i = 1 TO LEN(s)
    out = out + " " + FORMAT$(ASC(s, i))
  NEXT
  FUNCTION = out
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL z AS STRING, s AS STRING
  z = CHR$(0)
  s = "a" + z + CHR$(233) + "b"
  PRINT "chrtoutf8$ "; Codes(CHRTOUTF8$(s))
  PRINT "chrtooem$  "; Codes(CHRTOOEM$(s))
  PRINT "utf8tochr$ "; Codes(UTF8TOCHR$("x" + z + CHR$(195, 169) + "y"))
  PRINT "acode$     "; Codes(ACODE$(z + CHR$(195, 169)))
  PRINT "ucode$     ["; UCODE$(z + "A"); "] ["; UCODE$("A" + z); "] ["; UCODE$(""); "]"
  PRINT "like       "; ("ab" + z + "cd" LIKE "ab?cd"); ("ab" + z + "cd" LIKE "ab*d"); ("ab" + z + "cd" LIKE "ab"); _
        ("ab" + z + "cd" LIKE "ab" + z + "cd"); ("ab" + z + "xd" LIKE "ab" + z + "cd"); ("ab" LIKE "ab" + z)
  PRINT "alike      "; ("AB" + z + "CD" ALIKE "ab?cd"); ("AB" + z + "CD" ALIKE "ab")
END FUNCTION
