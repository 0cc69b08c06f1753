' HEX$, OCT$ and BIN$ write the digits of a value's 64-bit two's-complement
' image, the sign bit included; DEC$ writes the value with its sign; a
' variable gives the same text as the constant it holds.
SUB Show(lbl AS STRING, BYVAL n AS QUAD, c1 AS STRING, c2 AS STRING, c3 AS STRING, c4 AS STRING)
  PRINT lbl; " hex="; c1; " "; HEX$(n); " oct="; c2; " "; OCT$(n)
  PRINT lbl; " bin="; c3; " "; BIN$(n); " dec="; c4; " "; DEC$(n)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, l AS LONG
  Show "255", 255, HEX$(255), OCT$(255), BIN$(255), DEC$(255)
  Show "0", 0, HEX$(0), OCT$(0), BIN$(0), DEC$(0)
  Show "-1", -1, HEX$(-1), OCT$(-1), BIN$(-1), DEC$(-1)
  Show "-256", -256, HEX$(-256), OCT$(-256), BIN$(-256), DEC$(-256)
  Show "lowest", -9223372036854775807 - 1, HEX$(-9223372036854775807 - 1), OCT$(-9223372036854775807 - 1), BIN$(-9223372036854775807 - 1), DEC$(-9223372036854775807 - 1)
  Show "highest", 9223372036854775807, HEX$(9223372036854775807), OCT$(9223372036854775807), BIN$(9223372036854775807), DEC$(9223372036854775807)
  q = -2 : l = -16
  PRINT "quad -2 hex="; HEX$(q); " long -16 hex="; HEX$(l); " expr hex="; HEX$(q * 8)
  PRINT "len="; LEN(HEX$(q)); " "; LEN(BIN$(l))
END FUNCTION
