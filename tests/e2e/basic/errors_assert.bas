' ASSERT: a true condition goes on; a false one ends the program with exit
' code 3 (its message goes to standard error).
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG
  n = 4
  ASSERT n = 4
  ASSERT n > 1
  PRINT "passed"
  ASSERT n < 0
  PRINT "not reached"
END FUNCTION
