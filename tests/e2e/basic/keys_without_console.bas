' INKEY$ and WAITKEY$ read key presses of a console. Standard input here is
' a file, not a console: no key is ever waiting, and its bytes are no key
' presses, so both give the empty string at once.
FUNCTION PBMAIN() AS LONG
  LOCAL k AS STRING
  k = INKEY$
  PRINT "inkey [" + k + "]"
  PRINT "waitkey [" + WAITKEY$ + "]"
END FUNCTION
