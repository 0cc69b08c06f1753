' Single-line ELSEIF inside a block IF: the ELSEIF and ELSE branches after it
' still run, each value takes exactly one branch, an EXIT in its statement
' leaves the loop, and lines written after it run on the path where every
' condition so far was false.
FUNCTION Grade(BYVAL score AS LONG) AS STRING
  IF score >= 90 THEN
    FUNCTION = "A"
  ELSEIF score >= 80 THEN FUNCTION = "B"
  ELSEIF score >= 70 THEN FUNCTION = "C"
  ELSEIF score >= 60 THEN
    FUNCTION = "D"
  ELSE
    FUNCTION = "F"
  END IF
END FUNCTION

SUB Classify(BYVAL n AS LONG)
  LOCAL kind AS STRING
  IF n < 0 THEN
    kind = "negative"
  ELSEIF n = 0 THEN kind = "zero"
  ELSEIF n MOD 2 = 0 THEN kind = "even" : IF n > 10 THEN kind = "big even"
  ELSE
    kind = "odd"
  END IF
  PRINT "classify("; n; ")="; kind
END SUB

SUB Trail(BYVAL n AS LONG)
  LOCAL s AS STRING
  IF n = 1 THEN
    s = "one"
  ELSEIF n = 2 THEN s = "two"
    s = s + "past 2;"
  ELSEIF n = 3 THEN
    s = s + "three"
  ELSE
    s = s + "other"
  END IF
  PRINT "trail("; n; ")="; s
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  PRINT "grades="; Grade(95); Grade(85); Grade(75); Grade(65); Grade(10)
  Classify -3 : Classify 0 : Classify 4 : Classify 12 : Classify 7
  FOR i = 1 TO 4 : Trail i : NEXT
  FOR i = 1 TO 10
    IF i = 2 THEN
      PRINT "two"
    ELSEIF i = 4 THEN EXIT FOR
    ELSE
      PRINT "i="; i
    END IF
  NEXT
  PRINT "after loop i="; i
  IF i = 1 THEN
    PRINT "wrong 1"
  ELSEIF i = 2 THEN PRINT "wrong 2"
  END IF
  PRINT "no branch taken"
END FUNCTION
