' A BYVAL STRING parameter holds a copy of its argument that the routine
' owns: the copy is freed when the routine returns, also after the routine
' replaced it and when an omitted OPTIONAL text got an empty one; the
' caller's text stays, and a BYREF text is the caller's. A FUNCTION's text
' given as the argument is freed once the routine's copy is made. The texts are
' large, so a freed one is given back whole and the heap no longer knows
' its address.
DECLARE FUNCTION HeapValidate LIB "kernel32.dll" ALIAS "HeapValidate" (BYVAL h AS QUAD, BYVAL f AS DWORD, _
  BYVAL p AS QUAD) AS LONG
DECLARE FUNCTION GetProcessHeap LIB "kernel32.dll" ALIAS "GetProcessHeap" () AS QUAD
GLOBAL seen AS QUAD, textat AS QUAD
' A text's bytes lie after its length header, 32 or 48 bytes into its
' heap block.
FUNCTION Live(BYVAL p AS QUAD) AS LONG
  FUNCTION = HeapValidate(GetProcessHeap(), 0, p - 32) <> 0 OR HeapValidate(GetProcessHeap(), 0, p - 48) <> 0
END FUNCTION
SUB Take(BYVAL s AS STRING)
  seen = STRPTR(s)
  PRINT "inside "; Live(seen); " "; LEN(s)
END SUB
SUB Change(BYVAL s AS STRING, OPTIONAL BYVAL t AS STRING)
  s = s + "!" + t
  seen = STRPTR(s)
  PRINT LEN(s); " ["; t; "] "; Live(seen)
END SUB
FUNCTION Made(BYVAL n AS LONG) AS STRING
  Made = STRING$(n, "m")
  textat = STRPTR(Made)
END FUNCTION
SUB Lend(s AS STRING)
  seen = STRPTR(s)
END SUB
FUNCTION PBMAIN() AS LONG
  LOCAL big AS STRING
  big = STRING$(600000, "x")
  Lend big
  PRINT "byref "; Live(seen); " "; LEN(big)
  Take big
  PRINT "after "; Live(seen)
  Change STRING$(300000, "a")
  PRINT "after "; Live(seen)
  Change big, "y"
  PRINT "after "; Live(seen); " "; LEN(big)
  Take Made(500000)
  PRINT "function text "; Live(textat); " copy "; Live(seen)
END FUNCTION
