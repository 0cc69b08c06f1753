' READ of a text DATA item into a number raises error 13 (Type mismatch):
' the number keeps its value and the next READ takes the item after the
' text, for integers, floating and CUR variables, array elements and record
' fields; TRY and ON ERROR catch the error; a text item read into a text
' or a VARIANT, and a number read into a text, need no conversion.
TYPE Pair
  a AS LONG
  b AS DOUBLE
END TYPE

SUB WithHandler()
  LOCAL n AS LONG
  n = 3
  ON ERROR GOTO Mismatch
  READ n
  PRINT "handler resumed n="; n
  READ n
  PRINT "next item n="; n
  EXIT SUB
Mismatch:
  PRINT "on error ERR="; ERR
  RESUME NEXT
  DATA "seven", 8
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, d AS DOUBLE, c AS CUR, s AS STRING, v AS VARIANT, p AS Pair
  DIM a(2) AS QUAD
  n = 5 : d = 2.5 : c = 1.25 : a(1) = 11 : p.a = 21 : p.b = 0.5
  READ n
  PRINT "quoted text into LONG: n="; n; " ERR="; ERR
  ERRCLEAR
  READ n
  PRINT "the item after it: n="; n; " ERR="; ERR
  READ d
  PRINT "bare text into DOUBLE: d="; d; " ERR="; ERR
  ERRCLEAR
  READ c, a(1), p.a, p.b
  PRINT "CUR c="; c; " element a(1)="; a(1); " fields p.a="; p.a; " p.b="; p.b; " ERR="; ERR
  TRY
    READ n
    PRINT "not reached"
  CATCH
    PRINT "TRY caught ERR="; ERR; " n="; n
  END TRY
  READ s, v, s
  PRINT "texts: s="; s; " v="; v
  WithHandler
  DATA "12", 34, blue, "x", green, y, "z", "last", word, "hi", 7.5
END FUNCTION
