' A stack in a dynamic array grown with REDIM PRESERVE inside a SUB that
' takes the array and its top BYREF, a FUNCTION popping it, a STRING array
' grown by another SUB, and an RPN evaluation over PARSE$ fields.
SUB Push(st() AS LONG, BYREF top AS LONG, BYVAL v AS LONG)
  IF top >= UBOUND(st) THEN REDIM PRESERVE st(top * 2 + 1)
  INCR top
  st(top) = v
END SUB
FUNCTION Pop(st() AS LONG, BYREF top AS LONG) AS LONG
  FUNCTION = st(top)
  DECR top
END FUNCTION
SUB AddWord(w() AS STRING, BYVAL s AS STRING)
  REDIM PRESERVE w(UBOUND(w) + 1)
  w(UBOUND(w)) = s
END SUB
FUNCTION PBMAIN() AS LONG
  LOCAL top AS LONG, i AS LONG, t AS STRING
  REDIM st(1) AS LONG
  FOR i = 1 TO 20
    Push st(), top, i * i
  NEXT
  PRINT "ubound"; UBOUND(st); " top"; top
  FOR i = 1 TO 5
    PRINT Pop(st(), top); " ";
  NEXT
  PRINT
  REDIM w(0) AS STRING
  w(0) = "zero"
  AddWord w(), "one"
  AddWord w(), "two"
  AddWord w(), "three"
  FOR i = 0 TO UBOUND(w) : t = t + w(i) + "/" : NEXT
  PRINT t; UBOUND(w)
  ' RPN evaluation with the stack.
  LOCAL expr AS STRING, tok AS STRING, a AS LONG, b AS LONG
  expr = "3 4 + 2 * 7 - 10 5 / +"
  top = 0
  FOR i = 1 TO PARSECOUNT(expr, " ")
    tok = PARSE$(expr, " ", i)
    SELECT CASE tok
      CASE "+", "-", "*", "/"
        b = Pop(st(), top) : a = Pop(st(), top)
        IF tok = "+" THEN Push st(), top, a + b
        IF tok = "-" THEN Push st(), top, a - b
        IF tok = "*" THEN Push st(), top, a * b
        IF tok = "/" THEN Push st(), top, a / b
      CASE ELSE
        Push st(), top, VAL(tok)
    END SELECT
  NEXT
  PRINT "rpn"; Pop(st(), top); " left"; top
END FUNCTION
