' PROG.BAS: a program named in upper case, as a Windows user names it, is
' read as BASIC (input suffixes are matched without regard to case) and
' compiles and runs like prog.bas.
FUNCTION Twice(BYVAL n AS LONG) AS LONG
  FUNCTION = n * 2
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE
  LOCAL s AS STRING
  d = 2.75
  s = "basic"
  PRINT "d="; d
  PRINT "Twice(21)="; Twice(21)
  PRINT "UCASE$(s)="; UCASE$(s)
END FUNCTION
