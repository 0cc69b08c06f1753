' A first BASIC (DE/ZOROZ) program: a FUNCTION, a FOR loop, PRINT and a
' little text work. The program starts in FUNCTION PBMAIN.
FUNCTION Square(BYVAL n AS LONG) AS LONG
  FUNCTION = n * n
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG, word AS STRING
  FOR i = 1 TO 5
    PRINT "square of "; i; " is "; Square(i)
    total = total + Square(i)
  NEXT
  PRINT "sum of the squares: "; total
  word = "korvex"
  PRINT UCASE$(word); " has "; LEN(word); " letters, reversed "; STRREVERSE$(word)
END FUNCTION
