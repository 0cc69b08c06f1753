' SELECT CASE forms: a float selector is compared as a float (0.7 is not 0); the
' AS LONG, AS CONST and AS CONST$ words are taken off the selector; IS 5
' compares for equality; "=>" and "=<" are ">=" and "<="; a list tries its
' items left to right; with no match and no CASE ELSE control goes on after
' END SELECT; nested SELECTs keep their own selectors.
FUNCTION Band(BYVAL d AS DOUBLE) AS LONG
  SELECT CASE d
    CASE 0
      FUNCTION = 0
    CASE 1 TO 2
      FUNCTION = 12
    CASE ELSE
      FUNCTION = 99
  END SELECT
END FUNCTION

FUNCTION Forms(BYVAL n AS LONG) AS LONG
  SELECT CASE AS CONST n
    CASE IS 5
      FUNCTION = 5
    CASE => 100
      FUNCTION = 100
    CASE =< -100
      FUNCTION = -100
    CASE <> 7
      FUNCTION = 1
    CASE ELSE
      FUNCTION = 7
  END SELECT
END FUNCTION

FUNCTION Named(BYVAL s AS STRING) AS LONG
  SELECT CASE AS CONST$ s
    CASE "one"
      FUNCTION = 1
    CASE "two", "deux"
      FUNCTION = 2
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, hits AS LONG
  PRINT Band(0); Band(0.7); Band(1.9); Band(2); Band(2.5)
  PRINT Forms(5); Forms(150); Forms(100); Forms(-100); Forms(-99); Forms(7); Forms(8)
  PRINT Named("one"); Named("deux"); Named("three")
  FOR i = 1 TO 4
    SELECT CASE AS LONG i
      CASE 1, 3
        SELECT CASE i * 10
          CASE 10
            hits = hits + 1
          CASE 30
            hits = hits + 100
        END SELECT
      CASE 2
        hits = hits + 10
    END SELECT
  NEXT
  PRINT "nested"; hits
END FUNCTION
