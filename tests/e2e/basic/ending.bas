' END stops the process at once with exit code 0, also from a SUB; the
' routine's later lines are still compiled but never run.
SUB Finish
  PRINT "finishing"
  END
  PRINT "not printed"
END SUB

FUNCTION PBMAIN() AS LONG
  PRINT "before"
  Finish
  PRINT "after"
  FUNCTION = 5
END FUNCTION
