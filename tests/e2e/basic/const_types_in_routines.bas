' A CONST written inside a routine takes its type from its value, as one
' written outside the routines does: a float stays a float, a text is a
' text, and a CONST made of other constants folds to their type. A CONST is
' one name with and without its suffix, inside a routine and outside.
CONST Limit = 3
CONST Ratio = 2.5
CONST Title = "report"

SUB Show()
  CONST Half = 3.5
  CONST Greeting = "hi"
  CONST Twice = Half * 2
  CONST Count& = 4
  CONST Joined = Greeting + " there"
  PRINT "Half="; Half; " Half#="; Half#
  PRINT "Greeting="; Greeting; " len="; LEN(Greeting$)
  PRINT "Twice="; Twice; " Count="; Count; " Count&="; Count&
  PRINT "Joined="; Joined
  PRINT "Half*Count="; Half * Count
END SUB

FUNCTION Scaled(BYVAL n AS LONG) AS DOUBLE
  CONST Step = 0.25
  FUNCTION = n * Step
END FUNCTION

FUNCTION PBMAIN() AS LONG
  Show
  PRINT "Scaled(3)="; Scaled(3)
  PRINT "Limit="; Limit; " Limit&="; Limit&; " Limit%="; Limit%
  PRINT "Ratio#="; Ratio#; " Title$="; Title$
END FUNCTION
