' A GLOBAL array declared "name()" that a DIM in a routine gives several
' dimensions with constant bounds has that shape in every routine, above
' and below the DIM: its elements exist once the DIM has run (a subscript
' before that, or outside the bounds, raises error 9), LBOUND and UBOUND
' give each dimension's bounds, a negative lower bound keeps its
' subscripts, a second DIM of the same bounds gives new elements (the
' old ones are released), and ERASE releases them.
GLOBAL grid() AS LONG
GLOBAL names() AS STRING

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, j AS LONG
  ON ERROR GOTO Failed
  PRINT "before DIM:";
  PRINT grid(1, 1)
  Build
  FOR i = 1 TO 3
    PRINT "row"; i; ":";
    FOR j = 1 TO 3
      PRINT " "; grid(i, j);
    NEXT
    PRINT
  NEXT
  PRINT "bounds "; LBOUND(grid, 1); " TO "; UBOUND(grid, 1); ", "; LBOUND(grid, 2); " TO "; UBOUND(grid, 2)
  PRINT "name bounds "; LBOUND(names, 1); " TO "; UBOUND(names, 1)
  PRINT "names "; names(-1, 0); " "; names(1, 2); " ["; names(0, 1); "]"
  PRINT "outside:";
  PRINT grid(4, 1)
  Rebuild
  PRINT "rebuilt "; grid(2, 2); " "; grid(3, 3)
  ERASE grid
  PRINT "erased:";
  PRINT grid(2, 2)
  EXIT FUNCTION
Failed:
  PRINT " error"; ERR
  RESUME NEXT
END FUNCTION

SUB Build()
  LOCAL i AS LONG, j AS LONG
  DIM grid(1 TO 3, 1 TO 3) AS LONG
  DIM names(-1 TO 1, 0 TO 2) AS STRING
  FOR i = 1 TO 3
    FOR j = 1 TO 3
      grid(i, j) = i * 10 + j
    NEXT
  NEXT
  names(-1, 0) = "first"
  names(1, 2) = "last"
END SUB

SUB Rebuild()
  DIM grid(1 TO 3, 1 TO 3)
  grid(3, 3) = 99
  DIM names(-1 TO 1, 0 TO 2) AS STRING
END SUB
