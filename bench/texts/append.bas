' 1,000,000 appends of one byte to a text variable.
FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, i AS LONG
  FOR i = 1 TO 1000000
    t = t & "x"
  NEXT i
  PRINT "len="; LEN(t); " ends="; LEFT$(t, 2); RIGHT$(t, 2)
END FUNCTION
