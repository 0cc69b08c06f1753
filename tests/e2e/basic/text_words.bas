' Text helpers built from the builtins: title case through PARSECOUNT and
' PARSE$ over a variable, counting with INSTR from a start position in a
' WHILE loop, string comparisons, string FUNCTION results inside AND, and
' CASE ranges of texts.
FUNCTION Capital(BYVAL w AS STRING) AS STRING
  FUNCTION = UCASE$(LEFT$(w, 1)) + LCASE$(MID$(w, 2))
END FUNCTION
FUNCTION Title(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, n AS LONG, out AS STRING
  n = PARSECOUNT(s, " ")
  FOR i = 1 TO n
    IF i > 1 THEN out = out + " "
    out = out + Capital(PARSE$(s, " ", i))
  NEXT
  FUNCTION = out
END FUNCTION
FUNCTION CountOf(BYVAL s AS STRING, BYVAL c AS STRING) AS LONG
  LOCAL p AS LONG, n AS LONG
  p = INSTR(s, c)
  WHILE p > 0
    n = n + 1
    p = INSTR(p + 1, s, c)
  WEND
  FUNCTION = n
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL a AS STRING, b AS STRING, k AS STRING, i AS LONG
  PRINT Title("hello wIDE wORLD")
  PRINT CountOf("mississippi", "ss"); CountOf("mississippi", "i"); CountOf("abc", "z")
  a = "apple" : b = "banana"
  IF a < b THEN PRINT "lt"
  IF b > a THEN PRINT "gt"
  IF a <> b THEN PRINT "ne"
  IF a + "" = "apple" THEN PRINT "eq"
  IF LEN(Capital("x")) = 1 AND Capital("abc") = "Abc" THEN PRINT "both"
  FOR i = 1 TO 3
    k = CHR$(96 + i * 5)
    SELECT CASE k
      CASE "a" TO "g" : PRINT k; " early"
      CASE "h" TO "m" : PRINT k; " middle"
      CASE ELSE : PRINT k; " late"
    END SELECT
  NEXT
END FUNCTION
