' A STRING that was never given a text is the empty text: it equals "" in
' every comparison, in SELECT CASE and in the text builtins, whether it is a
' local, an array element, a record field, a parameter or a FUNCTION result.
TYPE Person
  name AS STRING
  age AS LONG
END TYPE

FUNCTION NoText() AS STRING
END FUNCTION

FUNCTION Describe(BYVAL t AS STRING) AS STRING
  IF t = "" THEN FUNCTION = "empty" ELSE FUNCTION = "[" & t & "]"
END FUNCTION

SUB Compare(lbl AS STRING, a AS STRING, b AS STRING)
  PRINT lbl; " = "; (a = b); " <> "; (a <> b); " < "; (a < b); " > "; (a > b); " <= "; (a <= b); " >= "; (a >= b)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, e AS STRING
  LOCAL p AS Person
  DIM a(2) AS STRING
  e = "x" : e = ""

  IF s = "" THEN PRINT "if s = empty: yes" ELSE PRINT "if s = empty: no"
  IF "" = s THEN PRINT "if empty = s: yes" ELSE PRINT "if empty = s: no"
  IF s <> "" THEN PRINT "if s <> empty: yes" ELSE PRINT "if s <> empty: no"
  IF LEN(s) = 0 AND s = e THEN PRINT "never assigned = emptied: yes"
  Compare "s,empty", s, ""
  Compare "empty,s", "", s
  Compare "s,t", s, t
  Compare "s,a", s, "a"
  Compare "a,s", "a", s
  Compare "s,nul", s, CHR$(0)
  Compare "elem,empty", a(1), ""
  Compare "field,empty", p.name, ""
  Compare "result,empty", NoText(), ""

  SELECT CASE s
    CASE "" : PRINT "select: empty case"
    CASE ELSE : PRINT "select: else"
  END SELECT
  SELECT CASE a(2)
    CASE "a" TO "z" : PRINT "select range: letters"
    CASE "" : PRINT "select range: empty case"
  END SELECT

  PRINT "len="; LEN(s); " instr="; INSTR(s, ""); " "; INSTR("abc", s); " "; INSTR(s, "a")
  PRINT "joined=["; s & "x" & t; "] ucase=["; UCASE$(s); "] left=["; LEFT$(s, 2); "] mid=["; MID$(s, 1); "]"
  PRINT "tally="; TALLY(s, "a"); " replace=["; REPLACE$(s, "a", "b"); "] trim=["; TRIM$(s); "]"
  PRINT "param="; Describe(s); " "; Describe(p.name); " "; Describe(a(0)); " "; Describe("z")
END FUNCTION
