' Clipping, case, shortening, wrapping and justification: each line prints
' the folded result of constant arguments (where the builtin folds), then
' the run-time result of the same values in variables.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, w AS LONG, m AS LONG

  s = "  a" + CHR$(9, 13, 10) + "b "
  PRINT "clip$ [" + CLIP$("  a" + CHR$(9, 13, 10) + "b ") + "] [" + CLIP$(s) + "]"
  s = "   "
  PRINT "clip$ spaces [" + CLIP$("   ") + "] [" + CLIP$(s) + "]"

  s = "hello wORLD" : m = 3
  PRINT "mcase$ 3 [" + MCASE$("hello wORLD", 3) + "] [" + MCASE$(s, m) + "]"
  m = 1
  PRINT "mcase$ 1 [" + MCASE$("hello wORLD", 1) + "] [" + MCASE$(s, m) + "]"
  m = 2
  PRINT "mcase$ 2 [" + MCASE$("hello wORLD", 2) + "] [" + MCASE$(s, m) + "]"
  m = 4
  PRINT "mcase$ 4 [" + MCASE$("hello wORLD", 4) + "] [" + MCASE$(s, m) + "]"
  s = "a" + CHR$(9) + "bC" : m = 3
  PRINT "mcase$ tab [" + MCASE$("a" + CHR$(9) + "bC", 3) + "] [" + MCASE$(s, m) + "]"

  s = "abcdefgh" : w = 5
  PRINT "shrink$ 5 [" + SHRINK$("abcdefgh", 5) + "] [" + SHRINK$(s, w) + "]"
  w = 3
  PRINT "shrink$ 3 [" + SHRINK$("abcdefgh", 3) + "] [" + SHRINK$(s, w) + "]"
  w = 2
  PRINT "shrink$ 2 [" + SHRINK$("abcdefgh", 2) + "] [" + SHRINK$(s, w) + "]"
  w = -1
  PRINT "shrink$ -1 [" + SHRINK$("abcdefgh", -1) + "] [" + SHRINK$(s, w) + "]"
  w = 8
  PRINT "shrink$ 8 [" + SHRINK$("abcdefgh", 8) + "] [" + SHRINK$(s, w) + "]"

  s = "a" + CHR$(13, 10) + "b"
  PRINT "unwrap$ [" + UNWRAP$("a" + CHR$(13, 10) + "b") + "] [" + UNWRAP$(s) + "]"
  s = CHR$(10) + "a"
  PRINT "unwrap$ leading [" + UNWRAP$(CHR$(10) + "a") + "] [" + UNWRAP$(s) + "]"
  s = "a " + CHR$(10) + "b"
  PRINT "unwrap$ after space [" + UNWRAP$("a " + CHR$(10) + "b") + "] [" + UNWRAP$(s) + "]"

  ' WRAP$ breaks at the last space that keeps a line within the width and
  ' cuts a longer word; UNWRAP$ undoes it.
  s = "the quick brown fox" : w = 10
  PRINT "wrap$ [" + REPLACE$(WRAP$(s, w), CHR$(13, 10), "/") + "]"
  PRINT "wrap$ unwrap$ [" + UNWRAP$(WRAP$(s, w)) + "]"
  s = "abcdefghij klm" : w = 4
  PRINT "wrap$ long word [" + REPLACE$(WRAP$(s, w), CHR$(13, 10), "/") + "]"

  s = "ab" : w = 5
  PRINT "lset [" + LSET(s, w) + "] rset [" + RSET(s, w) + "]"
  w = 1
  PRINT "lset cut [" + LSET(s, w) + "] rset cut [" + RSET(s, w) + "]"
  w = 4
  PRINT "lset$ [" + LSET$(s, w) + "] rset$ [" + RSET$(s, w) + "]"
  PRINT "cset$ [" + CSET$(s, "123456") + "] [" + CSET$("abc", "123456") + "] cset " + STR$(CSET("abc", "123456"))
END FUNCTION
