' ENVIRON$, COMMAND$, DATE$ and TIME$: their shapes, since their values
' depend on where and when the program runs.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS STRING, t AS STRING, e AS STRING, i AS LONG
  d = DATE$
  PRINT "date$ length" + STR$(LEN(d)) + " [" + MID$(d, 3, 1) + MID$(d, 6, 1) + "]"
  PRINT "month ok" + STR$(VAL(LEFT$(d, 2)) >= 1 AND VAL(LEFT$(d, 2)) <= 12)
  PRINT "day ok" + STR$(VAL(MID$(d, 4, 2)) >= 1 AND VAL(MID$(d, 4, 2)) <= 31)
  PRINT "year ok" + STR$(VAL(RIGHT$(d, 4)) >= 2000)
  t = TIME$
  PRINT "time$ length" + STR$(LEN(t)) + " [" + MID$(t, 3, 1) + MID$(t, 6, 1) + "]"
  PRINT "hour ok" + STR$(VAL(LEFT$(t, 2)) <= 23)
  ' The program runs without arguments.
  PRINT "command$ [" + COMMAND$ + "]"
  e = "KORVEX_UNSET_VARIABLE"
  PRINT "environ$ unset [" + ENVIRON$(e) + "] [" + ENVIRON$("") + "]"
  PRINT "environ$ path set" + STR$(LEN(ENVIRON$("PATH")) > 0)
  ' Entries by number are NAME=value; past the last there is none.
  i = 1
  PRINT "environ$ first has =" + STR$(INSTR(ENVIRON$(i), "=") > 1)
  PRINT "environ$ far [" + ENVIRON$(100000) + "] [" + ENVIRON$(0) + "]"
END FUNCTION
