' REPLACE rewrites every text place: a STRINGZ * n keeps at most n - 1
' characters of the result, a WSTRING or WSTRINGZ takes it as wide text, in
' variables, record fields, array elements and GLOBAL variables, as an
' assignment of the replaced text stores it. Without WITH the search text
' is removed.
TYPE Rec
  z AS STRINGZ * 8
  w AS WSTRINGZ * 8
END TYPE
GLOBAL gz AS STRINGZ * 6

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  DIM z AS STRINGZ * 8
  DIM w AS WSTRING
  DIM wz AS WSTRINGZ * 8
  DIM r AS Rec
  DIM wa(1) AS WSTRING
  z = "abcabc" : REPLACE "b" WITH "xyz" IN z : PRINT "stringz ["; z; "] len "; LEN(z)
  z = "a-b" : REPLACE "-" WITH "+" IN z : PRINT "stringz short ["; z; "]"
  w = "one two one" : REPLACE "one" WITH "1" IN w : PRINT "wstring ["; w; "] len "; LEN(w)
  wz = "abcabc" : REPLACE "c" IN wz : PRINT "wstringz ["; wz; "] len "; LEN(wz)
  r.z = "aaa" : REPLACE "a" WITH "bb" IN r.z : PRINT "field stringz ["; r.z; "]"
  r.w = "aaaaaaa" : REPLACE "a" WITH "cc" IN r.w : PRINT "field wstringz ["; r.w; "]"
  wa(1) = "x-y-z" : REPLACE "-" WITH "+" IN wa(1) : PRINT "element wstring ["; wa(1); "]"
  gz = "hello" : REPLACE "l" WITH "L" IN gz : PRINT "global stringz ["; gz; "]"
  FOR i = 1 TO 1000
    w = "hello world" : REPLACE "o" WITH "0" IN w
  NEXT
  PRINT "loop ["; w; "]"
END FUNCTION
