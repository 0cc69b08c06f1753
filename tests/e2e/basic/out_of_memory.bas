' Running out of memory at run time: a REDIM whose block cannot be made
' raises error 7 ("Out of memory"), which TRY catches, and the array keeps
' its block, bounds and elements; without a handler ERR is 7 and the array
' is kept too. Every kind of REDIM: plain, PRESERVE, text and VARIANT arrays.
FUNCTION PBMAIN() AS LONG
  LOCAL huge AS QUAD, e AS LONG, i AS LONG
  DIM n() AS LONG
  DIM t() AS STRING
  DIM v() AS VARIANT
  huge = 4398046511103   ' 2^42 elements: 32 TiB, more than any heap gives
  REDIM n(1 TO 3) AS LONG
  n(1) = 11 : n(2) = 22 : n(3) = 33
  TRY
    REDIM n(huge) AS LONG
    PRINT "not reached"
  CATCH e
    PRINT "redim caught="; e; ",err="; ERR; ",text="; ERROR$(e)
  END TRY
  PRINT "kept bounds="; LBOUND(n); ","; UBOUND(n); ",values="; n(1); ","; n(2); ","; n(3)

  REDIM t(2) AS STRING
  t(0) = "zero" : t(1) = "one" : t(2) = "two"
  TRY
    REDIM PRESERVE t(huge) AS STRING
    PRINT "not reached"
  CATCH e
    PRINT "preserve caught="; e
  END TRY
  PRINT "kept texts="; UBOUND(t); ","; t(0); ","; t(1); ","; t(2)

  REDIM v(1) AS VARIANT
  v(0) = 5 : v(1) = "five"
  TRY
    REDIM PRESERVE v(huge) AS VARIANT
    PRINT "not reached"
  CATCH e
    PRINT "variant preserve caught="; e
  END TRY
  TRY
    REDIM v(huge) AS VARIANT
    PRINT "not reached"
  CATCH e
    PRINT "variant caught="; e
  END TRY
  PRINT "kept variants="; UBOUND(v); ","; VARIANT#(v(0)); ","; VARIANT$(v(1))

  ' Without a handler the statement sets ERR and leaves the array alone.
  ERRCLEAR
  REDIM n(huge) AS LONG
  PRINT "unhandled err="; ERR; ",kept="; UBOUND(n); ","; n(3)
  ERRCLEAR

  ' The array goes on working.
  REDIM PRESERVE n(1 TO 5) AS LONG
  n(5) = 55
  PRINT "after=";
  FOR i = 1 TO 5
    PRINT n(i); " ";
  NEXT i
  PRINT
END FUNCTION
