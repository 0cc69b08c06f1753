' A state machine driven by GOSUB: a scanner walks a text one character at
' a time, classifies it in a subroutine, and the handler of the current
' state (reached by GOSUB from SELECT CASE) moves between states and GOSUBs
' shared helpers that emit tokens, three GOSUBs deep; every RETURN comes
' back behind the GOSUB that made it.
FUNCTION PBMAIN() AS LONG
  LOCAL text AS STRING, i AS LONG, c AS STRING, state AS LONG, kind AS LONG
  LOCAL token AS STRING, words AS LONG, numbers AS LONG, symbols AS LONG, total AS LONG, tokens AS STRING
  text = "let x1 = 42 + y * 7; go 100 north!"
  FOR i = 1 TO LEN(text) + 1
    IF i <= LEN(text) THEN c = MID$(text, i, 1) ELSE c = " "
    GOSUB Classify
    SELECT CASE state
      CASE 0
        GOSUB InSpace
      CASE 1
        GOSUB InWord
      CASE 2
        GOSUB InNumber
    END SELECT
  NEXT
  PRINT tokens
  PRINT "words="; words; " numbers="; numbers; " symbols="; symbols; " sum="; total; " state="; state
  EXIT FUNCTION
Classify:
  ' kind: 0 blank, 1 letter, 2 digit, 3 symbol
  kind = 3
  IF c = " " THEN kind = 0
  IF (c >= "a" AND c <= "z") OR (c >= "A" AND c <= "Z") THEN kind = 1
  IF c >= "0" AND c <= "9" THEN kind = 2
  RETURN
InSpace:
  IF kind = 1 THEN token = c : state = 1
  IF kind = 2 THEN token = c : state = 2
  IF kind = 3 THEN GOSUB Symbol
  RETURN
InWord:
  IF kind = 1 OR kind = 2 THEN
    token = token + c
  ELSE
    GOSUB EmitWord
    state = 0
    GOSUB InSpace
  END IF
  RETURN
InNumber:
  IF kind = 2 THEN
    token = token + c
  ELSE
    GOSUB EmitNumber
    state = 0
    GOSUB InSpace
  END IF
  RETURN
EmitWord:
  words = words + 1
  tokens = tokens + "[w:" + token + "]"
  RETURN
EmitNumber:
  numbers = numbers + 1
  total = total + VAL(token)
  tokens = tokens + "[n:" + token + "]"
  RETURN
Symbol:
  symbols = symbols + 1
  tokens = tokens + "[s:" + c + "]"
  RETURN
END FUNCTION
