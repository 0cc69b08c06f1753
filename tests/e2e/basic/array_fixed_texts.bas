' The ARRAY statements that store a text into a STRING * n array keep n
' characters of it, as an assignment to an element does: ARRAY INSERT in
' both forms (a(i), value and a() i, value), the fill of ARRAY SHIFT, and
' ARRAY COPY from an array of longer texts. A dynamic STRING array takes
' the whole text; a short text is padded with blanks to n. A WSTRING * n
' array does the same in UTF-16 units, and ARRAY SCAN finds its elements.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING
  DIM z(3) AS STRING * 4
  DIM w(2) AS STRING
  DIM d(2) AS STRING
  DIM u(3) AS WSTRING * 3
  LOCAL found AS LONG
  z(0) = "abcdefgh"
  PRINT "assigned: z(0)=["; z(0); "] len="; LEN(z(0))
  ARRAY INSERT z(1), "insert-long-text"
  PRINT "insert a(i): z(1)=["; z(1); "] len="; LEN(z(1))
  s = "made"
  ARRAY INSERT z() 0, s & "-at-run-time"
  PRINT "insert a() i: z(0)=["; z(0); "] z(1)=["; z(1); "] z(2)=["; z(2); "]"
  ARRAY INSERT z(3), "ab"
  PRINT "short text: z(3)=["; z(3); "] len="; LEN(z(3))
  ARRAY SHIFT z() 2, "filled-long"
  PRINT "shift fill: z(0)=["; z(0); "] z(1)=["; z(1); "] z(2)=["; z(2); "] z(3)=["; z(3); "]"
  w(0) = "12345678" : w(1) = "xy" : w(2) = "long-third"
  ARRAY COPY w(), z()
  PRINT "copy: z(0)=["; z(0); "] z(1)=["; z(1); "] z(2)=["; z(2); "] z(3)=["; z(3); "]"
  ARRAY INSERT d(0), "insert-long-text"
  PRINT "dynamic insert: d(0)=["; d(0); "]"
  ARRAY COPY w(), d()
  PRINT "dynamic copy: d(0)=["; d(0); "] d(2)=["; d(2); "]"
  ARRAY INSERT u(1), "wide-insert"
  ARRAY INSERT u() 0, "" & CHR$(&HC3, &HA9) & "tage"
  PRINT "wide insert: u(0)=["; u(0); "] u(1)=["; u(1); "] u(2)=["; u(2); "]"
  ARRAY COPY w(), u()
  PRINT "wide copy: u(0)=["; u(0); "] u(1)=["; u(1); "] u(2)=["; u(2); "] u(3)=["; u(3); "]"
  ARRAY SCAN u(), "xy ", found
  PRINT "wide scan: found="; found
END FUNCTION
