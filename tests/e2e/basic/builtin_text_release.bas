' A FUNCTION's text handed to a builtin is freed once the builtin has used
' it, whatever the builtin gives back (a new text, a number, a position);
' a variable's text handed to the same builtins stays. A choice among texts
' gives a copy, so the chosen text is freed too. The texts are large, so a
' freed one is given back whole and the heap no longer knows its address.
DECLARE FUNCTION HeapValidate LIB "kernel32.dll" ALIAS "HeapValidate" (BYVAL h AS QUAD, BYVAL f AS DWORD, _
  BYVAL p AS QUAD) AS LONG
DECLARE FUNCTION GetProcessHeap LIB "kernel32.dll" ALIAS "GetProcessHeap" () AS QUAD
GLOBAL seen AS QUAD
FUNCTION Live(BYVAL p AS QUAD) AS LONG
  FUNCTION = HeapValidate(GetProcessHeap(), 0, p) <> 0
END FUNCTION
FUNCTION Big(BYVAL n AS LONG, BYVAL c AS STRING) AS STRING
  Big = STRING$(n, c)
  seen = STRPTR(Big)
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL keep AS STRING, t AS STRING, i AS LONG
  t = LEFT$(Big(600000, "a"), 3)
  PRINT "left "; t; Live(seen)
  t = UCASE$(MID$(Big(500000, "b"), 2, 2))
  PRINT "mid ucase "; t; Live(seen)
  PRINT "instr"; INSTR(Big(400000, "c"), "c"); Live(seen)
  t = UCASE$(LEFT$(Big(450000, "g"), 4)) + LCASE$(RIGHT$(UCASE$(Big(350000, "h")), 2))
  PRINT "nested "; t; Live(seen)
  PRINT "asc"; ASC(Big(300000, "d")); Live(seen)
  PRINT "val"; VAL(Big(200000, "7")) > 0; Live(seen)
  PRINT "len"; LEN(Big(700000, "e")); Live(seen)
  i = 2
  t = CHOOSE(i, "x", Big(650000, "f"), "y")
  PRINT "choose "; LEN(t); Live(seen)
  keep = STRING$(500000, "k")
  seen = STRPTR(keep)
  PRINT "variable "; LEFT$(keep, 2); LEN(keep); ASC(keep); Live(seen); LEN(keep)
END FUNCTION
