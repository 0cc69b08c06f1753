' A USING mask whose number field has more places than the layout builds
' (more than 94 digit places before its point, or more than 127 characters
' with its sign, commas, "$" and fraction) raises error 5 when the mask is
' made while the program runs, and USING$ gives the empty text (PRINT
' USING then writes an empty line). The widest masks that fit lay the
' number out whole.
FUNCTION PBMAIN() AS LONG
  LOCAL m AS STRING, r AS STRING, n AS LONG
  FOR n = 93 TO 96
    m = STRING$(n, "#")
    r = USING$(m, 5)
    PRINT "places"; n; " err="; ERR; " len="; LEN(r); " ends="; RIGHT$(r, 2)
    ERRCLEAR
  NEXT
  ' 94 places with commas, a sign and a "$": 127 characters.
  m = "$#" & REPEAT$(31, ",###")
  r = USING$(m, -1234567)
  PRINT "grouped err="; ERR; " len="; LEN(r); " starts="; LEFT$(r, 3); " ends="; RIGHT$(r, 9)
  ERRCLEAR
  ' With a fraction the field is counted whole.
  m = "#." & STRING$(124, "#")
  r = USING$(m, 1.5)
  PRINT "fraction124 err="; ERR; " len="; LEN(r); " ends="; RIGHT$(r, 3)
  ERRCLEAR
  m = "#." & STRING$(125, "#")
  r = USING$(m, 1.5)
  PRINT "fraction125 err="; ERR; " len="; LEN(r)
  ERRCLEAR
  ' The mask's text around the field stays.
  m = "Total: " & STRING$(95, "0") & " units"
  PRINT USING m; 7
  PRINT "print using err="; ERR
END FUNCTION
