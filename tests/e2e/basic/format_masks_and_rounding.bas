' FORMAT$ masks lay a number out: "0" places always show a digit, "#"
' places a significant one, "," between integer places groups thousands,
' the point shows with a fraction digit, other characters stay as text; a
' float is rounded to the mask's places (a half away from zero, as USING$
' and CUR round). ROUND(x, n) rounds
' to n places (tens and hundreds for a negative n), MIN and MAX compare
' floats and CUR amounts as numbers and take every argument. Each result is
' shown for a constant (folded) and a variable (run time).
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, half AS DOUBLE, q AS QUAD, c AS CUR, places AS LONG, m AS STRING, i AS LONG
  d = 12345.678 : half = 2.5 : q = 1234567 : c = 1234.5 : places = 3 : m = "0.0 kg" : i = 5
  PRINT "grouped="; FORMAT$(d, "#,##0.00"); " const="; FORMAT$(12345.678, "#,##0.00")
  PRINT "dollar="; FORMAT$(d, "$#,##0.0"); " negative="; FORMAT$(-d, "#,##0"); " const="; FORMAT$(-12345.678, "#,##0")
  PRINT "fraction="; FORMAT$(0.5, "#.##"); " "; FORMAT$(d / 1E5, "#.###"); " "; FORMAT$(d / 1E5, "0.000")
  PRINT "integer="; FORMAT$(q, "#,##0"); " "; FORMAT$(q, "0000000000"); " "; FORMAT$(42, "#,##0.000"); " "; FORMAT$(i, "#,##0.000")
  PRINT "cur="; FORMAT$(c, "#,##0.00"); " text mask="; FORMAT$(d, m); " "; FORMAT$(12345.678, "0.0 kg")
  PRINT "half away="; FORMAT$(half, "0"); " "; FORMAT$(2.5, "0"); " "; FORMAT$(half + 1, "0"); " "; FORMAT$(3.5, "0")
  PRINT "no mask="; FORMAT$(d); " "; FORMAT$(q); " empty="; FORMAT$(half, "")
  d = 3.14159
  PRINT "round="; FORMAT$(ROUND(d, 2)); " "; FORMAT$(ROUND(3.14159, 2)); " "; FORMAT$(ROUND(d, places)); " "; FORMAT$(ROUND(-2.675, 2))
  d = 1234.5678
  PRINT "round tens="; FORMAT$(ROUND(d, -2)); " "; FORMAT$(ROUND(1250, -2)); " "; FORMAT$(ROUND(1350, -2)); " whole="; ROUND(half); " "; ROUND(3.5)
  PRINT "min="; FORMAT$(MIN(half, 1.75)); " "; FORMAT$(MIN(2.5, 1.75)); " max="; FORMAT$(MAX(d, 3, 4)); " "; MAX(5, -2, 9); " "; MIN(i, -2, 9)
  PRINT "cur max="; FORMAT$(MAX(c, 2000)); " cur min="; FORMAT$(MIN(c, 2000)); " "; FORMAT$(MIN(-half, -2))
END FUNCTION
