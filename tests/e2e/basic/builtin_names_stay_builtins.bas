' A builtin's name is never made a variable by assigning it: ERR keeps
' telling the errors that happen (ERRCLEAR sets it back to 0), TIMER and
' DATE$ keep their values. A variable the program declares may still have
' a builtin's name, and the names of constants no run time stands behind
' (MAT, CLSID$, OBJEQUAL) too; inside SUB Count a parameter named count is
' its own place.
SUB Count(BYREF count AS LONG)
  count = count + 1
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, zero AS LONG, max AS LONG, mat AS LONG, objequal AS LONG
  LOCAL clsid$
  ON ERROR RESUME NEXT
  n = 7 \ zero
  PRINT "after a division by zero ERR is"; ERR
  ERRCLEAR
  PRINT "after ERRCLEAR ERR is"; ERR
  n = 8 \ zero
  PRINT "and again"; ERR
  PRINT "TIMER is a number of seconds:"; TIMER >= 0 AND TIMER < 86401
  PRINT "DATE$ has"; LEN(DATE$); " characters"
  max = 5
  mat = 6
  objequal = 7
  clsid$ = "own text"
  PRINT max; mat; objequal; " "; clsid$
  Count n
  Count n
  PRINT "counted"; n
END FUNCTION
