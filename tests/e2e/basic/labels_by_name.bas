' Labels found by name, however many a routine has: a chain of 40
' labels, each of which may leave for a hub that all of them reach and that
' goes back into the chain through ON GOTO; a label is matched whatever the
' case it is written in; labels of the same names in two routines; a label
' used before it stands.
FUNCTION Walk(BYVAL acc AS QUAD, BYREF visits AS LONG) AS QUAD
  LOCAL at AS LONG
  GOTO s0
hub:
  INCR visits
  acc = acc \ 3 + at
  ON at + 1 GOTO s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17, s18, s19, s20, s21, s22, s23, s24, s25, s26, s27, s28, s29, s30, s31, s32, s33, s34, s35, s36, s37, s38, s39
  GOTO Done
S0:
  at = 0
  acc = (acc * 31 + 0) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S1:
  at = 1
  acc = (acc * 31 + 1) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S2:
  at = 2
  acc = (acc * 31 + 2) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S3:
  at = 3
  acc = (acc * 31 + 3) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S4:
  at = 4
  acc = (acc * 31 + 4) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S5:
  at = 5
  acc = (acc * 31 + 5) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S6:
  at = 6
  acc = (acc * 31 + 6) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S7:
  at = 7
  acc = (acc * 31 + 7) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S8:
  at = 8
  acc = (acc * 31 + 8) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S9:
  at = 9
  acc = (acc * 31 + 9) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S10:
  at = 10
  acc = (acc * 31 + 10) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S11:
  at = 11
  acc = (acc * 31 + 11) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S12:
  at = 12
  acc = (acc * 31 + 12) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S13:
  at = 13
  acc = (acc * 31 + 13) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S14:
  at = 14
  acc = (acc * 31 + 14) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S15:
  at = 15
  acc = (acc * 31 + 15) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S16:
  at = 16
  acc = (acc * 31 + 16) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S17:
  at = 17
  acc = (acc * 31 + 17) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S18:
  at = 18
  acc = (acc * 31 + 18) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S19:
  at = 19
  acc = (acc * 31 + 19) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S20:
  at = 20
  acc = (acc * 31 + 20) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S21:
  at = 21
  acc = (acc * 31 + 21) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S22:
  at = 22
  acc = (acc * 31 + 22) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S23:
  at = 23
  acc = (acc * 31 + 23) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S24:
  at = 24
  acc = (acc * 31 + 24) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S25:
  at = 25
  acc = (acc * 31 + 25) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S26:
  at = 26
  acc = (acc * 31 + 26) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S27:
  at = 27
  acc = (acc * 31 + 27) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S28:
  at = 28
  acc = (acc * 31 + 28) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S29:
  at = 29
  acc = (acc * 31 + 29) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S30:
  at = 30
  acc = (acc * 31 + 30) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S31:
  at = 31
  acc = (acc * 31 + 31) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S32:
  at = 32
  acc = (acc * 31 + 32) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S33:
  at = 33
  acc = (acc * 31 + 33) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S34:
  at = 34
  acc = (acc * 31 + 34) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S35:
  at = 35
  acc = (acc * 31 + 35) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S36:
  at = 36
  acc = (acc * 31 + 36) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S37:
  at = 37
  acc = (acc * 31 + 37) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S38:
  at = 38
  acc = (acc * 31 + 38) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
S39:
  at = 39
  acc = (acc * 31 + 39) MOD 1000003
  IF acc MOD 4 = 0 THEN GOTO HUB
DONE:
  FUNCTION = acc
END FUNCTION

' The same names in another routine name its own labels.
FUNCTION CountDown(BYVAL n AS LONG) AS LONG
  LOCAL steps AS LONG
s0:
  IF n <= 0 THEN GOTO done
  n = n - 3
  INCR steps
  GOTO S0
Done:
  FUNCTION = steps
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL visits AS LONG, r AS QUAD
  visits = 0
  r = Walk(1, visits)
  PRINT "Walk(1)="; r; " visits="; visits
  visits = 0
  r = Walk(7, visits)
  PRINT "Walk(7)="; r; " visits="; visits
  visits = 0
  r = Walk(12345, visits)
  PRINT "Walk(12345)="; r; " visits="; visits
  visits = 0
  r = Walk(999999, visits)
  PRINT "Walk(999999)="; r; " visits="; visits
  PRINT "CountDown(10)="; CountDown(10)
END FUNCTION
