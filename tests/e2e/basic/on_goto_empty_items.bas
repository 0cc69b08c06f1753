' ON n GOTO and ON n GOSUB number every item of their list, an empty one
' too, from 0: a selector known while compiling and one computed at run
' time pick the same item, and an empty item or a number past the list
' goes on with the next line.
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG
  FOR n = 0 TO 4
    ON n GOTO L0, , L2, L3
    PRINT "run"; n; " next line"
    GOTO Done
L0:
    PRINT "run"; n; " L0" : GOTO Done
L2:
    PRINT "run"; n; " L2" : GOTO Done
L3:
    PRINT "run"; n; " L3"
Done:
  NEXT
  ON 1 GOTO K0, , K2
  PRINT "const 1 next line" : GOTO K9
K0:
  PRINT "const 1 K0" : GOTO K9
K2:
  PRINT "const 1 K2"
K9:
  ON 2 GOTO M0, , M2
  PRINT "const 2 next line" : GOTO M9
M0:
  PRINT "const 2 M0" : GOTO M9
M2:
  PRINT "const 2 M2"
M9:
  FOR n = 0 TO 3
    ON n GOSUB S0, , S2
    PRINT "back"; n
  NEXT
  EXIT FUNCTION
S0:
  PRINT "S0" : RETURN
S2:
  PRINT "S2" : RETURN
END FUNCTION
