' A FUNCTION AS VARIANT returns its VARIANT whole, text, double, currency
' and integer alike, at the end, at EXIT FUNCTION and at RETURN; the
' caller owns the result and uses it as any VARIANT: stored, converted,
' measured, joined, passed on. VARIANT kinds: 0 empty, 5 double, 6
' currency, 8 text, 20 integer.
FUNCTION Word(BYVAL n AS LONG) AS VARIANT
  IF n = 1 THEN FUNCTION = "one" : EXIT FUNCTION
  FUNCTION = n * 10
END FUNCTION

FUNCTION Half(BYVAL x AS DOUBLE) AS VARIANT
  FUNCTION = x / 2
END FUNCTION

FUNCTION Price() AS VARIANT
  LOCAL c AS CUR
  c = 12.3456
  FUNCTION = c
END FUNCTION

FUNCTION Pick(BYVAL k AS LONG) AS VARIANT
  LOCAL v AS VARIANT
  v = "local"
  FUNCTION = "dropped"
  IF k = 1 THEN RETURN "returned"
  IF k = 2 THEN RETURN v
  IF k = 3 THEN RETURN k * 1.5
  FUNCTION = 2.5
END FUNCTION

FUNCTION Blank() AS VARIANT
END FUNCTION

FUNCTION AsText(BYVAL n AS LONG) AS STRING
  RETURN Word(n)
END FUNCTION

FUNCTION AsCount(BYVAL n AS LONG) AS LONG
  RETURN Word(n) + 1
END FUNCTION

FUNCTION Measure(BYVAL s AS STRING) AS LONG
  FUNCTION = LEN(s)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL w AS VARIANT, s AS STRING, n AS LONG, d AS DOUBLE, c AS CUR
  PRINT "word(1)="; VARIANT$(Word(1)); " kind="; VARIANTVT(Word(1))
  PRINT "word(4)="; VARIANT$(Word(4)); " kind="; VARIANTVT(Word(4))
  PRINT "half(5)*10="; VARIANT#(Half(5)) * 10; " kind="; VARIANTVT(Half(5)); " text="; VARIANT$(Half(5))
  PRINT "price*10000="; INT(VARIANT#(Price()) * 10000 + 0.5); " kind="; VARIANTVT(Price())
  PRINT "pick(1)="; VARIANT$(Pick(1)); " pick(2)="; VARIANT$(Pick(2)); " pick(3)*10="; VARIANT#(Pick(3)) * 10
  PRINT "pick(4)*10="; VARIANT#(Pick(4)) * 10; " blank kind="; VARIANTVT(Blank())
  w = Word(1) : s = Word(1) : n = Word(3) : d = Half(7) : c = Price()
  PRINT "stored w="; VARIANT$(w); " s="; s; " n="; n; " d*10="; d * 10; " c=12.3456:"; c = 12.3456
  w = Word(2) + 1
  PRINT "word(2)+1="; VARIANT#(w); " joined="; VARIANT$(Word(1) & "!"); " measured="; Measure(Word(1) & "ab")
  PRINT "equal="; Word(1) = "one"; " len="; LEN(VARIANT$(Word(5)))
  PRINT "as text="; AsText(1); AsText(3); " as count="; AsCount(3)
END FUNCTION
