' BYREF arguments of every integer kind given to BYREF parameters of every
' integer kind, in two rounds (the routines store 1234567890123, then -2). A
' place of the parameter's own kind is lent itself; any other goes as a
' temporary of the parameter's kind holding the place's value, converted as
' an assignment converts it, and what the routine left there is stored back
' into the place by the place's own assignment when it returns. Each line:
' the argument's kind > the parameter's kind, what the routine saw, what the
' place holds after it, and whether both are what the chain of assignments
' (place -> parameter kind -> place) gives in the program itself.
GLOBAL seen AS QUAD, newv AS QUAD
SUB ByBYTE(BYREF p AS BYTE)
  seen = p
  p = newv
END SUB
SUB ByWORD(BYREF p AS WORD)
  seen = p
  p = newv
END SUB
SUB ByDWORD(BYREF p AS DWORD)
  seen = p
  p = newv
END SUB
SUB ByINTEGER(BYREF p AS INTEGER)
  seen = p
  p = newv
END SUB
SUB ByLONG(BYREF p AS LONG)
  seen = p
  p = newv
END SUB
SUB ByQUAD(BYREF p AS QUAD)
  seen = p
  p = newv
END SUB
FUNCTION Verdict(BYVAL holds AS LONG) AS STRING
  IF holds THEN FUNCTION = "same" ELSE FUNCTION = "differs"
END FUNCTION
SUB Round(BYVAL stored AS QUAD)
  LOCAL xBYTE AS BYTE, xWORD AS WORD, xDWORD AS DWORD, xINTEGER AS INTEGER, xLONG AS LONG, xQUAD AS QUAD
  LOCAL kBYTE AS BYTE, kWORD AS WORD, kDWORD AS DWORD, kINTEGER AS INTEGER, kLONG AS LONG, kQUAD AS QUAD
  LOCAL tBYTE AS BYTE, tWORD AS WORD, tDWORD AS DWORD, tINTEGER AS INTEGER, tLONG AS LONG, tQUAD AS QUAD
  LOCAL eBYTE AS BYTE, eWORD AS WORD, eDWORD AS DWORD, eINTEGER AS INTEGER, eLONG AS LONG, eQUAD AS QUAD
  newv = stored
  xBYTE = 200 : kBYTE = xBYTE : tBYTE = newv : eBYTE = tBYTE : ByBYTE xBYTE
  PRINT "BYTE>BYTE seen="; seen; " after="; xBYTE; " "; Verdict(seen = kBYTE AND xBYTE = eBYTE)
  xBYTE = 200 : kWORD = xBYTE : tWORD = newv : eBYTE = tWORD : ByWORD xBYTE
  PRINT "BYTE>WORD seen="; seen; " after="; xBYTE; " "; Verdict(seen = kWORD AND xBYTE = eBYTE)
  xBYTE = 200 : kDWORD = xBYTE : tDWORD = newv : eBYTE = tDWORD : ByDWORD xBYTE
  PRINT "BYTE>DWORD seen="; seen; " after="; xBYTE; " "; Verdict(seen = kDWORD AND xBYTE = eBYTE)
  xBYTE = 200 : kINTEGER = xBYTE : tINTEGER = newv : eBYTE = tINTEGER : ByINTEGER xBYTE
  PRINT "BYTE>INTEGER seen="; seen; " after="; xBYTE; " "; Verdict(seen = kINTEGER AND xBYTE = eBYTE)
  xBYTE = 200 : kLONG = xBYTE : tLONG = newv : eBYTE = tLONG : ByLONG xBYTE
  PRINT "BYTE>LONG seen="; seen; " after="; xBYTE; " "; Verdict(seen = kLONG AND xBYTE = eBYTE)
  xBYTE = 200 : kQUAD = xBYTE : tQUAD = newv : eBYTE = tQUAD : ByQUAD xBYTE
  PRINT "BYTE>QUAD seen="; seen; " after="; xBYTE; " "; Verdict(seen = kQUAD AND xBYTE = eBYTE)
  xWORD = 60000 : kBYTE = xWORD : tBYTE = newv : eWORD = tBYTE : ByBYTE xWORD
  PRINT "WORD>BYTE seen="; seen; " after="; xWORD; " "; Verdict(seen = kBYTE AND xWORD = eWORD)
  xWORD = 60000 : kWORD = xWORD : tWORD = newv : eWORD = tWORD : ByWORD xWORD
  PRINT "WORD>WORD seen="; seen; " after="; xWORD; " "; Verdict(seen = kWORD AND xWORD = eWORD)
  xWORD = 60000 : kDWORD = xWORD : tDWORD = newv : eWORD = tDWORD : ByDWORD xWORD
  PRINT "WORD>DWORD seen="; seen; " after="; xWORD; " "; Verdict(seen = kDWORD AND xWORD = eWORD)
  xWORD = 60000 : kINTEGER = xWORD : tINTEGER = newv : eWORD = tINTEGER : ByINTEGER xWORD
  PRINT "WORD>INTEGER seen="; seen; " after="; xWORD; " "; Verdict(seen = kINTEGER AND xWORD = eWORD)
  xWORD = 60000 : kLONG = xWORD : tLONG = newv : eWORD = tLONG : ByLONG xWORD
  PRINT "WORD>LONG seen="; seen; " after="; xWORD; " "; Verdict(seen = kLONG AND xWORD = eWORD)
  xWORD = 60000 : kQUAD = xWORD : tQUAD = newv : eWORD = tQUAD : ByQUAD xWORD
  PRINT "WORD>QUAD seen="; seen; " after="; xWORD; " "; Verdict(seen = kQUAD AND xWORD = eWORD)
  xDWORD = 4000000000 : kBYTE = xDWORD : tBYTE = newv : eDWORD = tBYTE : ByBYTE xDWORD
  PRINT "DWORD>BYTE seen="; seen; " after="; xDWORD; " "; Verdict(seen = kBYTE AND xDWORD = eDWORD)
  xDWORD = 4000000000 : kWORD = xDWORD : tWORD = newv : eDWORD = tWORD : ByWORD xDWORD
  PRINT "DWORD>WORD seen="; seen; " after="; xDWORD; " "; Verdict(seen = kWORD AND xDWORD = eDWORD)
  xDWORD = 4000000000 : kDWORD = xDWORD : tDWORD = newv : eDWORD = tDWORD : ByDWORD xDWORD
  PRINT "DWORD>DWORD seen="; seen; " after="; xDWORD; " "; Verdict(seen = kDWORD AND xDWORD = eDWORD)
  xDWORD = 4000000000 : kINTEGER = xDWORD : tINTEGER = newv : eDWORD = tINTEGER : ByINTEGER xDWORD
  PRINT "DWORD>INTEGER seen="; seen; " after="; xDWORD; " "; Verdict(seen = kINTEGER AND xDWORD = eDWORD)
  xDWORD = 4000000000 : kLONG = xDWORD : tLONG = newv : eDWORD = tLONG : ByLONG xDWORD
  PRINT "DWORD>LONG seen="; seen; " after="; xDWORD; " "; Verdict(seen = kLONG AND xDWORD = eDWORD)
  xDWORD = 4000000000 : kQUAD = xDWORD : tQUAD = newv : eDWORD = tQUAD : ByQUAD xDWORD
  PRINT "DWORD>QUAD seen="; seen; " after="; xDWORD; " "; Verdict(seen = kQUAD AND xDWORD = eDWORD)
  xINTEGER = -5 : kBYTE = xINTEGER : tBYTE = newv : eINTEGER = tBYTE : ByBYTE xINTEGER
  PRINT "INTEGER>BYTE seen="; seen; " after="; xINTEGER; " "; Verdict(seen = kBYTE AND xINTEGER = eINTEGER)
  xINTEGER = -5 : kWORD = xINTEGER : tWORD = newv : eINTEGER = tWORD : ByWORD xINTEGER
  PRINT "INTEGER>WORD seen="; seen; " after="; xINTEGER; " "; Verdict(seen = kWORD AND xINTEGER = eINTEGER)
  xINTEGER = -5 : kDWORD = xINTEGER : tDWORD = newv : eINTEGER = tDWORD : ByDWORD xINTEGER
  PRINT "INTEGER>DWORD seen="; seen; " after="; xINTEGER; " "; Verdict(seen = kDWORD AND xINTEGER = eINTEGER)
  xINTEGER = -5 : kINTEGER = xINTEGER : tINTEGER = newv : eINTEGER = tINTEGER : ByINTEGER xINTEGER
  PRINT "INTEGER>INTEGER seen="; seen; " after="; xINTEGER; " "; Verdict(seen = kINTEGER AND xINTEGER = eINTEGER)
  xINTEGER = -5 : kLONG = xINTEGER : tLONG = newv : eINTEGER = tLONG : ByLONG xINTEGER
  PRINT "INTEGER>LONG seen="; seen; " after="; xINTEGER; " "; Verdict(seen = kLONG AND xINTEGER = eINTEGER)
  xINTEGER = -5 : kQUAD = xINTEGER : tQUAD = newv : eINTEGER = tQUAD : ByQUAD xINTEGER
  PRINT "INTEGER>QUAD seen="; seen; " after="; xINTEGER; " "; Verdict(seen = kQUAD AND xINTEGER = eINTEGER)
  xLONG = -70000 : kBYTE = xLONG : tBYTE = newv : eLONG = tBYTE : ByBYTE xLONG
  PRINT "LONG>BYTE seen="; seen; " after="; xLONG; " "; Verdict(seen = kBYTE AND xLONG = eLONG)
  xLONG = -70000 : kWORD = xLONG : tWORD = newv : eLONG = tWORD : ByWORD xLONG
  PRINT "LONG>WORD seen="; seen; " after="; xLONG; " "; Verdict(seen = kWORD AND xLONG = eLONG)
  xLONG = -70000 : kDWORD = xLONG : tDWORD = newv : eLONG = tDWORD : ByDWORD xLONG
  PRINT "LONG>DWORD seen="; seen; " after="; xLONG; " "; Verdict(seen = kDWORD AND xLONG = eLONG)
  xLONG = -70000 : kINTEGER = xLONG : tINTEGER = newv : eLONG = tINTEGER : ByINTEGER xLONG
  PRINT "LONG>INTEGER seen="; seen; " after="; xLONG; " "; Verdict(seen = kINTEGER AND xLONG = eLONG)
  xLONG = -70000 : kLONG = xLONG : tLONG = newv : eLONG = tLONG : ByLONG xLONG
  PRINT "LONG>LONG seen="; seen; " after="; xLONG; " "; Verdict(seen = kLONG AND xLONG = eLONG)
  xLONG = -70000 : kQUAD = xLONG : tQUAD = newv : eLONG = tQUAD : ByQUAD xLONG
  PRINT "LONG>QUAD seen="; seen; " after="; xLONG; " "; Verdict(seen = kQUAD AND xLONG = eLONG)
  xQUAD = 123456789012 : kBYTE = xQUAD : tBYTE = newv : eQUAD = tBYTE : ByBYTE xQUAD
  PRINT "QUAD>BYTE seen="; seen; " after="; xQUAD; " "; Verdict(seen = kBYTE AND xQUAD = eQUAD)
  xQUAD = 123456789012 : kWORD = xQUAD : tWORD = newv : eQUAD = tWORD : ByWORD xQUAD
  PRINT "QUAD>WORD seen="; seen; " after="; xQUAD; " "; Verdict(seen = kWORD AND xQUAD = eQUAD)
  xQUAD = 123456789012 : kDWORD = xQUAD : tDWORD = newv : eQUAD = tDWORD : ByDWORD xQUAD
  PRINT "QUAD>DWORD seen="; seen; " after="; xQUAD; " "; Verdict(seen = kDWORD AND xQUAD = eQUAD)
  xQUAD = 123456789012 : kINTEGER = xQUAD : tINTEGER = newv : eQUAD = tINTEGER : ByINTEGER xQUAD
  PRINT "QUAD>INTEGER seen="; seen; " after="; xQUAD; " "; Verdict(seen = kINTEGER AND xQUAD = eQUAD)
  xQUAD = 123456789012 : kLONG = xQUAD : tLONG = newv : eQUAD = tLONG : ByLONG xQUAD
  PRINT "QUAD>LONG seen="; seen; " after="; xQUAD; " "; Verdict(seen = kLONG AND xQUAD = eQUAD)
  xQUAD = 123456789012 : kQUAD = xQUAD : tQUAD = newv : eQUAD = tQUAD : ByQUAD xQUAD
  PRINT "QUAD>QUAD seen="; seen; " after="; xQUAD; " "; Verdict(seen = kQUAD AND xQUAD = eQUAD)
END SUB
FUNCTION PBMAIN() AS LONG
  Round 1234567890123
  Round -2
END FUNCTION
