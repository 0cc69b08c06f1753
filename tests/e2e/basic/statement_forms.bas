' Statement forms: a typed POKE writes its type's width, GLOBAL size AS
' LONG declares a variable, "global" in a module-level #ASM block is the
' assembler's directive, and THREAD operands are evaluated expressions.
#ASM
global asm_twice
section .text
asm_twice:
  lea rax, [rcx + rcx]
  ret
#ENDASM
DECLARE FUNCTION AsmTwice ALIAS "asm_twice" (BYVAL n AS QUAD) AS QUAD
GLOBAL size AS LONG
GLOBAL flags AS LONG, seen AS LONG

FUNCTION Worker(BYVAL n AS LONG) AS LONG
  seen = n
  FUNCTION = 0
END FUNCTION

SUB SetGlobals
  size = 42
  flags = 7
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL p AS QUAD, n AS LONG, h AS QUAD, r AS QUAD
  DIM cells(3) AS QUAD
  cells(0) = -1
  cells(1) = -1
  cells(3) = -1
  p = VARPTR(cells(0))
  POKE BYTE, p, 7
  PRINT "byte "; cells(0)
  cells(0) = -1
  POKE WORD, p, 300
  PRINT "word "; cells(0)
  cells(0) = -1
  POKE DWORD, p, 65537
  PRINT "dword "; cells(0)
  POKE LONG, p, -5
  PRINT "long "; cells(0); " "; cells(1)
  POKE SINGLE, p + 16, 2.5
  PRINT "single "; cells(2)
  POKE DOUBLE, p, 2.5
  PRINT "double "; cells(0)
  POKE EXT, p + 16, 2.5
  PRINT "ext "; cells(2); " "; cells(3)
  POKE p + 8, 5
  PRINT "plain "; cells(1)

  SetGlobals
  PRINT "global size "; size; " "; flags

  PRINT "asm "; AsmTwice(21)

  n = 20
  THREAD CREATE Worker(n + 1) TO h
  DO
    THREAD STATUS h TO r
    IF r = 0 THEN SLEEP 5
  LOOP UNTIL r = 1
  THREAD CLOSE h
  PRINT "thread "; seen
END FUNCTION
