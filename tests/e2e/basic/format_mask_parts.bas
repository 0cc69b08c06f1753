' FORMAT$ lays out the one number field of its mask and writes the text
' around it where it stands, a "." before or after the field included,
' folded or at run time alike. A mask made at run time that holds ";"
' sections, an exponent or a second digit field raises error 5 and gives
' the empty text, for an integer, a DOUBLE and a CUR value; a handler
' takes the error.
FUNCTION PBMAIN() AS LONG
  LOCAL m AS STRING, d AS DOUBLE, half AS DOUBLE, n AS LONG, c AS CUR, q AS QUAD
  d = 12345.678 : half = 0.5 : n = -3 : c = 2.5 : q = 5

  PRINT "fold: "; FORMAT$(5, "No. 00"); "|"; FORMAT$(5, "0 items."); "|"; FORMAT$(0.5, "x.##"); "|"; _
        FORMAT$(12345.678, "#,##0.00 EUR")
  PRINT "run: ";
  m = "No. 00" : PRINT FORMAT$(q, m); "|";
  m = "0 items." : PRINT FORMAT$(q, m); "|";
  m = "x.##" : PRINT FORMAT$(half, m); "|";
  m = "#,##0.00 EUR" : PRINT FORMAT$(d, m)

  m = "0.00E+00" : PRINT "exponent: ["; FORMAT$(d, m); "] err"; ERR : ERRCLEAR
  m = "0;(0)" : PRINT "sections: ["; FORMAT$(n, m); "] err"; ERR : ERRCLEAR
  m = "00 and 00" : PRINT "second field: ["; FORMAT$(q, m); "] err"; ERR : ERRCLEAR
  m = "###-####" : PRINT "cur: ["; FORMAT$(c, m); "] err"; ERR : ERRCLEAR
  m = "0.00" : PRINT "fits: ["; FORMAT$(c, m); "] err"; ERR

  TRY
    m = "0.0e-0"
    PRINT FORMAT$(d, m)
    PRINT "not reached"
  CATCH
    PRINT "caught"; ERR
  END TRY
END FUNCTION
