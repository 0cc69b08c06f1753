' DATA, READ and RESTORE (a text item read into a LONG gives its VAL, 0); INCR, DECR, SWAP, BIT; TRY blocks.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, c AS LONG, f AS LONG
  DATA 10, 20, "skipped", 30
  READ a, b
  READ c
  PRINT a; b; c
  RESTORE
  READ c
  PRINT c
  INCR a
  DECR b, 5
  PRINT a; b
  SWAP a, b
  PRINT a; b
  BIT SET f, 3
  BIT SET f, 0
  BIT TOGGLE f, 1
  BIT RESET f, 0
  PRINT f
  LET a = 2 : b = 3 : PRINT a + b
  LOCAL t AS STRING
  RESTORE
  READ t
  PRINT "text "; t
  FUNCTION = f
END FUNCTION
