' A ledger kept in text files: SUBs write transactions with PRINT # (each
' line ending with the CR LF PRINT # writes), a
' FUNCTION reads them back line by line up to EOF and splits each with
' PARSE$, balances are kept per account in parallel dynamic arrays, a
' report is written to a second file, read back and printed, and both
' files are removed at the end.
GLOBAL accounts() AS STRING
GLOBAL balances() AS QUAD
GLOBAL accountCount AS LONG

SUB Record(BYVAL who AS STRING, BYVAL amount AS QUAD, BYVAL memo AS STRING)
  OPEN "ledger.txt" FOR APPEND AS #1
  PRINT #1, who; ";"; FORMAT$(amount); ";"; memo
  CLOSE #1
END SUB

FUNCTION AccountIndex(BYVAL who AS STRING) AS LONG
  LOCAL i AS LONG
  FOR i = 1 TO accountCount
    IF accounts(i) = who THEN
      FUNCTION = i
      EXIT FUNCTION
    END IF
  NEXT
  INCR accountCount
  REDIM PRESERVE accounts(accountCount)
  REDIM PRESERVE balances(accountCount)
  accounts(accountCount) = who
  FUNCTION = accountCount
END FUNCTION

FUNCTION Replay() AS LONG
  LOCAL t AS STRING, n AS LONG, k AS LONG
  OPEN "ledger.txt" FOR INPUT AS #2
  DO WHILE NOT EOF(2)
    LINE INPUT #2, t
    IF LEN(t) = 0 THEN ITERATE DO
    k = AccountIndex(PARSE$(t, ";", 1))
    balances(k) = balances(k) + VAL(PARSE$(t, ";", 2))
    INCR n
  LOOP
  CLOSE #2
  FUNCTION = n
END FUNCTION

SUB WriteReport
  LOCAL i AS LONG, total AS QUAD
  OPEN "report.txt" FOR OUTPUT AS #3
  FOR i = 1 TO accountCount
    PRINT #3, LEFT$(accounts(i) + SPACE$(8), 8) + RIGHT$(SPACE$(8) + FORMAT$(balances(i)), 8)
    total = total + balances(i)
  NEXT
  PRINT #3, STRING$(16, "=")
  PRINT #3, "total   " + RIGHT$(SPACE$(8) + FORMAT$(total), 8)
  CLOSE #3
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, t AS STRING
  KILL "ledger.txt"
  Record "alice", 500, "opening"
  Record "bob", 120, "opening"
  Record "alice", -75, "books"
  Record "carol", 1000, "opening"
  Record "bob", -20, "coffee; large"
  Record "carol", -1001, "rent"
  n = Replay()
  PRINT "transactions"; n; " accounts"; accountCount
  WriteReport
  OPEN "report.txt" FOR INPUT AS #1
  WHILE NOT EOF(1)
    LINE INPUT #1, t
    PRINT "|"; t; "|"
  WEND
  CLOSE #1
  KILL "ledger.txt"
  KILL "report.txt"
  PRINT "left"; LEN(DIR$("ledger.txt")); LEN(DIR$("report.txt"))
  FUNCTION = n
END FUNCTION
