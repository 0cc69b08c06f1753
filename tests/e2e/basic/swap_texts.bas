' SWAP of texts of different kinds: each takes the other's text by its own
' store rules, from a copy made before either store, so no text is freed
' twice and no buffer is read after it was overwritten. STRING with
' STRINGZ, two STRINGZ and two WSTRINGZ of different sizes (each cut to its
' size), STRING with WSTRINGZ, STRING * n with STRING and with a STRING * n
' element (cut to n). Each form runs 100,000 times in a loop; the values of
' the last round are printed.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, z AS STRINGZ * 8, y AS STRINGZ * 16
  LOCAL w AS WSTRINGZ * 8, x AS WSTRINGZ * 12, f AS STRING * 4, i AS LONG
  DIM a(3) AS STRING * 3
  FOR i = 1 TO 100000
    s = "string" : z = "zed"
    SWAP s, z
    SWAP z, s
    SWAP s, z
  NEXT
  PRINT "STRING and STRINGZ: s="; s; " z="; z
  FOR i = 1 TO 100000
    z = "short" : y = "a longer one"
    SWAP z, y
  NEXT
  PRINT "two STRINGZ: z="; z; " y="; y
  FOR i = 1 TO 100000
    w = "wide" : x = "wider text"
    SWAP w, x
  NEXT
  PRINT "two WSTRINGZ: w="; w; " x="; x
  FOR i = 1 TO 100000
    s = "plain" : w = "ww"
    SWAP s, w
  NEXT
  PRINT "STRING and WSTRINGZ: s="; s; " w="; w
  FOR i = 1 TO 100000
    f = "four" : t = "a long text"
    SWAP f, t
  NEXT
  PRINT "STRING * 4 and STRING: f="; f; " t="; t
  FOR i = 1 TO 100000
    a(1) = "abc" : t = "longer"
    SWAP a(1), t
  NEXT
  PRINT "STRING * 3 element and STRING: a(1)="; a(1); " t="; t
END FUNCTION
