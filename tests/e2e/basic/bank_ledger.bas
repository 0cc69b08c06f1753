' A small bank ledger kept in GLOBALs declared with initializers outside
' every routine: numbers, text, an initializer computed from earlier
' GLOBALs, a GLOBAL declared again inside a SUB, and a text GLOBAL that
' grows across calls.
GLOBAL balance AS LONG = 1000
GLOBAL currency AS STRING = "EUR"
GLOBAL fee AS LONG = 2
GLOBAL limit AS LONG = balance / 2 + fee
GLOBAL journal AS STRING = "open;"
GLOBAL refused AS LONG

FUNCTION Withdraw(BYVAL amount AS LONG) AS LONG
  IF amount + fee > limit THEN
    INCR refused
    journal = journal + "refused " + TRIM$(STR$(amount)) + ";"
    EXIT FUNCTION
  END IF
  balance = balance - amount - fee
  journal = journal + "out " + TRIM$(STR$(amount)) + ";"
  FUNCTION = 1
END FUNCTION

SUB Deposit(BYVAL amount AS LONG)
  GLOBAL balance AS LONG
  balance = balance + amount
  journal = journal + "in " + TRIM$(STR$(amount)) + ";"
END SUB

SUB Statement()
  PRINT "balance="; balance; " "; currency; " limit="; limit; " refused="; refused
END SUB

FUNCTION PBMAIN() AS LONG
  Statement
  PRINT "withdraw 100 ->"; Withdraw(100)
  PRINT "withdraw 600 ->"; Withdraw(600)
  Deposit 250
  PRINT "withdraw 400 ->"; Withdraw(400)
  Statement
  PRINT "journal="; journal
  currency = "USD"
  Statement
END FUNCTION
