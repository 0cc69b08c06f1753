' A text whose bytes are not UTF-8, stored into a WSTRING, gives U+FFFD for
' each maximal invalid subpart (a byte that starts no character, or a
' start with the continuation bytes in range after it), as the Unicode
' standard recommends: a Latin-1 byte, a character cut short, an overlong
' form, an encoded surrogate and a value past U+10FFFF. TRIM$ keeps them.
SUB Units(label AS STRING, BYVAL s AS STRING)
  LOCAL w AS WSTRING, i AS LONG, t AS STRING
  w = s
  FOR i = 1 TO LEN(w)
    t = t & " " & HEX$(ASCW(MID$(w, i, 1)))
  NEXT
  PRINT label; ":"; t; " len"; LEN(w); " trimmed"; LEN(TRIM$(w))
END SUB

FUNCTION PBMAIN() AS LONG
  Units "latin-1", "caf" & CHR$(&HE9)
  Units "cut short", "a" & CHR$(&HE2, &H82) & "b"
  Units "overlong nul", CHR$(&HC0, &H80)
  Units "overlong slash", CHR$(&HE0, &H80, &HAF)
  Units "surrogate", CHR$(&HED, &HA0, &H80)
  Units "past the planes", CHR$(&HF4, &H90, &H80, &H80)
  Units "stray continuations", CHR$(&H80, &HBF) & "x"
  Units "valid", "a" & CHR$(&HC3, &HA9) & CHR$(&HE2, &H82, &HAC) & CHR$(&HEF, &HBF, &HBD)
  LOCAL w AS WSTRING
  w = CHR$(&HF0, &H9F, &H98, &H80)
  PRINT "four bytes: len"; LEN(w); " is U+1F600 "; w = CHR$$(&H1F600)
  Units "four cut", CHR$(&HF0, &H9F, &H98) & "z"
  Units "lead bytes", CHR$(&HF5, &HFF, &HC1)
END FUNCTION
