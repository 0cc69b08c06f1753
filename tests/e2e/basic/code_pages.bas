' Character codes and code pages: the ANSI code page is 1252, the OEM one
' 437, and text read as Unicode is UTF-8.
FUNCTION Codes(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, out AS STRING
  FOR i = 1 TO LEN(s)
    out = out + " " + STR$(ASC(MID$(s, i, 1)))
  NEXT
  FUNCTION = "[" + LTRIM$(out) + "]"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, n AS LONG
  s = "A"
  PRINT "ucode$ [" + UCODE$(s) + "] [" + UCODE$(CHR$(233)) + "] [" + UCODE$("") + "]"
  PRINT "ucodepage" + STR$(UCODEPAGE)
  n = 66
  PRINT "chr$$ [" + CHR$$(65) + CHR$$(n) + "]"
  ' e acute, the euro sign and a CJK character.
  s = CHR$(233, 128)
  PRINT "chrtoutf8$ " + Codes(CHRTOUTF8$(s))
  s = CHR$(195, 169, 226, 130, 172, 228, 184, 173) + "x"
  PRINT "utf8tochr$ " + Codes(UTF8TOCHR$(s))
  PRINT "acode$ " + Codes(ACODE$(s))
  s = CHR$(233, 241, 128) + "a"
  PRINT "chrtooem$ " + Codes(CHRTOOEM$(s))
  PRINT "round trip " + Codes(UTF8TOCHR$(CHRTOUTF8$(CHR$(200, 201, 159, 255))))
END FUNCTION
