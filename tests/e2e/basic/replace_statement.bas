' REPLACE with search and replacement given as literals, variables and
' operations, without WITH, in a STRING * n variable, through a BYREF
' parameter, and in a loop whose memory stays flat.
SUB Tidy(s AS STRING, BYVAL bad AS STRING)
  REPLACE bad WITH "_" IN s
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, f AS STRING, w AS STRING, i AS LONG
  LOCAL fx AS STRING * 6
  s = "a,b,,c"
  REPLACE "," WITH ";" IN s
  PRINT "lit=" + s
  f = ";" : w = " | "
  REPLACE f WITH w IN s
  PRINT "var=" + s
  REPLACE " " + "|" + " " WITH LCASE$("-X-") IN s
  PRINT "expr=" + s
  REPLACE "-x-" IN s
  PRINT "nowith=" + s
  s = "aaa" : REPLACE "a" WITH "bb" IN s
  PRINT "grow=" + s
  fx = "xyxyxy" : REPLACE "y" WITH "zz" IN fx
  PRINT "fixed=[" + fx + "]"
  s = "one two three" : Tidy s, " "
  PRINT "byref=" + s
  FOR i = 1 TO 200000
    s = "k=v;" + CHR$(65 + i MOD 26)
    REPLACE ";" + "" WITH SPACE$(3) IN s
  NEXT
  PRINT "loop=" + s
END FUNCTION
