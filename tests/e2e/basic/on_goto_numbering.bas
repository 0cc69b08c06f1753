' ON n GOTO and ON n GOSUB number the items of their list from 1: a
' selector known while compiling and one computed at run time pick the
' same item, and 0, a negative number or a number past the list goes on
' with the next line. (A list with an empty item is refused at its comma.)
FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG
  FOR n = -1 TO 5
    ON n GOTO L1, L2, L3, L4
    PRINT "run"; n; " next line"
    GOTO Done
L1:
    PRINT "run"; n; " L1" : GOTO Done
L2:
    PRINT "run"; n; " L2" : GOTO Done
L3:
    PRINT "run"; n; " L3" : GOTO Done
L4:
    PRINT "run"; n; " L4"
Done:
  NEXT
  ON 0 GOTO J1, J2
  PRINT "const 0 next line" : GOTO J9
J1:
  PRINT "const 0 J1" : GOTO J9
J2:
  PRINT "const 0 J2"
J9:
  ON 1 GOTO K1, K2, K3
  PRINT "const 1 next line" : GOTO K9
K1:
  PRINT "const 1 K1" : GOTO K9
K2:
  PRINT "const 1 K2" : GOTO K9
K3:
  PRINT "const 1 K3"
K9:
  ON 2 GOTO M1, M2, M3
  PRINT "const 2 next line" : GOTO M9
M1:
  PRINT "const 2 M1" : GOTO M9
M2:
  PRINT "const 2 M2" : GOTO M9
M3:
  PRINT "const 2 M3"
M9:
  ON 4 GOTO P1, P2, P3
  PRINT "const 4 next line" : GOTO P9
P1:
  PRINT "const 4 P1" : GOTO P9
P2:
  PRINT "const 4 P2" : GOTO P9
P3:
  PRINT "const 4 P3"
P9:
  FOR n = 0 TO 4
    ON n GOSUB S1, S2, S3
    PRINT "back"; n
  NEXT
  EXIT FUNCTION
S1:
  PRINT "S1" : RETURN
S2:
  PRINT "S2" : RETURN
S3:
  PRINT "S3" : RETURN
END FUNCTION
