' A BASIC DLL with a FUNCTION PBMAIN that gives no result (0): the load
' succeeds all the same, and PBMAIN runs once per load, when the DLL is
' loaded, never when a thread of the host starts or ends nor at the unload
' (dll_pbmain.host). It sets a GLOBAL the exported routine adds to, so 5 +
' 6 + 7 gives 18 across two threads of the host, and it writes a line to a
' file at each run, which the host counts.
#COMPILE DLL
GLOBAL total AS LONG

FUNCTION PBMAIN() AS LONG
  total = 5
  OPEN "pbmain_runs.txt" FOR APPEND AS #1
  PRINT #1, "PBMAIN ran"
  CLOSE #1
END FUNCTION

FUNCTION AddIt(BYVAL n AS LONG) EXPORT AS LONG
  total = total + n
  FUNCTION = total
END FUNCTION
