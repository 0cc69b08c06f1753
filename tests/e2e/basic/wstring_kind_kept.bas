' A WSTRING value keeps its kind in every expression that carries it: LEN
' of a FUNCTION's WSTRING or WSTRING * n result, of a join with a WSTRING,
' of what a builtin given a WSTRING gives, of what IIF, CHOOSE and SWITCH
' pick, of a record field, an array element, a parameter and a GLOBAL
' counts UTF-16 units, as LEN of the variable does. The same text in a
' STRING counts its UTF-8 bytes, also once a WSTRING expression is stored
' into it. (é, ü: two bytes, one unit; €: three bytes, one unit; 😀: four
' bytes, two units.)
TYPE Rec
  w AS WSTRING
  f AS WSTRING * 5
END TYPE

GLOBAL gw AS WSTRING

FUNCTION WD() AS WSTRING
  FUNCTION = "éü€"
END FUNCTION

FUNCTION WF() AS WSTRING * 4
  FUNCTION = "éü€"
END FUNCTION

FUNCTION Twice(BYVAL t AS WSTRING) AS LONG
  FUNCTION = LEN(t & t)
END FUNCTION

FUNCTION Tail(x AS WSTRING) AS LONG
  FUNCTION = LEN(MID$(x, 2))
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL w AS WSTRING, s AS STRING, s2 AS STRING, r AS Rec, c AS LONG, z AS WSTRINGZ * 10
  DIM a(2) AS WSTRING
  w = "éü€" : s = "éü€" : c = 1 : z = "éü€"

  PRINT "result="; LEN(WD()); " fixed="; LEN(WF()); " ["; WF(); "] ucase$ of result="; LEN(UCASE$(WD()))
  PRINT "join="; LEN(w & w); " with 8-bit="; LEN(w & s); " 8-bit first="; LEN(s & w); " 8-bit only="; LEN(s & s)
  PRINT "mid$="; LEN(MID$(w, 2)); " ucase$="; LEN(UCASE$(w)); " left$="; LEN(LEFT$(w, 2)); " parenthesised="; LEN((w))
  PRINT "nested="; LEN(LEFT$(w & s, 4)); " trim$="; LEN(TRIM$("  " & w & " ")); " 8-bit mid$="; LEN(MID$(s, 3))
  PRINT "iif="; LEN(IIF(c, w, "x")); " iif other="; LEN(IIF(c = 0, "x", w)); " choose="; LEN(CHOOSE(c, w, s)); _
        " switch="; LEN(SWITCH(c, w))
  r.w = w : r.f = "é€"
  a(1) = w : gw = "😀é"
  PRINT "field="; LEN(r.w); " field joined="; LEN(r.w & "!"); " fixed field="; LEN(r.f); " trimmed="; LEN(RTRIM$(r.f))
  PRINT "element="; LEN(a(1)); " elements joined="; LEN(a(1) & a(1)); " global="; LEN(gw); " global mid$="; LEN(MID$(gw, 2))
  PRINT "byval parameter="; Twice(w); " byref parameter="; Tail(w)
  PRINT "wstringz joined="; LEN(z & z); " wstringz mid$="; LEN(MID$(z, 2)); " with a wstring="; LEN(z & w)
  s2 = w & w
  PRINT "stored in a STRING="; LEN(s2); " 8-bit="; LEN(s); " "; LEN(UCASE$(s))
END FUNCTION
