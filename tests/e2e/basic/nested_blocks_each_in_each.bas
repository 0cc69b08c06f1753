' Every kind of block (IF with ELSEIF and ELSE, FOR, DO, WHILE, SELECT CASE
' with CASE ELSE, TRY with CATCH and FINALLY, WITH) nested in every kind,
' each closed in the order it was opened: every pair runs its inner block
' on each pass of the outer one. A line's trace: the outer block's letter
' and '(' on each pass, the inner block's letter on each of its passes,
' ')' when the inner block is done; a TRY adds 'f' in its FINALLY. WITH
' counts its passes in pt.x.
TYPE Pt
  x AS LONG
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL k AS LONG, f1 AS LONG, f2 AS LONG, d1 AS LONG, d2 AS LONG, w1 AS LONG, w2 AS LONG
  LOCAL s AS STRING, pt AS Pt

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "IF in IF: "; s

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "FOR in IF: "; s

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "DO in IF: "; s

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "WHILE in IF: "; s

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "SELECT in IF: "; s

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "TRY in IF: "; s

  s = ""
  IF k < 0 THEN
    s = s + "!"
  ELSEIF k >= 0 THEN
    s = s + "I("
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  ELSE
    s = s + "!"
  END IF
  PRINT "WITH in IF: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  NEXT f1
  PRINT "IF in FOR: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  NEXT f1
  PRINT "FOR in FOR: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  NEXT f1
  PRINT "DO in FOR: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  NEXT f1
  PRINT "WHILE in FOR: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  NEXT f1
  PRINT "SELECT in FOR: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  NEXT f1
  PRINT "TRY in FOR: "; s

  s = ""
  FOR f1 = 1 TO 2
    s = s + "F("
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  NEXT f1
  PRINT "WITH in FOR: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "IF in DO: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "FOR in DO: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "DO in DO: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "WHILE in DO: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "SELECT in DO: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "TRY in DO: "; s

  s = ""
  d1 = 0
  DO
    d1 = d1 + 1
    s = s + "D("
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  LOOP UNTIL d1 >= 2
  PRINT "WITH in DO: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  WEND
  PRINT "IF in WHILE: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  WEND
  PRINT "FOR in WHILE: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  WEND
  PRINT "DO in WHILE: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  WEND
  PRINT "WHILE in WHILE: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  WEND
  PRINT "SELECT in WHILE: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  WEND
  PRINT "TRY in WHILE: "; s

  s = ""
  w1 = 0
  WHILE w1 < 2
    w1 = w1 + 1
    s = s + "W("
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  WEND
  PRINT "WITH in WHILE: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "IF in SELECT: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "FOR in SELECT: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "DO in SELECT: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "WHILE in SELECT: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "SELECT in SELECT: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "TRY in SELECT: "; s

  s = ""
  SELECT CASE k
  CASE 1
    s = s + "!"
  CASE 0, 2
    s = s + "S("
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  CASE ELSE
    s = s + "!"
  END SELECT
  PRINT "WITH in SELECT: "; s

  s = ""
  TRY
    s = s + "T("
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "IF in TRY: "; s

  s = ""
  TRY
    s = s + "T("
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "FOR in TRY: "; s

  s = ""
  TRY
    s = s + "T("
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "DO in TRY: "; s

  s = ""
  TRY
    s = s + "T("
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "WHILE in TRY: "; s

  s = ""
  TRY
    s = s + "T("
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "SELECT in TRY: "; s

  s = ""
  TRY
    s = s + "T("
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "TRY in TRY: "; s

  s = ""
  TRY
    s = s + "T("
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  CATCH
    s = s + "!"
  FINALLY
    s = s + "f"
  END TRY
  PRINT "WITH in TRY: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    IF k < 0 THEN
      s = s + "!"
    ELSEIF k >= 0 THEN
      s = s + "I"
    ELSE
      s = s + "!"
    END IF
    s = s + ")"
  END WITH
  PRINT "IF in WITH: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    FOR f2 = 1 TO 2
      s = s + "F"
    NEXT f2
    s = s + ")"
  END WITH
  PRINT "FOR in WITH: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    d2 = 0
    DO
      d2 = d2 + 1
      s = s + "D"
    LOOP UNTIL d2 >= 2
    s = s + ")"
  END WITH
  PRINT "DO in WITH: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    w2 = 0
    WHILE w2 < 2
      w2 = w2 + 1
      s = s + "W"
    WEND
    s = s + ")"
  END WITH
  PRINT "WHILE in WITH: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    SELECT CASE k
    CASE 1
      s = s + "!"
    CASE 0, 2
      s = s + "S"
    CASE ELSE
      s = s + "!"
    END SELECT
    s = s + ")"
  END WITH
  PRINT "SELECT in WITH: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    TRY
      s = s + "T"
    CATCH
      s = s + "!"
    FINALLY
      s = s + "f"
    END TRY
    s = s + ")"
  END WITH
  PRINT "TRY in WITH: "; s

  s = ""
  WITH pt
    s = s + "H("
    .x = .x + 1
    WITH pt
      s = s + "H"
      .x = .x + 1
    END WITH
    s = s + ")"
  END WITH
  PRINT "WITH in WITH: "; s
  PRINT "with passes: "; pt.x
END FUNCTION
