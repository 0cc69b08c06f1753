' CUR sums, differences, comparisons and products or quotients by whole
' numbers are exact over the whole CUR range, where the amounts as doubles
' keep about 15 digits: a ledger near the top of the range, sums against
' products, literals of 15 integer digits and 4 decimals, quotients
' rounded half away from zero, comparisons with whole numbers of any size,
' amounts through parameters, array elements and MKCUR$/CVCUR. Mixed
' float operations still work on the amounts.
FUNCTION Fmt(BYVAL c AS CUR) AS STRING
  FUNCTION = FORMAT$(c, "0.0000")
END FUNCTION

FUNCTION Tripled(BYVAL c AS CUR) AS CUR
  FUNCTION = c + c + c
END FUNCTION

SUB Credit(BYREF balance AS CUR, BYVAL amount AS CUR)
  balance = balance + amount
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, d AS CUR, s AS CUR, p AS CUR, top AS CUR, t AS CUR
  LOCAL q AS QUAD, big AS QUAD, n AS LONG, i AS LONG, x AS DOUBLE
  DIM ledger(4) AS CUR

  ' Near the top of the range.
  c = 900000000000000
  c = c + 0.0001
  PRINT "tiny step: "; Fmt(c); " above:"; (c > 900000000000000); " diff "; Fmt(c - 900000000000000)
  top = 922337203685477.5807
  PRINT "largest:   "; Fmt(top); " lowest+1: "; Fmt(-top)
  PRINT "literal:   "; Fmt(123456789012345.6789); " "; Fmt(-123456789012345.6789)
  c = 922337203685476.9999
  PRINT "print all:  "; c; " quad "; : q = c : PRINT q; " fmt "; Fmt(c)
  d = 0.005
  PRINT "rounded 2: "; FORMAT$(c, "#,##0.00"); " "; FORMAT$(d + 123456789012345.6789, "0.00")

  ' Sums against products.
  d = 1234567890123.4568
  s = d + d + d
  p = d * 3
  PRINT "3d: "; Fmt(s); " "; Fmt(p); " same:"; (s = p); " tripled same:"; (Tripled(d) = 3 * d)
  n = 7
  PRINT "7d: "; Fmt(d * n); " "; Fmt(n * d); " minus: "; Fmt(d * n - d - d - d - d - d - d - d)

  ' A ledger of many small entries on a large balance.
  c = 900000000000000
  FOR i = 1 TO 12345
    Credit c, 0.0001
  NEXT
  PRINT "after 12345 steps: "; Fmt(c)
  FOR i = 1 TO 12345
    c = c - 0.0001
  NEXT
  PRINT "and back: "; Fmt(c); " exact:"; (c = 900000000000000)

  ' Quotients by whole numbers, rounded half away from zero.
  c = 1 : PRINT "1/3 "; Fmt(c / 3); " 2/3 "; Fmt((c + 1) / 3); " -2/3 "; Fmt(-(c + 1) / 3)
  c = 900000000000000.0001
  PRINT "half "; Fmt(c / 2); " by -4 "; Fmt(c / -4); " by 0 "; Fmt(c / 0); " err"; ERR : ERRCLEAR
  n = 3 : c = 10 : PRINT "10/n "; Fmt(c / n); " 0.0005/10 "; Fmt((c - 9.9995) / 10)

  ' Comparisons with whole numbers of any size.
  q = 900000000000000 : big = 1000000000000000000
  c = 900000000000000.0001
  PRINT "vs quad: gt="; (c > q); " eq="; (c = q); " lt="; (c < q); " q lt c="; (q < c); " vs big: lt="; (c < big); " big gt c="; (big > c)
  c = -0.0001 : q = 0
  PRINT "small: lt 0="; (c < q); " le 0="; (c <= 0); " eq 0="; (c = q); " gt -1="; (c > -1)

  ' Elements and a running total.
  ledger(0) = 900000000000000.0001
  ledger(1) = 10000000000000.0002
  ledger(2) = -0.0003
  ledger(3) = 12345.6789
  ledger(4) = 0.0001
  t = 0
  FOR i = 0 TO 4
    t = t + ledger(i)
  NEXT
  PRINT "total "; Fmt(t); " average "; Fmt(t / 5)

  ' The stored form.
  c = 922337203685477.5807
  d = CVCUR(MKCUR$(c))
  PRINT "image: "; Fmt(d); " same:"; (d = c)

  ' Mixed float operations work on the amounts.
  c = 100
  x = 0.25
  PRINT "mixed: "; Fmt(c * 1.01); " "; Fmt(c + x); " "; Fmt(c * x); " "; Fmt(c / 8.0); " "; (c > 99.5)
END FUNCTION
