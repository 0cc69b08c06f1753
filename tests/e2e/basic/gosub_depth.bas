' GOSUB nested 1,000 deep, far deeper than the return points a routine's
' frame holds, comes back behind each GOSUB in turn, also in a second call
' of the routine. A GOSUB that never returns runs out of stack space: error
' 28, caught by TRY or by ON ERROR GOTO; without a handler ERR is 28, the
' GOSUB is not made and the program goes on after it.
FUNCTION Climb(BYVAL target AS LONG) AS LONG
  LOCAL depth AS LONG, deepest AS LONG, unwound AS LONG, order AS LONG
  GOSUB Up
  PRINT "climb"; target; ": deepest="; deepest; " unwound="; unwound; " depth="; depth; " order ok="; (order = 0)
  FUNCTION = unwound
  EXIT FUNCTION
Up:
  depth = depth + 1
  IF depth > deepest THEN deepest = depth
  IF depth < target THEN GOSUB Up
  ' Each RETURN lands behind its own GOSUB: the depths unwind in order.
  IF depth <> target - unwound THEN order = order + 1
  unwound = unwound + 1
  depth = depth - 1
  RETURN
END FUNCTION

FUNCTION RunawayTry() AS LONG
  LOCAL n AS LONG
  TRY
    GOSUB Again
    PRINT "not reached"
  CATCH
    PRINT "try: err="; ERR; " deep="; (n > 1000)
  END TRY
  ' The GOSUBs the error cut short are gone: this pair works as written.
  n = 0
  GOSUB Once
  PRINT "after catch n="; n
  FUNCTION = 1
  EXIT FUNCTION
Again:
  n = n + 1
  GOSUB Again
  RETURN
Once:
  n = n + 1
  RETURN
END FUNCTION

FUNCTION RunawayOnError() AS LONG
  LOCAL n AS LONG
  ON ERROR GOTO Trap
  GOSUB Again
  PRINT "not reached"
  EXIT FUNCTION
Again:
  n = n + 1
  GOSUB Again
  RETURN
Trap:
  PRINT "on error: err="; ERR; " deep="; (n > 1000)
  FUNCTION = 2
END FUNCTION

FUNCTION RunawayUnhandled() AS LONG
  LOCAL n AS LONG, back AS LONG
  GOSUB Again
  PRINT "unhandled: err="; ERR; " deep="; (n > 1000); " all back="; (back = n)
  FUNCTION = 3
  EXIT FUNCTION
Again:
  n = n + 1
  GOSUB Again
  back = back + 1
  RETURN
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, c AS LONG
  CALL Climb(1000)
  CALL Climb(70)
  a = RunawayTry()
  b = RunawayOnError()
  c = RunawayUnhandled()
  PRINT "results:"; a; b; c
  CALL Climb(3)
END FUNCTION
