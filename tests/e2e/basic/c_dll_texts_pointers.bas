' A BASIC program calling a C DLL built by mingw gcc
' (c_dll_texts_pointers.cdll/): a LOCAL, GLOBAL or field QUAD PTR lent BYREF
' to C keeps the pointer C stores into it; a text given to a BYVAL STRINGZ *
' 32 or WSTRINGZ * 32 parameter reaches C as at most 31 characters (the
' stack-passed sixth argument too); a DECLARE result AS STRINGZ * 32 keeps
' at most 31 characters of C's text, AS ASCIIZ all of it; a routine with an
' ASCIIZ or STRINGZ * n result handed to C by CODEPTR gives C its text.
DECLARE FUNCTION setp LIB "ctp.dll" (BYREF p AS QUAD PTR) AS QUAD
DECLARE FUNCTION z32 LIB "ctp.dll" (BYVAL s AS STRINGZ * 32) AS QUAD
DECLARE FUNCTION z32_stack LIB "ctp.dll" (BYVAL a AS QUAD, BYVAL b AS QUAD, BYVAL c AS QUAD, BYVAL d AS QUAD, _
  BYVAL e AS STRINGZ * 32, BYVAL f AS STRINGZ * 32) AS QUAD
DECLARE FUNCTION w32 LIB "ctp.dll" (BYVAL s AS WSTRINGZ * 32) AS QUAD
DECLARE FUNCTION rz32 LIB "ctp.dll" ALIAS "rz" (BYVAL x AS QUAD) AS STRINGZ * 32
DECLARE FUNCTION rz LIB "ctp.dll" (BYVAL x AS QUAD) AS ASCIIZ
DECLARE FUNCTION call_text LIB "ctp.dll" (BYVAL f AS QUAD, BYVAL x AS QUAD) AS QUAD
TYPE HOLDER
  pre AS QUAD
  p AS QUAD PTR
  post AS QUAD
END TYPE
GLOBAL g AS QUAD PTR

FUNCTION Greeting(BYVAL n AS QUAD) AS ASCIIZ
  FUNCTION = "hello" + STRING$(n, "!")
END FUNCTION

FUNCTION Short(BYVAL n AS QUAD) AS STRINGZ * 6
  FUNCTION = "abcdefghij" + STR$(n)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL q AS QUAD, x AS QUAD PTR, h AS HOLDER, r AS QUAD, s AS STRING
  q = 1234567890123
  x = VARPTR(q)
  r = setp(x)
  PRINT "local.seen="; r; " got="; @x
  g = VARPTR(q)
  r = setp(g)
  PRINT "global.got="; @g
  h.pre = -1 : h.post = -2 : h.p = VARPTR(q)
  r = setp(h.p)
  x = h.p
  PRINT "field.got="; @x; " guard="; h.pre; h.post
  s = "0123456789012345678901234567890123456789"
  r = z32(s)
  PRINT "z32="; r
  r = z32("short")
  PRINT "z32.short="; r
  r = z32_stack(1, 2, 3, 4, "abcdefghijklmnopqrstuvwxyz0123456789", s)
  PRINT "z32_stack="; r
  r = w32(s)
  PRINT "w32="; r
  s = rz32(0)
  PRINT "rz32=["; s; "]"; LEN(s)
  s = rz32(30)
  PRINT "rz32.tail=["; s; "]"; LEN(s)
  s = rz(0)
  PRINT "rz=["; s; "]"; LEN(s)
  r = call_text(CODEPTR(Greeting), 30)
  PRINT "callback.asciiz="; r
  r = call_text(CODEPTR(Short), 1)
  PRINT "callback.stringz6="; r
END FUNCTION
