' A BASIC DLL whose routines give texts to a C host built by mingw gcc
' (dll_text_results.host): a STRING, an ASCIIZ, a STRINGZ * n and the text of
' a routine the host reaches through its CODEPTR. Each text stays valid
' until that routine's next call on that thread, whatever else is called
' meanwhile, and is then released: the host calls each 50,000 times and
' does not grow. The DLL's own call of its exported routine owns the text
' it gets.
#COMPILE DLL

FUNCTION Repeat(BYVAL n AS LONG, BYVAL c AS STRING) EXPORT AS STRING
  FUNCTION = STRING$(n, c)
END FUNCTION

FUNCTION Zed(BYVAL n AS LONG) EXPORT AS ASCIIZ
  FUNCTION = "z" + STRING$(n - 1, "-")
END FUNCTION

FUNCTION Boxed(BYVAL n AS LONG) EXPORT AS STRINGZ * 1200
  FUNCTION = STRING$(n, "b")
END FUNCTION

FUNCTION Echo(BYVAL s AS STRING) AS STRING
  FUNCTION = s + s
END FUNCTION

FUNCTION EchoAddress EXPORT AS QUAD
  FUNCTION = CODEPTR(Echo)
END FUNCTION

FUNCTION Twice(BYVAL n AS LONG) EXPORT AS STRING
  FUNCTION = Repeat(n, "t") + Repeat(n + 1, "u")
END FUNCTION
