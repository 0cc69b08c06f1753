' ERROR$: the message of each error number; numbers that no row holds give
' the empty string.
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, i AS LONG
  PRINT "[" + ERROR$(53) + "]"
  FOR i = 0 TO 13
    PRINT STR$(i) + " [" + ERROR$(i) + "]"
  NEXT
  n = 31037 : PRINT "[" + ERROR$(n) + "]"
  n = 31038 : PRINT "[" + ERROR$(n) + "]"
  n = -1 : PRINT "[" + ERROR$(n) + "]"
  n = 2001 : PRINT "[" + ERROR$(n) + "]"
  n = 442 : PRINT "[" + ERROR$(n) + "]"
  n = 98 : PRINT "[" + ERROR$(n) + "]"
  PRINT "[" + ERROR$(4294967349) + "]"
END FUNCTION
