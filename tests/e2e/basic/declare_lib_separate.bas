' A BASIC program calling a C DLL (declare_lib_separate.cdll/) through
' DECLARE ... LIB, compiled with -c and then linked from its object alone
' (declare_lib_separate.separate): the object says which DLL its imports
' come from, by name and under an ALIAS.
DECLARE FUNCTION Plus LIB "numbers.dll" (BYVAL a AS QUAD, BYVAL b AS QUAD) AS QUAD
DECLARE FUNCTION Times LIB "numbers.dll" ALIAS "multiply" (BYVAL a AS QUAD, BYVAL b AS QUAD) AS QUAD
DECLARE FUNCTION Named LIB "numbers.dll" (BYVAL n AS QUAD) AS STRING

FUNCTION PBMAIN() AS LONG
  PRINT Plus(2, 3); " "; Times(4, 5); " "; Named(3) + Named(1)
END FUNCTION
