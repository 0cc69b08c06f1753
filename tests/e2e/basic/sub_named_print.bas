' A SUB named Print is called by every line that starts with the word,
' whatever its argument looks like: with and without parentheses, with
' CALL, and with arguments that hold operators, word operators, calls,
' subscripts, fields, pointers and numbers in other bases.
$CRLF = CHR$(13, 10)

TYPE Pair
  a AS LONG
  b AS LONG
END TYPE

SUB Print(BYVAL v AS LONG)
  STDOUT "v=" & FORMAT$(v) & $CRLF
END SUB

FUNCTION Twice(BYVAL n AS LONG) AS LONG
  FUNCTION = 2 * n
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL x AS LONG, p AS LONG PTR, r AS Pair
  DIM a(3) AS LONG
  x = 5 : a(2) = 40 : r.b = 9 : p = VARPTR(x)
  Print 1
  Print(2)
  CALL Print(3)
  Print -x
  Print (x + 1) * 2
  Print x MOD 3
  Print NOT 0
  Print Twice(x) + a(2)
  Print r.b
  Print @p
  Print &H10
  Print LEN("abc" & "de")
  Print x = 5
END FUNCTION
