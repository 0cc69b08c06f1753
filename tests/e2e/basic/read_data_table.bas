' READ takes the routine's DATA items at run time: a READ in a loop moves on
' each pass, into variables, array elements, record fields and implicit
' variables, numbers and texts alike (a number read into a text gives the
' text it was written with; a text read into a number raises error 13 and
' leaves the number as it was); RESTORE
' starts again; DATA written after the READ counts; each routine has its own
' items and keeps its place between calls; a READ past the last item raises
' error 62, which TRY and ON ERROR catch, and leaves its target unchanged.
TYPE Item
  label AS STRING * 8
  qty AS LONG
  price AS CUR
END TYPE

FUNCTION NextWord() AS STRING
  LOCAL w AS STRING
  READ w
  FUNCTION = w
  DATA alpha, beta
END FUNCTION

SUB PastEndWithHandler()
  LOCAL n AS LONG
  n = 5
  ON ERROR GOTO Handler
  READ n, n
  PRINT "handler resumed, n="; n
  EXIT SUB
Handler:
  PRINT "on error"; ERR
  RESUME NEXT
  DATA 41
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, total AS LONG, t AS STRING, d AS DOUBLE, v AS VARIANT, it AS Item
  DIM squares(4) AS LONG
  DIM words(2) AS STRING
  FOR i = 1 TO 4
    READ squares(i)
    total = total + squares(i)
  NEXT
  PRINT "squares"; squares(1); ","; squares(2); ","; squares(3); ","; squares(4); " total"; total
  READ words(0), words(1), words(2)
  PRINT "words ["; words(0); "] ["; words(1); "] ["; words(2); "]"
  READ d, t
  PRINT "double "; FORMAT$(d); " text "; t
  READ it.label, it.qty, it.price
  PRINT "record "; it.label; "|"; it.qty; "|"; FORMAT$(it.price)
  READ v, implicit
  PRINT "variant "; FORMAT$(VARIANT#(v)); " implicit"; implicit
  FOR i = 1 TO 3
    RESTORE
    READ total
    PRINT "restore pass"; i; " first item"; total
  NEXT
  READ t : PRINT "number as text "; t
  READ i, i, i, i : PRINT "text as number"; i; " ERR="; ERR
  PRINT "next word "; NextWord(); " "; NextWord()
  t = "kept"
  t = NextWord()
  PRINT "no third word, ERR="; ERR; " t=["; t; "]"
  ERRCLEAR
  i = -1
  TRY
    DO
      READ t
      INCR i
    LOOP
  CATCH
    PRINT "caught"; ERR; " after"; i; " more items, last "; t
  END TRY
  PastEndWithHandler
  DATA 1, 4, 9, 16
  DATA "commas, inside", plain text, 3.50
  DATA 2.75, "two point seven five"
  DATA bolt, 12, 0.35
  DATA 19.99, &H2A
END FUNCTION
