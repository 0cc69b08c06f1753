' WITH rec ... END WITH: a ".field" inside names that field of rec, in
' stores and reads, in expressions, a single-line IF and a call's
' arguments; nested blocks look in the innermost record first and then
' outwards; a BYREF record parameter is written through; numbers such as
' .5 and 1.5 and texts holding dots stay as written.
TYPE Pt
  x AS LONG
  y AS LONG
END TYPE
TYPE Shape
  x AS DOUBLE
  w AS LONG
  label AS STRING
END TYPE

SUB Shift(BYREF p AS Pt, BYVAL by AS LONG)
  WITH p
    .x = .x + by : .y = .y - by
  END WITH
END SUB

FUNCTION Area(BYVAL w AS LONG, BYVAL h AS LONG) AS LONG
  FUNCTION = w * h
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL p AS Pt, s AS Shape, i AS LONG
  WITH p
    .x = 5
    .y = .x * 2 + 1
    IF .y > 10 THEN .y = .y + 100
    PRINT "p inside: x="; .x; " y="; .y
  END WITH
  PRINT "p after: x="; p.x; " y="; p.y
  WITH s
    .x = .5 + 1.5
    .label = "a.b" & ".c"
    FOR i = 1 TO 3
      .w = .w + i
    NEXT
  END WITH
  PRINT "s: x="; s.x; " w="; s.w; " label="; s.label
  ' Innermost first: x is the shape's; y only the point has.
  WITH p
    WITH s
      .x = .x + 1
      .w = Area(.w, .y)
    END WITH
    .x = .x - 1
  END WITH
  PRINT "nested: s.x="; s.x; " s.w="; s.w; " p.x="; p.x
  Shift p, 3
  PRINT "shifted: x="; p.x; " y="; p.y
END FUNCTION
