' PRINT USING and USING$ write the text of the mask around its one number
' field, where it stands: before the field, the number laid out by the
' field (digit places padded with zeros, groups, point, dollar sign), then
' the text after it. A "0" in the text before a "#" field is text, a "."
' or "," after the field's last place is text, and a mask without a digit
' place has the number at its end. Each line holds the folded result of a
' constant mask and value, then the same mask and value from variables. A
' mask made at run time with a "*" fill, a "+" sign, a "^" exponent or a
' second field raises error 5 and gives the empty text.
FUNCTION PBMAIN() AS LONG
  LOCAL m AS STRING, n AS LONG, d AS DOUBLE, c AS CUR, e AS LONG, s AS STRING
  PRINT USING "Total: ##"; 5
  m = "Total: ##" : n = 5 : PRINT USING m; n
  m = "# apples" : n = 7 : PRINT "apples  ["; USING$("# apples", 7); "] ["; USING$(m, n); "]"
  m = "Cost: $#,###.## each." : d = 1234.5
  PRINT "cost    ["; USING$("Cost: $#,###.## each.", 1234.5); "] ["; USING$(m, d); "]"
  m = "(##.#%)" : d = 12.25 : PRINT "percent ["; USING$("(##.#%)", 12.25); "] ["; USING$(m, d); "]"
  m = "Room 101: ##" : n = 7 : PRINT "room    ["; USING$("Room 101: ##", 7); "] ["; USING$(m, n); "]"
  m = "Total: ##." : n = 5 : PRINT "period  ["; USING$("Total: ##.", 5); "] ["; USING$(m, n); "]"
  m = "[###]" : n = -42 : PRINT "minus   ["; USING$("[###]", -42); "] ["; USING$(m, n); "]"
  m = "Rate .## now" : d = 0.5 : PRINT "point   ["; USING$("Rate .## now", 0.5); "] ["; USING$(m, d); "]"
  m = "= #.## EUR" : c = 2.5 : PRINT "cur     ["; USING$("= #.## EUR", CCUR(2.5)); "] ["; USING$(m, c); "]"
  m = "x=#.## y" : d = 1E300 : PRINT "wide    ["; USING$("x=#.## y", 1E300); "] ["; USING$(m, d); "]"
  m = "Total: " : n = 5 : PRINT "no field ["; USING$("Total: ", 5); "] ["; USING$(m, n); "]"
  m = "0.0 kg" : d = 2.25 : PRINT "zeros   ["; USING$("0.0 kg", 2.25); "] ["; USING$(m, d); "]"
  OPEN "using_mask_text.txt" FOR OUTPUT AS #1
  PRINT #1, USING "Line ##:"; 3
  CLOSE #1
  OPEN "using_mask_text.txt" FOR INPUT AS #1
  LINE INPUT #1, s
  CLOSE #1
  KILL "using_mask_text.txt"
  PRINT "file    ["; s; "]"
  FOR n = 1 TO 4
    m = PARSE$("**##|+##|##.##^^^^|## of ##", "|", n)
    s = "unchanged"
    TRY
      s = USING$(m, 5)
    CATCH e
      PRINT "mask "; m; " raises error "; e
    END TRY
    PRINT "mask "; m; " gives ["; s; "]"
  NEXT
END FUNCTION
