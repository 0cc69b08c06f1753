' A program built from two BASIC sources in one compile: routines of the
' second source (a FUNCTION returning a number, one returning a string and a
' SUB keeping a GLOBAL count of its own) are DECLAREd here without a library
' and called directly; the exit code comes from one of them.
DECLARE FUNCTION Triple(BYVAL x AS LONG) AS LONG
DECLARE FUNCTION Shout(BYVAL s AS STRING) AS STRING
DECLARE SUB Count()
FUNCTION PBMAIN() AS LONG
  PRINT Triple(14); " "; Shout("hey")
  Count
  Count
  FUNCTION = Triple(2)
END FUNCTION
