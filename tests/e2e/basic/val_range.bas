' VALI of a text whose whole number lies past the 64-bit integers raises
' error 6 (Overflow) and gives 0, as the assignment of that number to an
' integer does (a constant text of that kind is refused by the compiler);
' the ends of the range are read exactly. VAL of the same text gives the
' double nearest the number it reads (so an integer above 2^53 keeps 15 to
' 17 significant digits). The compiler's fold of a constant text gives
' what the run time gives for the same text in a variable.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING
  s = "-9223372036854775809" : PRINT "below min: "; VALI(s); " err"; ERR; " | "; VAL("-9223372036854775809"); " "; VAL(s)
  ERRCLEAR
  s = "-9223372036854775808" : PRINT "min: "; VALI("-9223372036854775808"); " "; VALI(s); " | "; VAL("-9223372036854775808"); " "; VAL(s)
  s = "9223372036854775807" : PRINT "max: "; VALI("9223372036854775807"); " "; VALI(s); " | "; VAL("9223372036854775807"); " "; VAL(s)
  s = "9223372036854775808" : PRINT "above max: "; VALI(s); " err"; ERR; " | "; VAL("9223372036854775808"); " "; VAL(s)
  ERRCLEAR
  s = "+123456789012345678901234567890" : PRINT "long digits: "; VALI(s); " err"; ERR; " | "; VAL("+123456789012345678901234567890"); " "; VAL(s)
  ERRCLEAR
  s = "-000000000000000000000000000042" : PRINT "leading zeros: "; VALI("-000000000000000000000000000042"); " "; VALI(s); " | "; VAL("-000000000000000000000000000042"); " "; VAL(s)
  s = "1e30" : PRINT "1e30: "; VALI(s); " err"; ERR; " | "; VAL("1e30"); " "; VAL(s)
  ERRCLEAR
  s = "-2.5e19" : PRINT "-2.5e19: "; VALI(s); " err"; ERR; " | "; VAL("-2.5e19"); " "; VAL(s)
  ERRCLEAR
  s = "9.2e18" : PRINT "9.2e18: "; VALI("9.2e18"); " "; VALI(s); " | "; VAL("9.2e18"); " "; VAL(s)
  s = "9007199254740993" : PRINT "2^53+1: "; VALI("9007199254740993"); " "; VALI(s); " | "; FORMAT$(VAL("9007199254740993"), "0"); " "; FORMAT$(VAL(s), "0")
  PRINT "err after the numbers inside the range:"; ERR
END FUNCTION
