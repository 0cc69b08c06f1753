' EXIT and ITERATE reach the innermost block of the kind they name, however
' the kinds nest: EXIT DO and ITERATE DO from inside a WHILE within a DO
' reach the DO, EXIT WHILE and ITERATE WHILE from inside a DO within a WHILE
' reach the WHILE, EXIT LOOP reaches the innermost DO or WHILE, EXIT FOR and ITERATE FOR pass
' over DO, WHILE and SELECT blocks, EXIT SELECT passes over loops and a TRY
' (whose handler it pops), and a DO within a DO is left one at a time.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, j AS LONG, k AS LONG, s AS STRING

  ' 1. EXIT DO inside a WHILE inside a DO leaves the DO.
  i = 0
  DO
    i = i + 1
    j = 0
    WHILE j < 5
      j = j + 1
      IF j = 2 THEN EXIT DO
    WEND
    s = s + "wend-passed "
  LOOP UNTIL i >= 3
  PRINT "exit do: i="; i; " j="; j; " s=["; s; "]"

  ' 2. ITERATE DO inside a WHILE inside a DO goes to the DO's test.
  i = 0 : s = ""
  DO WHILE i < 3
    i = i + 1
    j = 0
    WHILE j < 5
      j = j + 1
      IF j = 2 THEN ITERATE DO
      s = s + "w" + FORMAT$(j)
    WEND
    s = s + "never"
  LOOP
  PRINT "iterate do: i="; i; " s=["; s; "]"

  ' 3. EXIT WHILE inside a DO inside a WHILE leaves the WHILE.
  i = 0 : s = ""
  WHILE i < 4
    i = i + 1
    DO
      s = s + "d" + FORMAT$(i)
      IF i = 2 THEN EXIT WHILE
      EXIT DO
    LOOP
    s = s + "/"
  WEND
  PRINT "exit while: i="; i; " s=["; s; "]"

  ' 4. ITERATE WHILE inside a bare DO inside a WHILE goes to the WHILE's test.
  i = 0 : s = ""
  WHILE i < 3
    i = i + 1
    DO
      s = s + "x" + FORMAT$(i)
      ITERATE WHILE
    LOOP
    s = s + "never"
  WEND
  PRINT "iterate while: i="; i; " s=["; s; "]"

  ' 5. EXIT LOOP reaches the innermost DO or WHILE: from inside a WHILE
  '    within a DO it leaves the WHILE, and the DO goes on.
  i = 0
  DO
    i = i + 1
    WHILE 1
      EXIT LOOP
    WEND
    IF i = 2 THEN EXIT DO
  LOOP
  PRINT "exit loop: i="; i

  ' 6. EXIT FOR from inside a WHILE, a DO and a SELECT within the FOR;
  '    ITERATE FOR from inside a WHILE goes to the next count.
  s = ""
  FOR i = 1 TO 5
    j = 0
    WHILE j < 1
      j = j + 1
      IF i = 2 THEN ITERATE FOR
    WEND
    SELECT CASE i
      CASE 4
        DO
          EXIT FOR
        LOOP
    END SELECT
    s = s + FORMAT$(i)
  NEXT
  PRINT "for: i="; i; " s=["; s; "]"

  ' 7. EXIT SELECT from inside a FOR and a WHILE within the SELECT.
  s = ""
  SELECT CASE 7
    CASE 7
      FOR i = 1 TO 3
        WHILE 1
          s = s + "in"
          EXIT SELECT
        WEND
      NEXT
      s = s + "never"
    CASE ELSE
      s = s + "else"
  END SELECT
  PRINT "exit select: i="; i; " s=["; s; "]"

  ' 8. EXIT SELECT out of a TRY pops its handler: a later error is not
  '    caught by that TRY's CATCH but by the outer one.
  s = ""
  TRY
    SELECT CASE 1
      CASE 1
        TRY
          s = s + "a"
          EXIT SELECT
        CATCH
          s = s + "inner-catch"
        END TRY
    END SELECT
    s = s + "b"
    ERROR 5
  CATCH
    s = s + "outer-catch" + FORMAT$(ERR)
  END TRY
  PRINT "select try: s=["; s; "]"

  ' 9. A DO within a DO: EXIT DO leaves the inner one only.
  i = 0 : k = 0
  DO
    i = i + 1
    DO
      k = k + 1
      EXIT DO
    LOOP
    IF i = 3 THEN EXIT DO
  LOOP
  PRINT "nested do: i="; i; " k="; k
END FUNCTION
