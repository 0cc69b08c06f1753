' THREAD CREATE and XTHREAD CREATE hand text parameters to the routine they
' start: an ASCIIZ or WSTRINGZ gets the whole text, a STRINGZ * n or
' WSTRINGZ * n at most n - 1 characters, a STRING * n n characters (padded
' or cut), a WSTRING its text; an OPTIONAL parameter given no value an
' empty text.
THREAD FUNCTION TA(BYVAL z AS ASCIIZ) AS LONG
  PRINT "ta=["; z; "]"; LEN(z)
  FUNCTION = LEN(z)
END FUNCTION
THREAD FUNCTION TS(BYVAL z AS STRINGZ * 8) AS LONG
  PRINT "ts=["; z; "]"; LEN(z)
  FUNCTION = LEN(z)
END FUNCTION
THREAD FUNCTION TW(BYVAL z AS WSTRINGZ) AS LONG
  PRINT "tw=["; z; "]"; LEN(z)
  FUNCTION = LEN(z)
END FUNCTION
THREAD FUNCTION TW8(BYVAL z AS WSTRINGZ * 8) AS LONG
  PRINT "tw8=["; z; "]"; LEN(z)
  FUNCTION = LEN(z)
END FUNCTION
THREAD FUNCTION TX(BYVAL a AS LONG, BYVAL b AS STRINGZ * 4, BYVAL c AS WSTRINGZ, BYVAL d AS STRING) AS LONG
  PRINT "tx="; a; "["; b; "]["; c; "]["; d; "]"
  FUNCTION = a
END FUNCTION
THREAD FUNCTION TF(BYVAL a AS STRING * 5, OPTIONAL BYVAL w AS WSTRING) AS LONG
  PRINT "tf=["; a; "]["; w; "] len="; LEN(a); ","; LEN(w)
END FUNCTION
SUB WaitDone(BYVAL h AS QUAD)
  LOCAL r AS QUAD
  DO
    THREAD STATUS h TO r
    IF r = 0 THEN SLEEP 5
  LOOP UNTIL r = 1
  THREAD CLOSE h
END SUB
FUNCTION PBMAIN() AS LONG
  LOCAL h AS QUAD, r AS LONG, s AS STRING
  s = "hello world, a long text"
  THREAD CREATE TA(s) TO h : WaitDone h
  THREAD CREATE TS(s) TO h : WaitDone h
  THREAD CREATE TW(s) TO h : WaitDone h
  THREAD CREATE TW8("wide text here") TO h : WaitDone h
  XTHREAD CREATE TX(7, "abcdef", "wide", "str") TO h : WaitDone h
  XTHREAD CREATE TF("ab", "wide") TO h : WaitDone h
  XTHREAD CREATE TF("abcdefgh") TO h : WaitDone h
  PRINT "done"
END FUNCTION
