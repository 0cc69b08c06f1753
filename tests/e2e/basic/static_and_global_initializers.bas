' Initial values that hold across calls: GLOBAL CUR amounts written with AS
' or with the ## suffix start as the amounts written (a CUR field of a
' GLOBAL record starts at 0), and a STATIC initializer runs once, the first
' time its line is reached, whether written with AS or a suffix, constant or
' not (a text, a FUNCTION's result): later calls keep what the cell holds.
TYPE Account
  id AS LONG
  balance AS CUR
END TYPE

GLOBAL g AS CUR = 1.5
GLOBAL h## = 2.25
GLOBAL tiny AS CUR = -0.0001
GLOBAL rate AS DOUBLE = 0.5
GLOBAL book AS Account

FUNCTION Start() AS LONG
  PRINT "start ran"
  FUNCTION = 40
END FUNCTION

SUB Tick
  STATIC total AS CUR = 1.25
  STATIC n% = 3
  STATIC c## = 0.5
  STATIC label AS STRING = "run"
  STATIC seed AS LONG = Start() + 2
  total = total + 1 : INCR n% : c## = c## * 2 : label = label & "!" : INCR seed
  PRINT FORMAT$(total); " "; n%; " "; FORMAT$(c##); " "; label; " "; seed
END SUB

FUNCTION PBMAIN() AS LONG
  PRINT "g="; FORMAT$(g); " h="; FORMAT$(h##); " tiny="; FORMAT$(tiny); " rate="; FORMAT$(rate)
  PRINT "g+h="; FORMAT$(g + h); " g*100="; g * 100
  PRINT "book="; FORMAT$(book.balance)
  book.balance = 12.34 : book.balance = book.balance + 0.01
  PRINT "book="; FORMAT$(book.balance)
  Tick
  Tick
  Tick
END FUNCTION
