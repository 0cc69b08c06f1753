' Text elements own their texts: an element's old text is freed when it is
' overwritten, REDIM PRESERVE frees the texts of the elements it drops,
' ERASE, REDIM and a SPLIT into the array free all of them (SPLIT after
' reading its source, which may be an element), and a routine's own arrays
' free theirs when it returns. A GLOBAL array's texts stay. The texts are large, so a
' freed one is given back whole and the heap no longer knows its address.
DECLARE FUNCTION HeapValidate LIB "kernel32.dll" ALIAS "HeapValidate" (BYVAL h AS QUAD, BYVAL f AS DWORD, _
  BYVAL p AS QUAD) AS LONG
DECLARE FUNCTION GetProcessHeap LIB "kernel32.dll" ALIAS "GetProcessHeap" () AS QUAD
GLOBAL fixed_text AS QUAD, dynamic_text AS QUAD, global_text AS QUAD, handed_text AS QUAD
GLOBAL kept() AS STRING

' A text's bytes lie after its length header, 32 or 48 bytes into its
' heap block.
FUNCTION Live(BYVAL p AS QUAD) AS LONG
  FUNCTION = HeapValidate(GetProcessHeap(), 0, p - 32) <> 0 OR HeapValidate(GetProcessHeap(), 0, p - 48) <> 0
END FUNCTION

FUNCTION Big(BYVAL c AS STRING) AS STRING
  FUNCTION = STRING$(600000, c)
END FUNCTION

' A FUNCTION hands its result text over: an element takes it as it is, and
' a statement that drops it frees it.
FUNCTION Handed(BYVAL c AS STRING) AS STRING
  Handed = Big(c)
  handed_text = STRPTR(Handed)
END FUNCTION

SUB Scoped
  DIM f(3) AS STRING
  REDIM g(2) AS STRING
  f(1) = Big("f")
  g(1) = Big("g")
  REDIM kept(1)
  kept(1) = Big("k")
  fixed_text = STRPTR(f(1))
  dynamic_text = STRPTR(g(1))
  global_text = STRPTR(kept(1))
  PRINT "in routine "; Live(fixed_text); " "; Live(dynamic_text); " "; Live(global_text)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL p AS QUAD, q AS QUAD, r AS QUAD, i AS LONG, block AS DWORD, source AS STRING
  REDIM a(3) AS STRING
  a(1) = Big("a")
  p = STRPTR(a(1))
  PRINT "stored "; Live(p)
  a(1) = Big("b")
  PRINT "overwritten "; Live(p); " "; LEN(a(1)); " "; LEFT$(a(1), 3)
  a(0) = a(1)
  PRINT "copied "; STRPTR(a(0)) <> STRPTR(a(1)); " "; LEFT$(a(0), 2)

  q = STRPTR(a(1))
  a(3) = Big("c")
  r = STRPTR(a(3))
  REDIM PRESERVE a(1)
  PRINT "shrunk "; Live(q); " "; Live(r); " "; UBOUND(a); " "; LEFT$(a(1), 2)
  REDIM PRESERVE a(2)
  PRINT "grown ["; a(2); "] "; LEFT$(a(0), 1)

  p = STRPTR(a(0))
  ERASE a()
  PRINT "erased "; Live(p); " "; Live(q)

  REDIM b(2) AS STRING
  b(2) = Big("d")
  p = STRPTR(b(2))
  REDIM b(5)
  PRINT "redimmed "; Live(p); " ["; b(2); "]"

  DIM c(2) AS STRING
  FOR i = 1 TO 50
    c(1) = Big(CHR$(64 + i MOD 26))
  NEXT
  PRINT "fixed "; LEFT$(c(1), 1); " "; LEN(c(1))

  Scoped
  PRINT "returned "; Live(fixed_text); " "; Live(dynamic_text); " "; Live(global_text)

  source = Big("s") + ",tail"
  SPLIT source, "," INTO w()
  p = STRPTR(w(0))
  PRINT "split "; UBOUND(w); " "; LEN(w(0)); " "; Live(p)
  source = w(1) + ";" + MID$(w(0), 3, 2)
  SPLIT source, ";" INTO w()
  PRINT "split again "; UBOUND(w); " "; w(0); " "; w(1); " "; Live(p)

  REDIM h(1) AS STRING
  h(1) = Handed("h")
  PRINT "handed over "; STRPTR(h(1)) = handed_text; " "; LEFT$(h(1), 2)
  Handed("i")
  PRINT "dropped "; Live(handed_text)

  block = ALLOCATE(600000)
  FREE(block)
  PRINT "free statement "; Live(block)
END FUNCTION
