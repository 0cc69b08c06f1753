' A grade book: block IFs with ELSEIF chains, single-line IFs with and
' without ELSE (one nested in another's ELSE, one with ":" statements on
' both sides), block IFs nested in branches, and single-line ELSEIFs,
' deciding letters, remarks and counts for a list of scores.
FUNCTION Letter(BYVAL s AS LONG) AS STRING
  IF s >= 90 THEN FUNCTION = "A" ELSE IF s >= 80 THEN FUNCTION = "B" ELSE FUNCTION = "C"
END FUNCTION

FUNCTION Remark(BYVAL s AS LONG, BYVAL late AS LONG) AS STRING
  LOCAL r AS STRING
  IF s < 0 OR s > 100 THEN
    r = "invalid"
  ELSEIF s >= 90 THEN
    IF late THEN r = "excellent but late" ELSE r = "excellent"
  ELSEIF s >= 50 THEN r = "pass"
  ELSE
    IF s >= 40 THEN
      r = "near miss"
    ELSE
      r = "fail"
    END IF
    IF late THEN r = r + ", late"
  END IF
  FUNCTION = r
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, s AS LONG, late AS LONG, passed AS LONG, failed AS LONG
  LOCAL lo AS LONG, hi AS LONG
  DIM scores(5) AS LONG
  scores(0) = 95 : scores(1) = 83 : scores(2) = 47 : scores(3) = 12 : scores(4) = 101 : scores(5) = 66
  FOR i = 0 TO 5
    s = scores(i)
    late = (i MOD 2 = 1)
    IF s >= 50 AND s <= 100 THEN INCR passed ELSE INCR failed
    PRINT "score "; s; ": "; Letter(s); ", "; Remark(s, late)
  NEXT
  PRINT "passed="; passed; " failed="; failed
  IF passed > failed THEN PRINT "more passed" ELSE PRINT "more failed or equal"
  IF passed >= 3 THEN lo = 1 : hi = 2 ELSE lo = 3 : hi = 4
  PRINT "lo="; lo; " hi="; hi
END FUNCTION
