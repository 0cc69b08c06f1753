' RANDOMIZE n seeds the generator from n: the same n gives the same RND
' sequence on every run and another n another one, also a fraction of n;
' the function form RANDOMIZE(n) seeds alike. TIMER gives the seconds since
' midnight with their fraction, as a float.
FUNCTION Draw3() AS STRING
  FUNCTION = STR$(INT(RND * 1000000)) + "," + STR$(INT(RND * 1000000)) + "," + STR$(INT(RND * 1000000))
END FUNCTION

SUB Say(BYVAL label AS STRING, BYVAL holds AS LONG)
  IF holds THEN PRINT label; ": yes" ELSE PRINT label; ": no"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL first AS STRING, again AS STRING, other AS STRING, half AS STRING, called AS STRING
  RANDOMIZE 7
  first = Draw3()
  RANDOMIZE 8
  other = Draw3()
  RANDOMIZE 7
  again = Draw3()
  RANDOMIZE 7.5
  half = Draw3()
  RANDOMIZE(7)
  called = Draw3()
  PRINT "after RANDOMIZE 7: "; first
  Say "RANDOMIZE 7 twice gives one sequence", (first = again)
  Say "RANDOMIZE 8 gives another", (first <> other)
  Say "RANDOMIZE 7.5 gives another", (first <> half)
  Say "RANDOMIZE(7) gives RANDOMIZE 7's", (first = called)
  LOCAL n AS LONG
  n = 7
  RANDOMIZE n
  Say "RANDOMIZE n with n = 7 gives it too", (Draw3() = first)

  LOCAL t AS DOUBLE, i AS LONG, fraction AS LONG, in_day AS LONG
  in_day = 1
  FOR i = 1 TO 200
    t = TIMER
    IF t < 0 OR t >= 86400 THEN in_day = 0
    IF FRAC(t) <> 0 THEN fraction = 1 : EXIT FOR
    SLEEP 3
  NEXT
  Say "TIMER lies within a day", (in_day = 1)
  Say "TIMER has a fraction", (fraction = 1)
END FUNCTION
