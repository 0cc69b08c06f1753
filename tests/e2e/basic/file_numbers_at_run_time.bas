' Whether a file number is open is a fact of the run, one cell per number
' and routine: a CLOSE in a branch that does not run (a block IF, a
' single-line IF, a SELECT CASE, a loop that never turns) leaves the file
' open for the statements after it, which write into the same file; one
' that runs closes it, and the next OPEN of the number opens it again.
' Every way out of a routine closes the files it left open (its end, EXIT
' FUNCTION, RETURN, an error that leaves it), so the files can be killed
' afterwards. File numbers belong to the routine that opens them: each
' routine opens its own.
FUNCTION Ledger(BYVAL flag AS LONG, BYVAL path AS STRING) AS LONG
  OPEN path FOR OUTPUT AS #2
  IF flag THEN
    CLOSE #2
  END IF
  PRINT #2, "block if"
  IF flag THEN CLOSE #2
  PRINT #2, "line if"
  SELECT CASE flag
    CASE 1
      CLOSE #2
    CASE ELSE
      PRINT #2, "select"
  END SELECT
  DO WHILE flag
    CLOSE #2
    EXIT DO
  LOOP
  PRINT #2, "after loop"
  FUNCTION = ERR
END FUNCTION

FUNCTION Lines(BYVAL path AS STRING) AS STRING
  LOCAL s AS STRING, all AS STRING
  OPEN path FOR INPUT AS #1
  WHILE NOT EOF(1)
    LINE INPUT #1, s
    all = all & "[" & s & "]"
  WEND
  CLOSE #1
  FUNCTION = all
END FUNCTION

' Leaves by EXIT FUNCTION with #3 open, by RETURN with #4 open.
FUNCTION EarlyOut(BYVAL how AS LONG) AS LONG
  OPEN "early3.txt" FOR OUTPUT AS #3
  PRINT #3, "three"
  IF how = 1 THEN EXIT FUNCTION
  OPEN "early4.txt" FOR OUTPUT AS #4
  PRINT #4, "four"
  IF how = 2 THEN RETURN 2
  FUNCTION = 3
END FUNCTION

' Leaves by an error that a TRY of its caller takes, #5 open.
SUB Fails
  LOCAL z AS LONG
  OPEN "fails5.txt" FOR OUTPUT AS #5
  PRINT #5, "five"
  ERROR 77
  PRINT #5, "not written"
END SUB

' The same number in two routines names two files.
SUB Inner
  OPEN "inner.txt" FOR OUTPUT AS #1
  PRINT #1, "inner"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL e AS LONG
  PRINT "flag0 err="; Ledger(0, "ledger0.txt"); " "; Lines("ledger0.txt")
  ERRCLEAR
  PRINT "flag1 err="; Ledger(1, "ledger1.txt"); " "; Lines("ledger1.txt")
  ERRCLEAR
  PRINT "early1="; EarlyOut(1); " kill3 err";
  KILL "early3.txt" : PRINT ERR
  PRINT "early2="; EarlyOut(2); " kill3 kill4 err";
  KILL "early3.txt" : KILL "early4.txt" : PRINT ERR
  PRINT "early3="; EarlyOut(3);
  KILL "early3.txt" : KILL "early4.txt" : PRINT " err"; ERR
  TRY
    Fails
  CATCH e
    PRINT "caught"; e;
    ERRCLEAR
  END TRY
  KILL "fails5.txt" : PRINT " kill5 err"; ERR
  OPEN "outer.txt" FOR OUTPUT AS #1
  Inner
  PRINT #1, "outer"
  CLOSE #1
  PRINT "outer="; Lines("outer.txt"); " inner="; Lines("inner.txt")
  KILL "outer.txt" : KILL "inner.txt" : KILL "ledger0.txt" : KILL "ledger1.txt"
  PRINT "cleaned err="; ERR
END FUNCTION
