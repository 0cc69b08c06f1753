' SELECT CASE on texts made for it: a FUNCTION's text, a join, a VARIANT
' an operation made, each compared by every CASE (ranges and lists too)
' and freed after END SELECT; SELECTs nested on made texts, a SELECT left
' by EXIT FUNCTION and by GOTO and entered again, and CASE labels made by
' operations. Every answer is printed.
FUNCTION Word(BYVAL n AS LONG) AS STRING
  FUNCTION = PARSE$("apple,Berry,cherry,date", ",", n)
END FUNCTION

FUNCTION Kind(BYVAL n AS LONG) AS STRING
  SELECT CASE LCASE$(Word(n))
    CASE "apple", "cherry" : FUNCTION = "red"
    CASE "b" TO "c" : FUNCTION = "blue"
    CASE ELSE : FUNCTION = "other"
  END SELECT
END FUNCTION

FUNCTION Early(BYVAL n AS LONG) AS STRING
  SELECT CASE Word(n) & "!"
    CASE "date!"
      FUNCTION = "left early"
      EXIT FUNCTION
  END SELECT
  FUNCTION = "ran on"
END FUNCTION

FUNCTION Nested(BYVAL a AS LONG, BYVAL b AS LONG) AS STRING
  SELECT CASE UCASE$(Word(a))
    CASE "APPLE", "BERRY"
      SELECT CASE LEFT$(Word(b), 1) & "."
        CASE "c." : FUNCTION = "A/B then c"
        CASE ELSE : FUNCTION = "A/B then " & Word(b)
      END SELECT
    CASE ELSE : FUNCTION = "late " & UCASE$(Word(a))
  END SELECT
END FUNCTION

FUNCTION Jumps() AS STRING
  LOCAL i AS LONG, seen AS STRING
  FOR i = 1 TO 4
again:
    SELECT CASE UCASE$(Word(i)) & STR$(LEN(seen))
      CASE "APPLE0" : seen = seen & "a" : GOTO again
      CASE "APPLE1" : seen = seen & "A"
      CASE IS > "C" : seen = seen & "+"
      CASE ELSE : seen = seen & "-"
    END SELECT
  NEXT
  FUNCTION = seen
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, v AS VARIANT, t AS STRING
  FOR i = 1 TO 4
    PRINT Word(i); ": "; Kind(i); ", "; Early(i); ", "; Nested(i, 3); ", "; Nested(i, 4)
  NEXT
  PRINT "jumps: "; Jumps()
  v = 12
  SELECT CASE v & "x"
    CASE "12" : PRINT "variant: no"
    CASE "1" & "2x" : PRINT "variant: 12x"
  END SELECT
  t = "m"
  SELECT CASE t
    CASE LCASE$("A") TO LCASE$("L") : PRINT "label: a-l"
    CASE t & "" : PRINT "label: itself"
  END SELECT
END FUNCTION
