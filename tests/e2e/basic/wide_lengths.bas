' Text columns measured in characters, as a report of names from many
' languages does: LEN of WSTRING variables, array elements and WSTRINGZ
' buffers counts UTF-16 units (one for an accented letter, two for a
' character outside the Basic Multilingual Plane), LEN of the same text in
' a STRING counts its UTF-8 bytes; the column is padded by characters.
FUNCTION PBMAIN() AS LONG
  DIM names(3) AS WSTRING
  LOCAL i AS LONG, widest AS LONG, w AS WSTRING, z AS WSTRINGZ * 32, s AS STRING

  names(0) = "Ann"
  names(1) = "Zoë"
  names(2) = "Søren Kierkegård"
  names(3) = "Łódź 😀"
  FOR i = 0 TO 3
    IF LEN(names(i)) > widest THEN widest = LEN(names(i))
  NEXT i
  PRINT "widest column:"; widest
  FOR i = 0 TO 3
    w = names(i)
    z = w
    s = w
    PRINT "["; s; SPACE$(widest - LEN(w)); "] chars="; LEN(w); " wstringz="; LEN(z); " bytes="; LEN(s)
  NEXT i
  w = ""
  PRINT "empty:"; LEN(w)
END FUNCTION
