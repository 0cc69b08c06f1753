' `&` of two VARIANTs joins them as `&` of a VARIANT and a text does: the
' left VARIANT's text, then the right one's (a number VARIANT gives the
' text it is written as), and the result is a VARIANT holding the text.
' VARIANTs made for the join are released; the operands keep their values.
FUNCTION Held(BYVAL s AS STRING) AS VARIANT
  FUNCTION = s & "!"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL v1 AS VARIANT, v2 AS VARIANT, v3 AS VARIANT, r AS VARIANT, s AS STRING, i AS LONG
  v1 = "ab" : v2 = "cd" : v3 = 42
  r = v1 & v2
  PRINT "texts=["; VARIANT$(r); "] vt="; VARIANTVT(r)
  PRINT "text_number=["; VARIANT$(v1 & v3); "]"
  PRINT "number_text=["; VARIANT$(v3 & v1); "]"
  v2 = 2.5
  PRINT "number_number=["; VARIANT$(v3 & v2); "]"
  PRINT "chain=["; VARIANT$(v1 & v3 & v1 & "x"); "]"
  PRINT "made=["; VARIANT$(Held("p") & Held("q")); "]"
  s = v1 & v1
  PRINT "into_string=["; s; "] operands=["; VARIANT$(v1); "]["; VARIANT$(v3); "]"
  ' A long run of joins releases what each one made.
  r = ""
  FOR i = 1 TO 2000
    r = r & v1
  NEXT
  PRINT "long len="; LEN(VARIANT$(r))
END FUNCTION
