' A household ledger kept in CUR: transactions read from DATA into
' parallel arrays, a running balance, income and spending totals, monthly
' interest rounded by the CUR store to four places, more entries typed at
' the console (INPUT into a CUR), a year of compound savings, and amounts
' shown to the cent by a routine of whole-number arithmetic beside FORMAT$.
FUNCTION Money(BYVAL c AS CUR) AS STRING
  LOCAL cents AS QUAD, sign AS STRING
  IF c < 0 THEN sign = "-" : c = -c
  cents = INT(c * 100 + 0.5)
  FUNCTION = sign & FORMAT$(cents \ 100) & "." & FORMAT$(cents MOD 100, "00")
END FUNCTION

FUNCTION Pad(BYVAL text AS STRING, BYVAL width AS LONG) AS STRING
  FUNCTION = RIGHT$(SPACE$(width) & text, width)
END FUNCTION

SUB Apply(BYREF balance AS CUR, BYVAL amount AS CUR, BYREF income AS CUR, BYREF spent AS CUR)
  balance = balance + amount
  IF amount > 0 THEN income = income + amount ELSE spent = spent - amount
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL balance AS CUR, interest AS CUR, income AS CUR, spent AS CUR, typed AS CUR, savings AS CUR
  LOCAL rate AS DOUBLE, i AS LONG, n AS LONG, extra AS LONG
  DIM labels(10) AS STRING, amounts(10) AS CUR
  balance = 1500
  READ n
  FOR i = 1 TO n
    READ labels(i), amounts(i)
  NEXT
  PRINT "opening"; Pad(Money(balance), 22)
  FOR i = 1 TO n
    Apply balance, amounts(i), income, spent
    PRINT LEFT$(labels(i) & SPACE$(12), 12); Pad(Money(amounts(i)), 10); Pad(Money(balance), 11)
  NEXT
  rate = 0.005
  interest = balance * rate
  balance = balance + interest
  PRINT "interest "; Money(interest); " exact "; FORMAT$(interest)
  INPUT extra
  FOR i = 1 TO extra
    INPUT typed
    Apply balance, typed, income, spent
    PRINT "typed"; Pad(Money(typed), 17); Pad(Money(balance), 11)
  NEXT
  PRINT "income "; Money(income); " spent "; Money(spent); " net "; Money(income - spent)
  PRINT "closing "; Money(balance); " format "; FORMAT$(balance); " print"; balance
  savings = 1000
  FOR i = 1 TO 12
    savings = savings * 1.01
  NEXT
  PRINT "savings after a year "; FORMAT$(savings); " "; Money(savings)
  typed = 100 / 3.0
  PRINT "split three ways "; FORMAT$(typed); " "; Money(typed); " back"; typed * 3 = 100; " "; FORMAT$(typed * 3)
  DATA 6
  DATA "Salary", 2450.00, "Rent", -950, "Groceries", -123.47
  DATA "Power", -61.2, "Refund", 19.99, "Dinner", -48.5
END FUNCTION
