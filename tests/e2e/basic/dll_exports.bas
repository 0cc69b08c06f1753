' A DLL built from BASIC: routines marked EXPORT (with or without a
' parameter list) are exported under their names and called from a program
' built by another compiler (dll_exports.host); integers, doubles, BYREF
' parameters, STRING parameters and results, and state kept in a GLOBAL.
' An exported routine that stores into its BYVAL STRING parameter changes
' its own copy: the host's text is neither freed nor changed.
#COMPILE DLL
GLOBAL calls AS LONG

FUNCTION AddTwo(BYVAL a AS LONG, BYVAL b AS LONG) EXPORT AS LONG
  INCR calls
  FUNCTION = a + b
END FUNCTION

SUB Hello EXPORT
  INCR calls
  PRINT "hello from the dll"
END SUB

FUNCTION Scale(BYVAL x AS DOUBLE, BYVAL factor AS DOUBLE) EXPORT AS DOUBLE
  INCR calls
  FUNCTION = x * factor
END FUNCTION

SUB Triple(BYREF n AS LONG) EXPORT
  INCR calls
  n = n * 3
END SUB

FUNCTION Greeting(BYVAL who AS STRING) EXPORT AS STRING
  INCR calls
  FUNCTION = "hello " + who
END FUNCTION

FUNCTION Hidden() AS LONG
  FUNCTION = 99
END FUNCTION

FUNCTION CallCount EXPORT AS LONG
  FUNCTION = calls + Hidden() - 99
END FUNCTION

FUNCTION Shout(BYVAL s AS STRING) EXPORT AS STRING
  s = UCASE$(s) + "!"
  FUNCTION = s
END FUNCTION
