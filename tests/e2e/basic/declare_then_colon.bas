' A declaration with more statements after ":" on its line declares the type
' it names: LOCAL, DIM, STATIC, GLOBAL and suffix declarations, several
' declarations on one line, a FOR counter that follows a ":", and a ":"
' that ends the line.
GLOBAL total AS LONG: GLOBAL label AS STRING

SUB Count()
  STATIC calls AS LONG: calls = calls + 1
  total = total + calls
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING: s = "abc"
  PRINT "len(s)="; LEN(s); " s="; s
  DIM d AS DOUBLE: d = 2.5
  PRINT "d*10="; d * 10
  LOCAL n AS LONG: LOCAL w AS STRING: n = 3: w = "two words"
  PRINT "n="; n; " w="; w
  DIM t$: t$ = "suffixed": PRINT "t$="; t$
  DIM names(2) AS STRING: names(1) = "first": PRINT "names(1)="; names(1)
  LOCAL q AS QUAD: q = 4000000000 * 3: PRINT "q="; q
  label = "count": Count: Count: Count
  PRINT label; "="; total
  n = 0: FOR i = 1 TO 4: n = n + i: NEXT: PRINT "sum="; n
  DIM e AS DOUBLE:
  LOCAL z AS STRING :
  e = 0.75: z = "zed": PRINT "e*100="; e * 100; " z="; z
END FUNCTION
