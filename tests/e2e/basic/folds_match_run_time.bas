' A builtin or operator on constants folds to exactly what the same call
' gives on variables at run time: RGB keeps the low 8 bits of each part,
' CVI and CVDWD read unsigned (CVL signed), REMAIN$ and REMOVE$ take a start
' of 1 or below (the lowest QUAD too) as the text's first byte, REPEAT$
' makes every copy asked for, and a REPEAT$ or a join of constant texts
' longer than 1 MiB is made at run time instead of being refused. Each line
' gives the folded result, then the run-time one.
FUNCTION PBMAIN() AS LONG
  LOCAL r AS QUAD, g AS QUAD, b AS QUAD, low AS QUAD, n AS QUAD, s AS STRING, t AS STRING
  r = 300 : g = -1 : b = 256
  PRINT "rgb "; RGB(300, -1, 256); " "; RGB(r, g, b); " "; RGB(1, 2, 3); " "; RGB(r - 299, g + 3, b - 253)
  n = -2 : PRINT "cvi "; CVI(MKI$(-2)); " "; CVI(MKI$(n))
  n = -1 : PRINT "cvdwd "; CVDWD(MKDWD$(-1)); " "; CVDWD(MKDWD$(n)); " cvl "; CVL(MKL$(n))
  low = -9223372036854775807 - 1 : s = "hello"
  PRINT "remain$ "; REMAIN$("hello", -9223372036854775807 - 1); " "; REMAIN$(s, low); " "; REMAIN$(s, 3)
  PRINT "remove$ "; REMOVE$("hello", -9223372036854775807 - 1, 2); " "; REMOVE$(s, low, 2); " "; REMOVE$(s, 2, 2)
  n = 20000
  PRINT "repeat$ "; LEN(REPEAT$(20000, "ab")); " "; LEN(REPEAT$(n, "ab")); " "; RIGHT$(REPEAT$(20000, "xyz"), 4)
  t = REPEAT$(300000, "abcd")
  PRINT "repeat$ long "; LEN(t); " "; LEN(REPEAT$(300000, "abcd")); " "; MID$(t, 1199997)
  t = REPEAT$(300000, "ab") + REPEAT$(300000, "cd")
  PRINT "join long "; LEN(t); " "; MID$(t, 599999, 4)
END FUNCTION
