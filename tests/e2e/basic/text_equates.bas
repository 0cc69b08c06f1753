' Text equates are their constant text expressions, read once: literals
' with doubled quotes, other text equates (one written further down
' included), + and &, CHR$ of constants and the text builtins that fold.
' Their values print, measure and compare as texts, in expressions, in
' SELECT CASE and through a routine's parameter.
$APP = "Ledger"
$TITLE = $APP + " v2"
$BANNER = "[" & $TITLE & "]"
$CRLF = CHR$(13, 10)
$TAB = CHR$(9)
$Q = "say ""hi"""
$QUOTED = """" + $APP + """"
$EMPTY = ""
$LATER = $NEXT & "-" & $NEXT
$NEXT = "n"
$SHOUT = UCASE$($APP) + "!"
$RULE = STRING$(5, "=") + LEFT$("ABCDEF", 2) + SPACE$(2) + "|"
$PLAIN = "a" + "b" & "c"

FUNCTION Measure(BYVAL s AS STRING) AS LONG
  FUNCTION = LEN(s)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, t AS STRING, codes AS STRING
  PRINT "title="; $TITLE
  PRINT "banner="; $BANNER; " len="; LEN($BANNER)
  PRINT "crlf len="; LEN($CRLF); " codes="; ASC($CRLF, 1); ","; ASC($CRLF, 2)
  PRINT "tab code="; ASC($TAB); " len="; LEN($TAB)
  PRINT "q="; $Q; " len="; LEN($Q)
  PRINT "quoted="; $QUOTED; " len="; LEN($QUOTED)
  PRINT "empty len="; LEN($EMPTY); " is empty:"; ($EMPTY = "")
  PRINT "later="; $LATER
  PRINT "shout="; $SHOUT
  PRINT "rule="; $RULE; " len="; LEN($RULE)
  PRINT "plain="; $PLAIN; " equals:"; ($PLAIN = "abc")
  ' The values in run-time expressions and through a parameter.
  t = $TITLE & $CRLF
  PRINT "t len="; LEN(t); " right code="; ASC(RIGHT$(t, 1))
  PRINT "measure="; Measure($Q); ","; Measure($CRLF); ","; Measure($BANNER)
  codes = ""
  FOR i = 1 TO LEN($QUOTED)
    codes = codes & STR$(ASC(MID$($QUOTED, i, 1))) & " "
  NEXT
  PRINT "quoted codes="; codes
  t = "Ledger v2"
  SELECT CASE t
    CASE $APP
      PRINT "case app"
    CASE $TITLE
      PRINT "case title"
    CASE ELSE
      PRINT "case else"
  END SELECT
  PRINT "instr="; INSTR($BANNER, $APP); " tally="; TALLY($LATER, $NEXT)
END FUNCTION
