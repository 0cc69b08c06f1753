' Calls: a GLOBAL passed BYREF is passed by its address, a BYREF parameter
' passes its own reference on, optional parameters and defaults, DECLAREd
' DLL routines called through the import of their ALIAS, and DECLAREd
' routines without LIB called by their alias or name in another object, and
' fixed buffers passed BYREF and BYVAL.
DECLARE FUNCTION Ticks LIB "kernel32.dll" ALIAS "GetTickCount" () AS DWORD
DECLARE FUNCTION ProcessId LIB "KERNEL32.DLL" ALIAS "GetCurrentProcessId" () AS DWORD
DECLARE FUNCTION GetCurrentThreadId LIB "kernel32.dll" () AS DWORD
DECLARE FUNCTION TimesThree(BYVAL x AS QUAD) AS QUAD
DECLARE FUNCTION Halve ALIAS "c_halve" (BYVAL x AS DOUBLE) AS DOUBLE
DECLARE SUB Store ALIAS "c_store" (BYREF target AS LONG, BYVAL v AS LONG)

GLOBAL counter AS LONG
GLOBAL total AS QUAD
GLOBAL label AS STRING

SUB Bump(BYREF n AS LONG)
  INCR n
END SUB

SUB AddTo(BYREF t AS QUAD, BYVAL v AS QUAD)
  t = t + v
END SUB

SUB Relay(BYREF n AS LONG)
  Bump n
  Bump n
END SUB

FUNCTION Opt(BYVAL a AS LONG, OPTIONAL BYVAL b AS LONG, OPT c AS LONG = 5) AS LONG
  FUNCTION = a * 100 + b * 10 + c
END FUNCTION

SUB Append(BYREF s AS STRING)
  s = s + "+"
END SUB

SUB Shout(BYREF z AS STRINGZ * 8)
  z = z + "!"
END SUB

SUB Glance(BYVAL z AS STRINGZ * 4)
  PRINT "byval buffer "; z
  z = "overwritten"
END SUB

SUB ShowCounter
  PRINT "counter seen in a SUB "; counter
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, s AS STRING, small AS STRINGZ * 4, big AS STRINGZ * 16
  Bump counter
  Bump counter
  PRINT "global byref "; counter
  Relay counter
  PRINT "passed on "; counter
  CALL Bump(counter)
  ShowCounter
  AddTo total, 40
  AddTo total, 2
  PRINT "global quad "; total
  Bump n
  Relay n
  PRINT "local "; n
  Bump n + 1
  PRINT "expression "; n
  PRINT "optional "; Opt(1); " "; Opt(1, 2); " "; Opt(1, 2, 3)
  s = "a"
  Append s
  Append s
  label = "g"
  Append label
  PRINT "strings "; s; " "; label
  PRINT "dll "; Ticks() > 0; ProcessId() > 0; GetCurrentThreadId() > 0
  PRINT "other object "; TimesThree(14); " "; Halve(5) * 10
  Store n, 9
  Store counter, 11
  PRINT "stored "; n; " "; counter
  ' A buffer is lent BYREF only when it holds what the parameter may write;
  ' a smaller one is passed as a copy of its parameter's size, whose text is
  ' stored back (cut to the buffer) when the routine returns.
  big = "abc"
  Shout big
  small = "xy"
  Shout small
  Glance big
  PRINT "buffers "; big; " "; small
END FUNCTION
