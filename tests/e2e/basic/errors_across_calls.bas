' Errors raised in a FUNCTION with no handler of its own reach the handler
' of a caller further up: ON ERROR RESUME NEXT goes on after the call that
' failed, ON ERROR GOTO with RESUME to a label finishes the FUNCTION with
' its own result, and the next call starts clean. Strings built in a long
' loop and SELECT CASE forms in a loop.
FUNCTION Divide(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG
  IF b = 0 THEN ERROR 11
  FUNCTION = a / b
END FUNCTION

SUB Level2()
  LOCAL x AS LONG
  x = Divide(1, 0)
  PRINT "level2 after"; ERR
END SUB

SUB Level1()
  ON ERROR RESUME NEXT
  Level2
  PRINT "level1 err"; ERR
END SUB

FUNCTION Safe(BYVAL b AS LONG) AS STRING
  ON ERROR GOTO Bad
  FUNCTION = "ok" + STR$(Divide(10, b))
  EXIT FUNCTION
Bad:
  FUNCTION = "bad" + STR$(ERR)
  RESUME Done
Done:
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, i AS LONG, w AS STRING
  Level1
  PRINT Safe(2); " "; Safe(0); " "; Safe(5)
  FOR i = 1 TO 20000
    s = s + CHR$(65 + i MOD 26)
  NEXT
  PRINT LEN(s); " "; LEFT$(s, 5); " "; RIGHT$(s, 3)
  FOR i = 1 TO 5
    SELECT CASE i
      CASE 1
        w = w + "one "
      CASE 2, 3
        w = w + "few "
      CASE IS > 4
        w = w + "many "
      CASE ELSE
        w = w + "other "
    END SELECT
  NEXT
  PRINT w
  SELECT CASE "pear"
    CASE "apple" : PRINT "apple"
    CASE "pear" : PRINT "pear"
  END SELECT
END FUNCTION
