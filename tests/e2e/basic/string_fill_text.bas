' STRING$(n, text) fills with the text's first byte whatever it is, a zero
' byte too, folded and at run time alike; an empty text fills with blanks.
' Each result is shown as its length and byte codes.
FUNCTION Codes(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, r AS STRING
  r = FORMAT$(LEN(s)) & ":"
  FOR i = 1 TO LEN(s)
    r = r & " " & FORMAT$(ASC(s, i))
  NEXT i
  FUNCTION = r
END FUNCTION

FUNCTION Fill(BYVAL n AS LONG, BYVAL z AS STRING) AS STRING
  FUNCTION = STRING$(n, z)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL z AS STRING, i AS LONG
  PRINT "folded zero=";      Codes(STRING$(3, CHR$(0)))
  PRINT "run zero=";         Codes(Fill(3, CHR$(0)))
  PRINT "folded zero-led=";  Codes(STRING$(2, CHR$(0, 65)))
  PRINT "run zero-led=";     Codes(Fill(2, CHR$(0, 65)))
  PRINT "folded empty=";     Codes(STRING$(2, ""))
  PRINT "run empty=";        Codes(Fill(2, ""))
  PRINT "run letter=";       Codes(Fill(3, "xy"))
  PRINT "run high=";         Codes(Fill(2, CHR$(255)))
  PRINT "run none=";         Codes(Fill(0, CHR$(0)))
  ' A variable whose text is known only at run time (set in a loop).
  FOR i = 1 TO 2
    z = CHR$(0)
  NEXT i
  PRINT "variable zero=";    Codes(STRING$(4, z))
  z = ""
  FOR i = 1 TO 2
    z = z
  NEXT i
  PRINT "variable empty=";   Codes(STRING$(1, z))
END FUNCTION
