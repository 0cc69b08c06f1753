' Metastatements inside TYPE, UNION and ENUM bodies are read by the one
' metastatement reader: a field or member in a branch of #IF that is not
' compiled is not part of the record or the enumeration. A routine's
' header may be chosen by #IF, #ELSEIF and #ELSE, each branch holding one
' header, with the body after the #ENDIF. #COMPILE EXE takes a file name in
' quotes, which -o or the source's name overrides (with a warning).
#COMPILE EXE "ignored_name.exe"
%WIDE = 1

TYPE Sample
  id AS LONG
#IF %WIDE
  value AS DOUBLE
#ELSE
  value AS LONG
#ENDIF
#IF %DEF(%EXTRA)
  extra AS QUAD
#ENDIF
  UNION
#IF 0
    dropped AS QUAD
#ENDIF
    lo AS BYTE
    whole AS WORD
  END UNION
END TYPE

UNION Bits
  b AS BYTE
#IF %WIDE
  q AS QUAD
#ENDIF
END UNION

ENUM Level
  Low
#IF %WIDE
  Middle = 5
#ELSEIF 1
  Never = 50
#ELSE
  Nor
#ENDIF
  High
END ENUM

#IF %WIDE
FUNCTION Scale(BYVAL x AS DOUBLE) AS DOUBLE
#ELSEIF %DEF(%HALF)
FUNCTION Scale(BYVAL x AS DOUBLE, BYVAL y AS DOUBLE) AS DOUBLE
#ELSE
FUNCTION Scale() AS DOUBLE
#ENDIF
  %FACTOR_TENTHS = 25
  #IF %WIDE
  FUNCTION = x * %FACTOR_TENTHS / 10
  #ELSE
  FUNCTION = 0
  #ENDIF
END FUNCTION

#IF %DEF(%QUIET)
SUB Say(BYVAL s AS STRING)
#ELSE
SUB Say(s AS STRING)
#ENDIF
  PRINT "say "; s
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Sample, u AS Bits
  r.value = 1.25
  r.whole = 258
  PRINT "value"; r.value; " lo"; r.lo; " size"; SIZEOF(r)
  PRINT "bits size"; SIZEOF(u)
  PRINT "levels"; %Low; %Middle; %High
  PRINT "scale"; Scale(3); %FACTOR_TENTHS
  Say "hello"
  OPEN "tab.txt" FOR OUTPUT AS #1
  PRINT #1, TAB(2) "a"; TAB(1)"b"
  CLOSE #1
  OPEN "tab.txt" FOR INPUT AS #1
  LOCAL s AS STRING
  LINE INPUT #1, s
  CLOSE #1
  KILL "tab.txt"
  PRINT "["; s; "]"
END FUNCTION
