' Settings kept in VARIANTs, as a small configuration table does: texts and
' numbers side by side in a VARIANT array, printed, measured, searched,
' split, upper-cased, compared and handed to a routine that takes a text.
FUNCTION Describe(BYVAL text AS STRING) AS STRING
  FUNCTION = "[" + text + "]"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM keys(3) AS STRING
  DIM settings(3) AS VARIANT
  LOCAL i AS LONG, found AS LONG, v AS VARIANT

  keys(0) = "title" : settings(0) = "Night Report"
  keys(1) = "folder" : settings(1) = "C:\data\logs"
  keys(2) = "retries" : settings(2) = 3
  keys(3) = "modes" : settings(3) = "fast,safe,quiet"

  FOR i = 0 TO 3
    IF VARIANTVT(settings(i)) = 8 THEN
      PRINT keys(i); " = "; settings(i); " ("; LEN(settings(i)); " bytes)"
    ELSE
      PRINT keys(i); " = "; VARIANT#(settings(i)); " (a number)"
    END IF
  NEXT i

  ' Which settings hold a path, and where "a" first stands in each.
  FOR i = 0 TO 3
    IF INSTR(settings(i), "\") THEN PRINT "path: "; keys(i)
    found = INSTR(settings(i), "a")
    IF found THEN PRINT "'a' in "; keys(i); " at"; found
  NEXT i

  ' The mode list, split and shown in capitals.
  PRINT "modes:"; PARSECOUNT(settings(3), ","); " second="; PARSE$(settings(3), ",", 2); " upper="; UCASE$(settings(3))
  PRINT "title word="; LEFT$(settings(0), 5); " tail="; RIGHT$(settings(0), 6); " described="; Describe(settings(0))
  IF settings(0) = "Night Report" THEN PRINT "title matches"
  v = settings(1)
  PRINT "copied: "; v
  IF LEN(v) = LEN(settings(1)) THEN PRINT "copy has the same length"
END FUNCTION
