' A small recursive-descent calculator: GLOBAL text and position shared by
' mutually recursive FUNCTIONs returning QUAD, MID$/INSTR/ASC scanning,
' SELECT CASE on strings, EXIT FUNCTION and EXIT DO, and the exit code from
' the last result.
GLOBAL src AS STRING
GLOBAL pos AS LONG

FUNCTION Peek1() AS STRING
  DO WHILE pos <= LEN(src) AND MID$(src, pos, 1) = " "
    INCR pos
  LOOP
  IF pos > LEN(src) THEN
    FUNCTION = ""
  ELSE
    FUNCTION = MID$(src, pos, 1)
  END IF
END FUNCTION

FUNCTION Number() AS QUAD
  LOCAL v AS QUAD, c AS STRING
  c = Peek1()
  IF c = "(" THEN
    INCR pos
    v = Expr()
    IF Peek1() = ")" THEN INCR pos
    FUNCTION = v
    EXIT FUNCTION
  END IF
  IF c = "-" THEN
    INCR pos
    FUNCTION = 0 - Number()
    EXIT FUNCTION
  END IF
  DO WHILE pos <= LEN(src)
    c = MID$(src, pos, 1)
    IF INSTR("0123456789", c) = 0 THEN EXIT DO
    v = v * 10 + (ASC(c) - 48)
    INCR pos
  LOOP
  FUNCTION = v
END FUNCTION

FUNCTION Term() AS QUAD
  LOCAL v AS QUAD, op AS STRING
  v = Number()
  DO
    op = Peek1()
    IF op = "*" THEN
      INCR pos : v = v * Number()
    ELSEIF op = "/" THEN
      INCR pos : v = v / Number()
    ELSEIF op = "%" THEN
      INCR pos : v = v MOD Number()
    ELSE
      EXIT DO
    END IF
  LOOP
  FUNCTION = v
END FUNCTION

FUNCTION Expr() AS QUAD
  LOCAL v AS QUAD, op AS STRING
  v = Term()
  DO
    op = Peek1()
    SELECT CASE op
      CASE "+"
        INCR pos : v = v + Term()
      CASE "-"
        INCR pos : v = v - Term()
      CASE ELSE
        EXIT DO
    END SELECT
  LOOP
  FUNCTION = v
END FUNCTION

FUNCTION Calc(BYVAL text AS STRING) AS QUAD
  src = text
  pos = 1
  FUNCTION = Expr()
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL t AS STRING, i AS LONG
  DIM cases(1 TO 6) AS STRING
  cases(1) = "1 + 2 * 3"
  cases(2) = "(1 + 2) * 3"
  cases(3) = "100 / 7 % 5"
  cases(4) = "-(4 - 10) * -2"
  cases(5) = "2 * (3 + (4 * (5 - 1)))"
  cases(6) = "123456789 * 1000"
  FOR i = 1 TO 6
    PRINT cases(i); " = "; Calc(cases(i))
  NEXT
  FUNCTION = Calc("6 * 7")
END FUNCTION
