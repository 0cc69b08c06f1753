' Blocks of every kind nested deep and closed innermost first: EXIT and
' ITERATE from the innermost block reach the loop or SELECT they name
' across the kinds between (and pop the handlers of the TRY blocks they
' leave), single-line IFs inside blocks (with ELSE, holding a whole block
' on their line, nested, and a single-line ELSEIF), NEXT naming its
' counter, blocks that a macro's lines hold whole or open and close in two
' macros, and a GOTO out of nested blocks.
TYPE Pt
  x AS LONG
  y AS LONG
END TYPE

MACRO CountTo(n)
  FOR m = 1 TO n
    SELECT CASE m
      CASE 2
        IF n > 2 THEN
          s = s + "two"
        END IF
      CASE ELSE
        s = s + FORMAT$(m)
    END SELECT
  NEXT m
END MACRO

MACRO EachRow(last)
  r = 0
  DO WHILE r < last
    r = r + 1
END MACRO

MACRO NextRow()
  LOOP
END MACRO

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, j AS LONG, k AS LONG, m AS LONG, n AS LONG, r AS LONG
  LOCAL s AS STRING, pt AS Pt

  ' 1. Seven kinds deep; the innermost IF leaves or continues each outer
  '    block by its kind.
  s = ""
  TRY
    FOR i = 1 TO 4
      j = 0
      WHILE j < 2
        j = j + 1
        k = 0
        DO
          k = k + 1
          SELECT CASE i
            CASE 1 TO 4
              TRY
                WITH pt
                  .x = i * 10 + j
                  IF i = 1 THEN
                    ITERATE FOR
                  ELSEIF i = 2 THEN
                    EXIT WHILE
                  ELSEIF i = 3 AND k = 1 THEN
                    ITERATE DO
                  ELSEIF i = 3 THEN
                    EXIT DO
                  ELSE
                    EXIT SELECT
                  END IF
                END WITH
              CATCH
                s = s + "never"
              END TRY
          END SELECT
          s = s + "s" + FORMAT$(i)
        LOOP UNTIL k >= 2
        s = s + "d" + FORMAT$(i)
      WEND
      s = s + "w" + FORMAT$(i) + " "
    NEXT i
    ' Every TRY left by a jump has popped its handler: this error reaches
    ' the outer CATCH.
    ERROR 7
  CATCH
    s = s + "caught" + FORMAT$(ERR)
  END TRY
  PRINT "deep: "; s
  PRINT "deep: pt.x="; pt.x

  ' 2. Single-line IFs inside blocks.
  s = ""
  FOR i = 1 TO 4
    IF i MOD 2 = 0 THEN s = s + "e" ELSE s = s + "o"
    IF i = 3 THEN n = 0 : DO : n = n + 1 : s = s + "n" : LOOP UNTIL n >= 2
    IF i = 2 THEN FOR j = 1 TO 3 : s = s + "j" : NEXT j
    IF i > 1 THEN IF i < 4 THEN s = s + "<"
    IF i = 4 THEN EXIT FOR
    s = s + "|"
  NEXT i
  PRINT "single-line: "; s; " i="; i

  ' 3. A single-line ELSEIF in a block IF, and a block IF after it.
  s = ""
  FOR k = 1 TO 3
    IF k = 1 THEN
      s = s + "one"
    ELSEIF k = 2 THEN s = s + "two" : IF k > 1 THEN s = s + "!"
    ELSE
      SELECT CASE k
        CASE 3
          s = s + "three"
      END SELECT
    END IF
    s = s + ","
  NEXT k
  PRINT "elseif: "; s

  ' 4. NEXT naming each counter, innermost first.
  s = ""
  FOR i = 1 TO 2
    FOR j = 1 TO 2
      FOR k = 1 TO 2
        IF (i + j + k) MOD 2 = 0 THEN s = s + FORMAT$(i) + FORMAT$(j) + FORMAT$(k) + " "
      NEXT k
    NEXT j
  NEXT i
  PRINT "named next: "; s

  ' 5. Blocks in macros: a macro that holds a whole nested block, called in
  '    a loop and in a single-line IF; a DO that one macro opens and another
  '    closes, with a block between.
  s = ""
  FOR i = 3 TO 4
    CountTo(i)
    s = s + "/"
  NEXT i
  IF s <> "" THEN CountTo(2)
  PRINT "macro block: "; s
  s = ""
  EachRow(3)
    WITH pt
      .y = .y + r
    END WITH
    IF r = 2 THEN ITERATE LOOP
    s = s + FORMAT$(r)
  NextRow()
  PRINT "macro pair: "; s; " pt.y="; pt.y

  ' 6. GOTO out of nested blocks; the blocks after it are lowered as
  '    written.
  s = ""
  FOR i = 1 TO 3
    DO
      SELECT CASE i
        CASE 2
          IF 1 THEN GOTO Leave
      END SELECT
      s = s + FORMAT$(i)
      EXIT DO
    LOOP
  NEXT i
Leave:
  WHILE i > 0
    s = s + "w"
    i = i - 1
  WEND
  PRINT "goto: "; s
END FUNCTION
