' CHR$$ gives the character of a code point as a WSTRING's text, counted in
' UTF-16 units: one unit up to U+FFFF, and a surrogate pair (two units)
' above it. Stored into a STRING the text is its UTF-8 bytes. A number that
' names no character (a surrogate's code, one past U+10FFFF, a negative
' one) gives U+FFFD.
FUNCTION Units(BYVAL w AS WSTRING) AS STRING
  LOCAL i AS LONG, out AS STRING
  FOR i = 1 TO LEN(w)
    out = out + " " + HEX$(ASC(w, i))
  NEXT
  FUNCTION = "len" + STR$(LEN(w)) + ":" + out
END FUNCTION

FUNCTION Bytes(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, out AS STRING
  FOR i = 1 TO LEN(s)
    out = out + " " + HEX$(ASC(s, i))
  NEXT
  FUNCTION = "len" + STR$(LEN(s)) + ":" + out
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL code AS LONG, w AS WSTRING, s AS STRING, pair AS WSTRING * 3
  DIM codes(6) AS LONG
  codes(0) = &H41 : codes(1) = &HE9 : codes(2) = &H263A : codes(3) = &H1F600
  codes(4) = &H10FFFF : codes(5) = &HD800 : codes(6) = &H110000
  FOR code = 0 TO 6
    PRINT HEX$(codes(code)); " "; Units(CHR$$(codes(code)))
  NEXT
  PRINT "constant "; Units(CHR$$(&H1F600)); " negative "; Units(CHR$$(-1))
  w = CHR$$(&H41) + CHR$$(&H1F600) + CHR$$(&HE9)
  PRINT "joined "; Units(w); " mid "; HEX$(ASC(MID$(w, 2, 2), 2))
  s = CHR$$(&H1F600)
  PRINT "as STRING "; Bytes(s)
  pair = CHR$$(&H10437) + "x"
  PRINT "fixed "; Units(pair)
END FUNCTION
