' GUID$ of a text gives the 16-byte GUID, GUID$ of that gives its text:
' upper case, with braces, whatever the braces, case and white space of the
' text it came from.
FUNCTION PBMAIN() AS LONG
  LOCAL g AS STRING
  PRINT GUID$(GUID$("{00112233-4455-6677-8899-AABBCCDDEEFF}"))
  g = "00112233-4455-6677-8899-aabbccddeeff"
  PRINT GUID$(GUID$(g))
  g = " " + CHR$(9) + "{00112233-4455-6677-8899-AABBCCDDEEFF} " + CHR$(13, 10)
  PRINT GUID$(GUID$(g))
  g = "{00112233-4455-6677-8899-AABBCCDDEEFF"
  PRINT GUID$(GUID$(g))
  ' Malformed texts give no GUID: a missing dash, a 13th digit, a bad digit.
  g = "{00112233-4455-66778899-AABBCCDDEEFF}"
  PRINT "[" + GUID$(GUID$(g)) + "]"
  g = "{00112233-4455-6677-8899-AABBCCDDEEFF0}"
  PRINT "[" + GUID$(GUID$(g)) + "]"
  g = "{0011223G-4455-6677-8899-AABBCCDDEEFF}"
  PRINT "[" + GUID$(GUID$(g)) + "]"
END FUNCTION
