' Elements of a STRING * n array hold n characters, as STRING * n
' variables and record fields do: an assignment, a BYREF parameter's
' store, SWAP with a longer text, LINE INPUT # and INPUT # into the element
' each leave n characters, a longer text cut, a shorter one padded with
' blanks, for a fixed and for a dynamic array.
SUB Lengthen(BYREF s AS STRING)
  s = s & "0123456789"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, i AS LONG
  DIM z(3) AS STRING * 4
  DIM d() AS STRING * 2
  REDIM d(2)
  z(1) = "0123456789"
  z(2) = "ab"
  PRINT "assigned: z(1)="; z(1); " len="; LEN(z(1)); " z(2)="; z(2); " len="; LEN(z(2))
  Lengthen z(2)
  PRINT "byref: z(2)="; z(2)
  z(3) = "wxyz" : t = "a long text"
  SWAP z(3), t
  PRINT "swap: z(3)="; z(3); " t="; t
  OPEN "fixed_elements.tmp" FOR OUTPUT AS #1
  PRINT #1, "first line" & CHR$(13, 10) & "second,third" & CHR$(13, 10);
  CLOSE #1
  OPEN "fixed_elements.tmp" FOR INPUT AS #1
  LINE INPUT #1, z(0)
  INPUT #1, d(1), d(2)
  CLOSE #1
  KILL "fixed_elements.tmp"
  PRINT "file: z(0)="; z(0); " d(1)="; d(1); " d(2)="; d(2)
  FOR i = 1 TO 100000
    d(0) = "xyz" & STR$(i)
  NEXT
  PRINT "loop: d(0)="; d(0); " len="; LEN(d(0))
END FUNCTION
