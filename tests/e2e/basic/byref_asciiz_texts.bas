' A BYREF ASCIIZ or WSTRINGZ parameter without a length is lent the whole
' text of what it is given: a STRINGZ * n or WSTRINGZ * n place itself (of
' any length), a STRING as a copy of its whole text stored back when the
' routine returns. Its capacity is not known to the routine, so a store
' into it keeps as many characters as the place held: an upper-cased text
' comes back whole and "!!!" finds no room, an empty one stays empty.
SUB Up(BYREF z AS ASCIIZ)
  z = UCASE$(z) & "!!!"
END SUB

SUB WUp(BYREF w AS WSTRINGZ)
  w = UCASE$(w) & "!!!"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL z AS STRINGZ * 32, s AS STRING, small AS STRINGZ * 4, w AS WSTRINGZ * 20
  DIM texts(1) AS STRING
  z = "hello world, longer than eight" : Up z : PRINT "STRINGZ * 32: "; z
  s = "dynamic text" : Up s : PRINT "STRING: "; s
  texts(1) = "element" : Up texts(1) : PRINT "element: "; texts(1)
  small = "ab" : Up small : PRINT "STRINGZ * 4: "; small
  s = "" : Up s : PRINT "empty: ["; s; "]"
  w = "wide one" : WUp w : PRINT "WSTRINGZ * 20: "; w
  s = "narrow into wide" : WUp s : PRINT "STRING to WSTRINGZ: "; s
END FUNCTION
