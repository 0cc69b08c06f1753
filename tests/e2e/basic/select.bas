' SELECT CASE over integers (lists, ranges, IS and bare comparisons, CASE
' ELSE, no match, EXIT SELECT) and over texts (equality, ranges, ordering).
FUNCTION Kind(BYVAL n AS LONG) AS LONG
  SELECT CASE AS LONG n
    CASE 1, 2, 3
      FUNCTION = 1
    CASE 10 TO 20
      FUNCTION = 2
    CASE IS < 0
      FUNCTION = 3
    CASE > 100
      FUNCTION = 4
    CASE 50
      FUNCTION = 5
      EXIT SELECT
      FUNCTION = 6
  END SELECT
END FUNCTION

FUNCTION Word(BYVAL w AS STRING) AS LONG
  SELECT CASE w
    CASE "apple"
      FUNCTION = 1
    CASE "b" TO "c"
      FUNCTION = 2
    CASE IS > "x"
      FUNCTION = 3
    CASE ELSE
      FUNCTION = 9
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  PRINT Kind(2); Kind(15); Kind(-4); Kind(101); Kind(50); Kind(7)
  PRINT Word("apple"); Word("banana"); Word("zebra"); Word("kiwi")
  FUNCTION = Kind(50)
END FUNCTION
