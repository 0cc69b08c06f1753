' VALI of a text whose value lies beyond the 64-bit range gives the nearest
' end of the range (it never wraps); VAL of the same text gives the double
' nearest the number it reads (so an integer above 2^53 keeps 15 to 17
' significant digits). The compiler's fold of a constant text gives what
' the run time gives for the same text in a variable.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING
  s = "-9223372036854775809" : PRINT "below min: "; VALI("-9223372036854775809"); " "; VALI(s); " | "; VAL("-9223372036854775809"); " "; VAL(s)
  s = "-9223372036854775808" : PRINT "min: "; VALI("-9223372036854775808"); " "; VALI(s); " | "; VAL("-9223372036854775808"); " "; VAL(s)
  s = "9223372036854775807" : PRINT "max: "; VALI("9223372036854775807"); " "; VALI(s); " | "; VAL("9223372036854775807"); " "; VAL(s)
  s = "9223372036854775808" : PRINT "above max: "; VALI("9223372036854775808"); " "; VALI(s); " | "; VAL("9223372036854775808"); " "; VAL(s)
  s = "+123456789012345678901234567890" : PRINT "long digits: "; VALI("+123456789012345678901234567890"); " "; VALI(s); " | "; VAL("+123456789012345678901234567890"); " "; VAL(s)
  s = "-000000000000000000000000000042" : PRINT "leading zeros: "; VALI("-000000000000000000000000000042"); " "; VALI(s); " | "; VAL("-000000000000000000000000000042"); " "; VAL(s)
  s = "1e30" : PRINT "1e30: "; VALI("1e30"); " "; VALI(s); " | "; VAL("1e30"); " "; VAL(s)
  s = "-2.5e19" : PRINT "-2.5e19: "; VALI("-2.5e19"); " "; VALI(s); " | "; VAL("-2.5e19"); " "; VAL(s)
  s = "9.2e18" : PRINT "9.2e18: "; VALI("9.2e18"); " "; VALI(s); " | "; VAL("9.2e18"); " "; VAL(s)
  s = "9007199254740993" : PRINT "2^53+1: "; VALI("9007199254740993"); " "; VALI(s); " | "; FORMAT$(VAL("9007199254740993"), "0"); " "; FORMAT$(VAL(s), "0")
END FUNCTION
