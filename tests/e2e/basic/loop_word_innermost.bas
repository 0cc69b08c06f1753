' EXIT LOOP and ITERATE LOOP reach the innermost DO or WHILE loop, whichever
' it is: inside a WHILE they leave or continue the WHILE (a reader of
' records that stops at a marker), inside a DO within a WHILE the DO, and
' from inside a FOR or SELECT within a WHILE the WHILE. EXIT DO and ITERATE
' DO still reach the innermost DO across a WHILE.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, j AS LONG, n AS LONG, s AS STRING

  ' 1. EXIT LOOP in a WHILE: the scan stops at the marker.
  i = 0 : s = ""
  WHILE i < 10
    i = i + 1
    IF i = 4 THEN EXIT LOOP
    s = s + FORMAT$(i)
  WEND
  PRINT "exit loop in while: i="; i; " s=["; s; "]"

  ' 2. ITERATE LOOP in a WHILE goes to the WHILE's test.
  i = 0 : s = ""
  WHILE i < 6
    i = i + 1
    IF i MOD 2 = 0 THEN ITERATE LOOP
    s = s + FORMAT$(i)
  WEND
  PRINT "iterate loop in while: i="; i; " s=["; s; "]"

  ' 3. EXIT LOOP in a DO within a WHILE leaves the DO only.
  i = 0 : n = 0
  WHILE i < 3
    i = i + 1
    DO
      n = n + 1
      EXIT LOOP
    LOOP
    n = n + 10
  WEND
  PRINT "exit loop in do in while: i="; i; " n="; n

  ' 4. ITERATE LOOP in a WHILE within a DO continues the WHILE.
  i = 0 : s = ""
  DO
    i = i + 1
    j = 0
    WHILE j < 3
      j = j + 1
      IF j = 2 THEN ITERATE LOOP
      s = s + FORMAT$(j)
    WEND
    s = s + "/"
  LOOP UNTIL i = 2
  PRINT "iterate loop in while in do: s=["; s; "]"

  ' 5. From a FOR and a SELECT inside a WHILE, EXIT LOOP leaves the WHILE.
  i = 0 : s = ""
  WHILE 1
    i = i + 1
    FOR j = 1 TO 3
      SELECT CASE j
        CASE 2
          IF i = 2 THEN EXIT LOOP
      END SELECT
      s = s + FORMAT$(j)
    NEXT
    s = s + "/"
  WEND
  PRINT "exit loop from for in while: i="; i; " s=["; s; "]"

  ' 6. EXIT DO and ITERATE DO inside a WHILE within a DO reach the DO.
  i = 0 : s = ""
  DO
    i = i + 1
    WHILE 1
      IF i < 3 THEN ITERATE DO
      EXIT DO
    WEND
  LOOP
  PRINT "exit do across while: i="; i
END FUNCTION
