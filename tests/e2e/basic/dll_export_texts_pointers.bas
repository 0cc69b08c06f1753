' A BASIC DLL whose EXPORTed routines are called by a C host built by mingw
' gcc (dll_export_texts_pointers.host): a BYREF QUAD PTR parameter reads the
' pointer in the host's place (and what it points at) and a store into it
' changes the host's pointer, the guards beside it kept; FUNCTIONs AS ASCIIZ
' and AS STRINGZ * n give the host a text (the whole one, n - 1 characters
' of a longer one).
#COMPILE DLL
GLOBAL other AS QUAD

SUB Swing(BYREF p AS QUAD PTR) EXPORT
  PRINT "b.in="; @p
  other = 987654321
  p = VARPTR(other)
END SUB

FUNCTION Greet(BYVAL n AS QUAD) EXPORT AS ASCIIZ
  FUNCTION = "greetings" + STRING$(n, "#")
END FUNCTION

FUNCTION Clip(BYVAL n AS QUAD) EXPORT AS STRINGZ * 8
  FUNCTION = STRING$(n, "c")
END FUNCTION
