' LEN of a FUNCTION's result frees the text once it is counted; LEN of a
' variable leaves the variable's text alone. The texts are large, so a freed
' one is given back whole and the heap no longer knows its address.
DECLARE FUNCTION HeapValidate LIB "kernel32.dll" ALIAS "HeapValidate" (BYVAL h AS QUAD, BYVAL f AS DWORD, _
  BYVAL p AS QUAD) AS LONG
DECLARE FUNCTION GetProcessHeap LIB "kernel32.dll" ALIAS "GetProcessHeap" () AS QUAD
GLOBAL seen AS QUAD
' A text's bytes lie after its length header, 32 or 48 bytes into its
' heap block.
FUNCTION Live(BYVAL p AS QUAD) AS LONG
  FUNCTION = HeapValidate(GetProcessHeap(), 0, p - 32) <> 0 OR HeapValidate(GetProcessHeap(), 0, p - 48) <> 0
END FUNCTION
FUNCTION Big(BYVAL n AS LONG) AS STRING
  Big = STRING$(n, "z")
  seen = STRPTR(Big)
END FUNCTION
FUNCTION PBMAIN() AS LONG
  LOCAL keep AS STRING
  PRINT "result"; LEN(Big(600000)); Live(seen)
  PRINT "sum"; LEN(Big(300000)) + LEN(Big(400000)); Live(seen)
  keep = STRING$(500000, "k")
  seen = STRPTR(keep)
  PRINT "variable"; LEN(keep); Live(seen); LEN(keep)
END FUNCTION
