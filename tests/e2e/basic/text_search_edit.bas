' The searching and editing builtins give the same result on constants,
' which the compiler folds, and on variables, which the run-time object
' computes: each line prints the folded result, then the run-time one.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, r AS STRING, p AS LONG, n AS LONG

  s = "abcabc" : t = "c" : p = 4
  PRINT "instr " + STR$(INSTR("abcabc", "c")) + " " + STR$(INSTR(s, t))
  PRINT "instr start " + STR$(INSTR(4, "abcabc", "c")) + " " + STR$(INSTR(p, s, t))
  p = 0 : t = ""
  PRINT "instr empty " + STR$(INSTR(0, "abc", "")) + " " + STR$(INSTR(p, s, t))
  p = 9
  PRINT "instr empty past end " + STR$(INSTR(9, "abc", "")) + " " + STR$(INSTR(p, s, t))
  t = "x"
  PRINT "instr none " + STR$(INSTR("abcabc", "x")) + " " + STR$(INSTR(s, t))
  p = 6 : t = "bc"
  PRINT "instr tail " + STR$(INSTR(6, "abcabc", "bc")) + " " + STR$(INSTR(p, s, t))

  s = "aaaa" : t = "aa"
  PRINT "tally " + STR$(TALLY("aaaa", "aa")) + " " + STR$(TALLY(s, t))
  t = ""
  PRINT "tally empty " + STR$(TALLY("aaaa", "")) + " " + STR$(TALLY(s, t))

  s = "abx" : t = "abc"
  PRINT "verify " + STR$(VERIFY("abx", "abc")) + " " + STR$(VERIFY(s, t))
  s = "cab"
  PRINT "verify all " + STR$(VERIFY("cab", "abc")) + " " + STR$(VERIFY(s, t))

  s = "abcdef" : p = 2 : n = 3
  PRINT "strdelete [" + STRDELETE$("abcdef", 2, 3) + "] [" + STRDELETE$(s, p, n) + "]"
  s = "abc" : p = 5 : n = 1
  PRINT "strdelete past end [" + STRDELETE$("abc", 5, 1) + "] [" + STRDELETE$(s, p, n) + "]"
  p = 0
  PRINT "strdelete start 0 [" + STRDELETE$("abc", 0, 1) + "] [" + STRDELETE$(s, p, n) + "]"
  p = 2 : n = 99
  PRINT "strdelete long [" + STRDELETE$("abc", 2, 99) + "] [" + STRDELETE$(s, p, n) + "]"

  p = 2 : t = "X"
  PRINT "strinsert [" + STRINSERT$("abc", 2, "X") + "] [" + STRINSERT$(s, p, t) + "]"
  p = 0
  PRINT "strinsert front [" + STRINSERT$("abc", 0, "X") + "] [" + STRINSERT$(s, p, t) + "]"
  p = 10
  PRINT "strinsert end [" + STRINSERT$("abc", 10, "X") + "] [" + STRINSERT$(s, p, t) + "]"

  s = "aXbXc" : t = "X" : r = "--"
  PRINT "replace$ [" + REPLACE$("aXbXc", "X", "--") + "] [" + REPLACE$(s, t, r) + "]"
  PRINT "replace$ removes [" + REPLACE$("aXbXc", "X") + "] [" + REPLACE$(s, t) + "]"
  s = "aaa" : t = "aa" : r = "b"
  PRINT "replace$ no overlap [" + REPLACE$("aaa", "aa", "b") + "] [" + REPLACE$(s, t, r) + "]"
  t = ""
  PRINT "replace$ empty pattern [" + REPLACE$("aaa", "", "b") + "] [" + REPLACE$(s, t, r) + "]"

  s = "hello" : p = 2 : n = -1
  PRINT "mid$ [" + MID$("hello", 2) + "] [" + MID$(s, p) + "]"
  PRINT "mid$ negative count [" + MID$("hello", 2, -1) + "] [" + MID$(s, p, n) + "]"
  p = 0 : n = 2
  PRINT "mid$ start 0 [" + MID$("hello", 0, 2) + "] [" + MID$(s, p, n) + "]"
  p = 9
  PRINT "mid$ past end [" + MID$("hello", 9) + "] [" + MID$(s, p) + "]"

  s = "abc" : p = 5
  PRINT "left$ [" + LEFT$("abc", 5) + "] [" + LEFT$(s, p) + "]"
  p = -1
  PRINT "left$ negative [" + LEFT$("abc", -1) + "] [" + LEFT$(s, p) + "] right$ [" + RIGHT$("abc", -1) + "] [" + RIGHT$(s, p) + "]"
  p = 2
  PRINT "right$ [" + RIGHT$("abc", 2) + "] [" + RIGHT$(s, p) + "]"
  t = "aBc1" + CHR$(233)
  PRINT "case [" + UCASE$("aBc1" + CHR$(233)) + LCASE$("aBc1" + CHR$(233)) + "] [" + UCASE$(t) + LCASE$(t) + "]"
  p = 3 : n = 65 : t = "ABC" : r = ""
  PRINT "string$ [" + STRING$(3, 65) + STRING$(3, "ABC") + STRING$(3, "") + SPACE$(-2) + "] [" + STRING$(p, n) + STRING$(p, t) + STRING$(p, r) + SPACE$(p - 5) + "]"
  p = 72 : n = 105
  PRINT "chr$ [" + CHR$(72, 105) + "] [" + CHR$(p) + CHR$(n) + "] [" + CHR$(p, n, 33) + "]"
  t = "AB"
  PRINT "asc" + STR$(ASC("AB")) + STR$(ASC(t)) + STR$(ASC("")) + STR$(ASC(t, 2)) + " ascw" + STR$(ASCW("AB")) + STR$(ASCW(t))
  PRINT "str$ [" + STR$(2.9) + STR$(-2.9) + "]"
  p = 3 : n = 0
  PRINT "repeat$ [" + REPEAT$(3, "ab") + "] [" + REPEAT$(p, "ab") + "] [" + REPEAT$(0, "ab") + "] [" + REPEAT$(n, "ab") + "]"
  p = 20000
  PRINT "repeat$ all" + STR$(LEN(REPEAT$(20000, "ab"))) + STR$(LEN(REPEAT$(p, "ab")))
  s = "abc"
  PRINT "strreverse$ [" + STRREVERSE$("abc") + "] [" + STRREVERSE$(s) + "]"
  s = " " + CHR$(9) + "a b" + CHR$(13, 10) + " "
  PRINT "trim$ [" + TRIM$(" " + CHR$(9) + "a b" + CHR$(13, 10) + " ") + "] [" + TRIM$(s) + "]"
END FUNCTION
