' REDIM gives an array new bounds and keeps its element type: written again
' with the same AS, or with none, a DOUBLE array keeps its fractions and a
' STRING array its texts; PRESERVE keeps the elements as well.
FUNCTION PBMAIN() AS LONG
  REDIM e(2) AS DOUBLE
  e(1) = 2.75
  REDIM PRESERVE e(4) AS DOUBLE
  e(4) = 0.5
  PRINT e(1); " "; e(4)
  REDIM e(3)
  e(2) = 1.25
  PRINT e(1); " "; e(2)
  DIM names() AS STRING
  REDIM names(1) AS STRING
  names(1) = "kept"
  REDIM PRESERVE names(2)
  PRINT names(1); " "; UBOUND(names)
END FUNCTION
