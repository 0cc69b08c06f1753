' WSTRINGZ variables hold UTF-16 text; the program's other strings are
' UTF-8. Copies, joins, comparisons, LIKE and printing convert between the
' two, so every character survives the round trip; LIKE matches the wide
' text's UTF-16 units.
FUNCTION PBMAIN() AS LONG
  LOCAL w AS WSTRINGZ * 20, v AS WSTRINGZ * 20, short AS WSTRINGZ * 4
  LOCAL s AS STRING, z AS STRINGZ * 10

  w = "abc"
  v = w
  PRINT "copy [" + v + "]"
  s = "xyz"
  PRINT "compare";
  PRINT (w = "abc"); (w = v); (w < s); (s < w); (s > w); (w <> v); (w >= s)
  v = "abd"
  PRINT "compare wide"; (w < v); (v < w); (w = v)
  s = w & s
  PRINT "join 8-bit [" + s + "]"
  s = "<" & w
  PRINT "join into 8-bit [" + s + "]"
  v = w & w
  PRINT "join wide [" + v + "]"
  z = w
  PRINT "stringz [" + z + "]"
  PRINT "like"; (w LIKE "a*"); (w LIKE "?b"); (w ALIKE "ABC")

  ' Characters beyond ASCII, one needing a surrogate pair.
  w = "é€😀"
  s = w
  PRINT "round trip [" + s + "]" + STR$(LEN(s)) + STR$(LEN(w))
  ' LIKE's "?" is one UTF-16 unit of a wide text: the pair takes two.
  PRINT "like units"; (w LIKE "é€??"); (w LIKE "é€?"); (w LIKE "é€????")
  ' A buffer of four units holds three, with the NUL: the pair does not
  ' fit, and U+FFFD stands for the half that does.
  short = "ab😀"
  PRINT "cut [" + short + "]"
END FUNCTION
