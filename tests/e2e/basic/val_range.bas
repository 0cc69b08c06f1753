' VAL of a text whose value lies beyond the 64-bit range gives the nearest
' end of the range (it never wraps), and the compiler's fold of a constant
' text gives what the run time gives for the same text in a variable.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING
  s = "-9223372036854775809" : PRINT "below min: "; VAL("-9223372036854775809"); " "; VAL(s)
  s = "-9223372036854775808" : PRINT "min: "; VAL("-9223372036854775808"); " "; VAL(s)
  s = "9223372036854775807" : PRINT "max: "; VAL("9223372036854775807"); " "; VAL(s)
  s = "9223372036854775808" : PRINT "above max: "; VAL("9223372036854775808"); " "; VAL(s)
  s = "+123456789012345678901234567890" : PRINT "long digits: "; VAL("+123456789012345678901234567890"); " "; VAL(s)
  s = "-000000000000000000000000000042" : PRINT "leading zeros: "; VAL("-000000000000000000000000000042"); " "; VAL(s)
  s = "1e30" : PRINT "1e30: "; VAL("1e30"); " "; VAL(s)
  s = "-2.5e19" : PRINT "-2.5e19: "; VAL("-2.5e19"); " "; VAL(s)
  s = "9.2e18" : PRINT "9.2e18: "; VAL("9.2e18"); " "; VAL(s)
END FUNCTION
