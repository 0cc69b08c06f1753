' A FUNCTION whose result is a fixed text gives what a variable of that
' kind holds: a STRING * n or WSTRING * n result exactly n characters (a
' shorter text padded with blanks, a longer one cut; a WSTRING counts
' UTF-16 units), a STRINGZ * n or WSTRINGZ * n result up to n - 1
' characters, not padded. FUNCTION =, RETURN, EXIT FUNCTION and a result
' never set all give it, and the caller owns the text it gets.
FUNCTION Cut4() AS STRING * 4
  FUNCTION = "abcdefg"
END FUNCTION

FUNCTION Pad4() AS STRING * 4
  FUNCTION = "x"
END FUNCTION

FUNCTION Never4() AS STRING * 4
END FUNCTION

FUNCTION Ret4(BYVAL s AS STRING) AS STRING * 4
  IF LEN(s) = 0 THEN EXIT FUNCTION
  IF s = "early" THEN RETURN "e"
  RETURN s & s
END FUNCTION

FUNCTION Wide3(BYVAL s AS STRING) AS WSTRING * 3
  FUNCTION = s
END FUNCTION

FUNCTION Zed4(BYVAL s AS STRING) AS STRINGZ * 4
  IF s = "ret" THEN RETURN "returned"
  FUNCTION = s
END FUNCTION

FUNCTION WideZ4(BYVAL s AS STRING) AS WSTRINGZ * 4
  FUNCTION = s
END FUNCTION

' The result variable is a place of the result's kind: appended to, it
' stays n characters wide.
FUNCTION Grown() AS STRING * 5
  FUNCTION = "ab"
  FUNCTION = Grown & "cdefgh"
END FUNCTION

FUNCTION Nested(BYVAL depth AS LONG) AS STRING * 3
  IF depth = 0 THEN RETURN "z"
  FUNCTION = Nested(depth - 1) & "y"
END FUNCTION

SUB Show(BYVAL label AS STRING, BYVAL s AS STRING)
  PRINT label; "=["; s; "] len="; LEN(s)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL kept AS STRING, i AS LONG, w AS WSTRING
  Show "cut4", Cut4()
  Show "pad4", Pad4()
  Show "never4", Never4()
  Show "ret4_empty", Ret4("")
  Show "ret4_early", Ret4("early")
  Show "ret4_double", Ret4("abc")
  Show "wide3_long", Wide3("abcdef")
  Show "wide3_short", Wide3("w")
  Show "wide3_accent", Wide3("" & CHR$(&HC3, &HA9) & "t" & CHR$(&HC3, &HA9) & "s")
  ' Held in a WSTRING, the result's three characters are three units.
  w = Wide3("" & CHR$(&HC3, &HA9) & "t")
  PRINT "wide3_units="; LEN(w)
  Show "zed4_long", Zed4("abcdef")
  Show "zed4_short", Zed4("a")
  Show "zed4_ret", Zed4("ret")
  Show "widez4", WideZ4("abcdef")
  Show "grown", Grown()
  Show "nested", Nested(4)
  ' The caller owns each text: kept after later calls, and freed with it.
  kept = Cut4() & Pad4()
  FOR i = 1 TO 1000
    kept = LEFT$(kept, 8)
    kept = Cut4() & Zed4(STR$(i))
  NEXT
  Show "kept", kept
  PRINT "joined=["; Cut4() & "|" & Pad4() & "|" & Zed4("pq") & "]"
  PRINT "compare="; (Pad4() = "x   "); (Zed4("q") = "q")
END FUNCTION
