' A WSTRING, buffer (STRINGZ * n, WSTRINGZ * n) or VARIANT field of a
' record given to a BYREF parameter keeps what the routine stores there.
' A field that holds the parameter's kind is lent itself: a text field to a
' STRING or WSTRING parameter (a STRING * n field cut back to n after the
' call), a buffer to a buffer parameter no larger than it, a VARIANT to a
' VARIANT. Any other field goes as a temporary of the parameter's kind,
' stored back into the field by the field's own rules when the routine
' returns: cut to a buffer's size, made a VARIANT of the value the
' routine left. A field of a record reached through a BYREF record arrives
' the same way. A WSTRINGZ place given to a STRING parameter goes as its
' whole text.
TYPE Rec
  w AS WSTRING
  s AS STRING
  k AS STRING * 4
  z AS STRINGZ * 8
  y AS WSTRINGZ * 8
  v AS VARIANT
  n AS LONG
END TYPE

SUB SetW(BYREF t AS WSTRING)
  t = "wide-" & t
END SUB
SUB SetS(BYREF t AS STRING)
  t = t & "+s"
END SUB
SUB SetZ(BYREF t AS STRINGZ * 8)
  t = "zz"
END SUB
SUB SetZ16(BYREF t AS STRINGZ * 16)
  t = "0123456789abc"
END SUB
SUB SetY(BYREF t AS WSTRINGZ * 8)
  t = "wy"
END SUB
SUB SetV(BYREF x AS VARIANT)
  x = x + 1
END SUB
SUB SetVText(BYREF x AS VARIANT)
  x = "v-text"
END SUB
SUB AddL(BYREF x AS LONG)
  x = x + 5
END SUB
SUB ViaRecord(BYREF r AS Rec)
  SetW r.w
  SetV r.v
END SUB

SUB Show(BYVAL t AS STRING)
  PRINT "BYVAL STRING: "; t
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Rec, wz AS WSTRINGZ * 8
  r.w = "orig"
  SetW r.w
  PRINT "WSTRING to WSTRING: "; r.w
  SetS r.w
  PRINT "WSTRING to STRING: "; r.w
  r.s = "str"
  SetW r.s
  PRINT "STRING to WSTRING: "; r.s
  r.k = "ab"
  SetW r.k
  PRINT "STRING * 4 to WSTRING: "; r.k; " len="; LEN(r.k)
  r.z = "orig"
  SetZ r.z
  PRINT "STRINGZ * 8 to STRINGZ * 8: "; r.z
  SetS r.z
  PRINT "STRINGZ * 8 to STRING: "; r.z
  SetZ16 r.z
  PRINT "STRINGZ * 8 to STRINGZ * 16: "; r.z; " len="; LEN(r.z)
  r.y = "orig"
  SetY r.y
  PRINT "WSTRINGZ * 8 to WSTRINGZ * 8: "; r.y
  SetS r.y
  PRINT "WSTRINGZ * 8 to STRING: "; r.y
  r.v = 41
  SetV r.v
  PRINT "VARIANT to VARIANT: "; VARIANT$(r.v); " vt="; VARIANTVT(r.v)
  SetVText r.v
  PRINT "VARIANT made text: "; VARIANT$(r.v); " vt="; VARIANTVT(r.v)
  SetS r.v
  PRINT "VARIANT to STRING: "; VARIANT$(r.v); " vt="; VARIANTVT(r.v)
  r.v = 10
  AddL r.v
  PRINT "VARIANT to LONG: "; VARIANT$(r.v); " vt="; VARIANTVT(r.v)
  r.n = 1
  SetV r.n
  PRINT "LONG to VARIANT: "; r.n
  r.w = "ref" : r.v = 1
  ViaRecord r
  PRINT "through a BYREF record: w="; r.w; " v="; VARIANT$(r.v)
  SetW r.w & ""
  PRINT "an expression is only a value: "; r.w
  wz = "wide"
  Show wz
  Show r.y
  SetS wz
  PRINT "WSTRINGZ variable to STRING: "; wz
END FUNCTION
