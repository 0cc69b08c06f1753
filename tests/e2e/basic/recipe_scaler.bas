' A recipe scaler: ingredient lines READ from DATA up to a "*" sentinel,
' RESTOREd for each serving size of an outer FOR loop; the base serving
' count is an equate written in DATA, quantities are DOUBLEs, an empty
' quoted unit is an item of its own, and the shopping cost is summed in CUR.
%BASE = 4
FUNCTION PBMAIN() AS LONG
  LOCAL what AS STRING, unit AS STRING, amount AS DOUBLE, cost AS CUR, total AS CUR
  LOCAL base AS LONG, people AS LONG, count AS LONG
  FOR people = 2 TO 8 STEP 3
    RESTORE
    READ base
    total = 0 : count = 0
    PRINT "for"; people; " (recipe serves"; base; ")"
    DO
      READ what
      IF what = "*" THEN EXIT DO
      READ amount, unit, cost
      PRINT "  "; what; " "; FORMAT$(amount * people / base); " "; unit
      total = total + cost * amount * people / base
      INCR count
    LOOP
    PRINT "  "; count; " lines, cost "; FORMAT$(total)
  NEXT
  DATA %BASE
  DATA flour, 500, g, 0.002
  DATA eggs, 3, "", 0.25
  DATA milk, 0.75, l, 1.1
  DATA salt, 0.5, tsp, 0
  DATA *
END FUNCTION
