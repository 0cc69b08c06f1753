' A constant given to a BYREF parameter is lent as a temporary copy, as a
' literal or an expression is: an equate ($APP, %N), a CONST of the
' program and of the routine, an ENUM member. The routine sees the value
' and may change its copy; the change is lost, and the constant reads as
' before. A constant text is INPUT's and LINE INPUT's prompt.
$APP = "Ledger"
$PROMPT = "name? "
%N = 5
CONST Title = "Report"
CONST Limit = 40
ENUM Levels
  Low = 1
  High
END ENUM

SUB Show(t AS STRING)
  PRINT "show "; t
  t = "changed"
END SUB

SUB Bump(BYREF n AS LONG)
  n = n + 1
  PRINT "bump"; " "; n
END SUB

FUNCTION Twice(BYREF d AS DOUBLE) AS DOUBLE
  d = d * 2
  FUNCTION = d
END FUNCTION

FUNCTION PBMAIN() AS LONG
  CONST Inner = "inner"
  CONST Seven = 7
  LOCAL s AS STRING, k AS LONG
  Show $APP
  Show Title
  Show Inner
  CALL Show($APP + "!")
  Bump %N
  Bump Limit
  Bump Seven
  Bump High
  CALL Bump(Seven)
  PRINT "twice "; Twice(Seven); " "; Twice(%N)
  PRINT "after "; $APP; " "; Title; " "; Inner; " "; %N; " "; Limit; " "; Seven; " "; High
  ' A variable is lent itself: the change stays.
  k = 1
  Bump k
  PRINT "variable "; k
  INPUT $PROMPT; s
  PRINT "read ["; s; "]"
  LINE INPUT Title + ": "; s
  PRINT "line ["; s; "]"
END FUNCTION
