' Constant values read whole and constant choices: a text equate joined
' from literals holds the joined text, an equate and a CONST built from
' other equates hold their values, ENUM members count on from a written
' value; ON with a constant selector goes to the target it counts from 1
' (a selector past the list goes on with the next statement), and a
' constant IIF, CHOOSE and SWITCH pick their branch.
$JOINED = "ab" + "cd"
%TWICE = 2 * 3
CONST LIMIT = %TWICE + 1
ENUM Colors
  Red = 4
  Green
END ENUM

FUNCTION PBMAIN() AS LONG
  PRINT "joined="; $JOINED
  PRINT "limit="; STR$(LIMIT)
  PRINT "green="; STR$(Green)
  ON 2 GOTO First, Second, Third
First:
  PRINT "first"
Second:
  PRINT "second"
  ON 3 GOSUB Sub1, Sub2
  PRINT "past the list"
  ON 1 GOSUB Sub1, Sub2
  PRINT "iif="; IIF(1, "yes", "no")
  PRINT "choose="; STR$(CHOOSE(2, 10, 20, 30))
  PRINT "switch="; STR$(SWITCH(0, 1, 1, 2))
  EXIT FUNCTION
Third:
  PRINT "third"
  EXIT FUNCTION
Sub1:
  PRINT "sub1"
  RETURN
Sub2:
  PRINT "sub2"
  RETURN
END FUNCTION
