' VARIANT parameters given numbers, texts and expressions. A BYVAL VARIANT
' gets a VARIANT of its own, made as a store into a VARIANT makes it, so
' the routine may change it without touching the caller's; a BYREF VARIANT
' gets the caller's VARIANT variable itself; an element, or a variable of
' another kind, a VARIANT made for the call whose value is stored back into
' it (converted) when the routine returns; anything else a VARIANT made for
' the call and released after it. VARIANT kinds: 0 empty, 5 double, 6
' currency, 8 text, 11 boolean, 20 integer.
FUNCTION Kind(BYVAL x AS VARIANT) AS LONG
  FUNCTION = VARIANTVT(x)
END FUNCTION

FUNCTION Describe(BYVAL x AS VARIANT) AS STRING
  FUNCTION = VARIANT$(x) & "/" & LTRIM$(STR$(VARIANTVT(x)))
END FUNCTION

FUNCTION Twice(BYVAL x AS VARIANT) AS DOUBLE
  x = x * 2
  FUNCTION = VARIANT#(x)
END FUNCTION

FUNCTION Missing(OPTIONAL BYVAL x AS VARIANT) AS LONG
  FUNCTION = VARIANTVT(x)
END FUNCTION

SUB Bump(BYREF v AS VARIANT)
  v = v + 1
END SUB

SUB Rename(BYREF v AS VARIANT, BYVAL s AS STRING)
  v = s & "!"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL w AS VARIANT, n AS LONG, d AS DOUBLE, s AS STRING, c AS CUR, ok AS LONG
  DIM a(2) AS VARIANT
  n = 41 : d = 2.5 : s = "abc" : w = 10 : c = 1.25
  PRINT "kind(7)="; Kind(7); " kind(2.5)="; Kind(2.5); " kind(""hi"")="; Kind("hi")
  PRINT "kind(n+1)="; Kind(n + 1); " kind(d)="; Kind(d); " kind(s & s)="; Kind(s & s)
  PRINT "kind(c)="; Kind(c); " kind(w)="; Kind(w); " kind(w + 1)="; Kind(w + 1)
  PRINT "describe(7)="; Describe(7); " describe(n * 2)="; Describe(n * 2)
  PRINT "describe(s & ""!"")="; Describe(s & "!"); " describe(UCASE$(s))="; Describe(UCASE$(s))
  PRINT "describe(w)="; Describe(w); " describe(w & ""x"")="; Describe(w & "x")
  PRINT "twice(d)*10="; Twice(d) * 10; " twice(w)="; Twice(w); " w after="; VARIANT#(w)
  PRINT "twice(n - 1)="; Twice(n - 1); " twice(""4"")="; Twice("4")
  PRINT "missing="; Missing()
  Bump w : PRINT "bump w="; VARIANT#(w)
  Bump n : PRINT "bump n="; n
  ' A text plus a number raises error 13; the empty result goes back.
  Bump 5 : Bump n * 2 : Bump s : PRINT "bump s="; s; " err"; ERR : ERRCLEAR
  a(1) = 3 : Bump a(1) : PRINT "bump a(1)="; VARIANT#(a(1))
  Rename w, "x" : PRINT "rename w="; VARIANT$(w); " kind="; VARIANTVT(w)
  s = "abc" : Rename a(2), s : PRINT "rename a(2)="; VARIANT$(a(2))
  Bump d : PRINT "bump d*10="; d * 10
  ok = Kind(a(1)) = 5 AND Describe(a(2)) = "abc!/8"
  PRINT "ok="; ok
END FUNCTION
