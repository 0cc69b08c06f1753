' Temporaries are freed by whatever uses them up. A FUNCTION's text handed
' to a builtin is freed once the builtin has used it, whatever the builtin
' gives back (a new text, a number, a position); a variable's text handed
' to the same builtins stays; a choice among texts gives a copy, so the
' chosen text is freed too. Operators free an inner join's text, a
' FUNCTION's text joined, compared or matched, and a VARIANT made by an
' inner operation; the results stay right. The FUNCTION's texts are large,
' so a freed one is given back whole and the heap no longer knows its
' address.
DECLARE FUNCTION HeapValidate LIB "kernel32.dll" ALIAS "HeapValidate" (BYVAL h AS QUAD, BYVAL f AS DWORD, _
  BYVAL p AS QUAD) AS LONG
DECLARE FUNCTION GetProcessHeap LIB "kernel32.dll" ALIAS "GetProcessHeap" () AS QUAD
GLOBAL seen AS QUAD
' A text's bytes lie after its length header, 32 or 48 bytes into its
' heap block.
FUNCTION Live(BYVAL p AS QUAD) AS LONG
  FUNCTION = HeapValidate(GetProcessHeap(), 0, p - 32) <> 0 OR HeapValidate(GetProcessHeap(), 0, p - 48) <> 0
END FUNCTION
FUNCTION Big(BYVAL n AS LONG, BYVAL c AS STRING) AS STRING
  Big = STRING$(n, c)
  seen = STRPTR(Big)
END FUNCTION
SUB Builtins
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
END SUB

SUB Operators
  LOCAL s AS STRING, t AS STRING, u AS STRING, v AS VARIANT, w AS VARIANT, x AS VARIANT, i AS LONG
  s = "a" : t = "b" : u = "c"
  PRINT s & t & u & s; " "; (s + t) = "ab"; (s & t) < (t & s)
  t = Big(600000, "q") & "!"
  PRINT "join"; LEN(t); Live(seen)
  PRINT "compare"; Big(500000, "r") = "r"; Live(seen)
  PRINT "like"; Big(400000, "s") LIKE "s*"; Live(seen)
  FOR i = 1 TO 3 : u = u & STR$(i) & "," : NEXT
  PRINT u
  v = 2 : w = 3
  x = v + w + 1
  PRINT VARIANT#(x); VARIANT#(v * w * 2); VARIANT#(x) > 5
  x = v + 0.5 + w
  PRINT VARIANT#(x) * 10
  x = "p"
  x = x + "q" + "r"
  PRINT VARIANT$(x); " "; x = "pqr"
  PRINT (v + w) = 5; (v * 2) < (w * 2)
END SUB

FUNCTION PBMAIN() AS LONG
  Builtins
  Operators
END FUNCTION
