' The text builtins take a wide text (a WSTRINGZ variable or record field)
' as the text it holds: UCASE$, LEFT$, MID$, TRIM$, INSTR, STRREVERSE$ and
' REPLACE$ give for an ASCII text what they give for the same 8-bit text,
' and LEN counts the wide text's units, also of what UCASE$ gives for it (a
' WSTRING's text). A loop of such calls keeps memory flat: the texts made
' for the calls are released.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

TYPE Rec
  nm AS WSTRINGZ * 8
  n AS QUAD
END TYPE

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

FUNCTION Work(BYVAL n AS LONG) AS QUAD
  LOCAL i AS LONG, w AS WSTRINGZ * 16, total AS QUAD
  w = " abc def "
  FOR i = 1 TO n
    total = total + LEN(UCASE$(w)) + INSTR(w, "def") + LEN(TRIM$(w))
  NEXT
  FUNCTION = total
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL w AS WSTRINGZ * 16, r AS Rec, before AS QUAD, total AS QUAD
  w = " abc def "
  r.nm = "Field"
  PRINT "ucase$=["; UCASE$(w); "] lcase$=["; LCASE$(r.nm); "]"
  PRINT "left$=["; LEFT$(w, 4); "] right$=["; RIGHT$(r.nm, 3); "] mid$=["; MID$(w, 2, 3); "]"
  PRINT "trim$=["; TRIM$(w); "] instr="; INSTR(w, "def"); " strreverse$=["; STRREVERSE$(r.nm); "]"
  PRINT "replace$=["; REPLACE$(w, "abc", "x"); "] len="; LEN(w); " "; LEN(r.nm)
  w = CHR$(195, 169) + "t" + CHR$(195, 169)
  PRINT "len of a wide text counts units:"; LEN(w); " of its UCASE$:"; LEN(UCASE$(w))
  total = Work(1000)
  before = PeakBytes()
  total = total + Work(300000)
  IF before > 0 AND PeakBytes() - before < 3000000 THEN PRINT "memory: flat" ELSE PRINT "memory: grew"
  PRINT "total="; total
END FUNCTION
