' A quiz driven by DATA: each question is a text, a kind word and an answer
' (a number or a text, quoted or not), read in a loop; the replies come
' from standard input. A second round RESTOREs and reads every answer as
' text (a number gives the text it was written with); a lookup routine
' keeps its own DATA and RESTOREs it on each call.
FUNCTION CapitalOf(BYVAL country AS STRING) AS STRING
  LOCAL c AS STRING, city AS STRING, i AS LONG
  RESTORE
  FOR i = 1 TO 4
    READ c, city
    IF UCASE$(c) = UCASE$(country) THEN FUNCTION = city : EXIT FUNCTION
  NEXT
  FUNCTION = "unknown"
  DATA France, Paris, Japan, Tokyo, Peru, Lima, Kenya, Nairobi
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL q AS STRING, kind AS STRING, expected AS STRING, given AS STRING, answer AS STRING
  LOCAL number AS DOUBLE, reply AS DOUBLE, n AS LONG, i AS LONG, score AS LONG
  READ n
  FOR i = 1 TO n
    READ q, kind
    PRINT "Q"; i; ": "; q
    SELECT CASE kind
      CASE "num"
        READ number
        INPUT reply
        IF reply = number THEN
          PRINT "  right"
          INCR score
        ELSE
          PRINT "  wrong, it is "; FORMAT$(number)
        END IF
      CASE "text"
        READ expected
        LINE INPUT given
        IF UCASE$(TRIM$(given)) = UCASE$(expected) THEN
          PRINT "  right"
          INCR score
        ELSE
          PRINT "  wrong, it is "; expected
        END IF
    END SELECT
  NEXT
  PRINT "score"; score; " of"; n; " ="; score * 100 / n; "%"
  RESTORE
  READ n
  FOR i = 1 TO n
    READ q, kind, answer
    PRINT "answer"; i; " ["; answer; "] "; kind
  NEXT
  PRINT "capitals: "; CapitalOf("kenya"); " "; CapitalOf("Japan"); " "; CapitalOf("Chile"); " "; CapitalOf("FRANCE")
  DATA 4
  DATA "What is 6 times 7?", num, 42
  DATA "Capital of Peru?", text, Lima
  DATA "Half of 5?", num, 2.50
  DATA "Largest planet?", text, "Jupiter"
END FUNCTION
