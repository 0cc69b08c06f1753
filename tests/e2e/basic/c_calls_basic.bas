' A C routine calls this program's SUB and FUNCTIONs by the names their
' definitions write (ShowValue, AddUp, Twice, as spelled here): a BYVAL
' LONG is a C int, a BYREF LONG an int *, a LONG result an int.
DECLARE SUB CDrive ALIAS "c_drive" ()

SUB ShowValue(BYVAL n AS LONG)
  PRINT "ShowValue "; n
END SUB

FUNCTION AddUp(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG
  FUNCTION = a + b
END FUNCTION

SUB Twice(BYREF x AS LONG)
  x = x * 2
END SUB

FUNCTION PBMAIN() AS LONG
  CDrive
  PRINT "back in PBMAIN"
END FUNCTION
