' Arrays of several dimensions: each subscript is checked against its own
' dimension's bounds, so a subscript past one dimension never reaches an
' element of the next row; run-time error 9 is raised as for one dimension
' (TRY, ON ERROR GOTO, or ERR 9 with the access skipped). LBOUND and UBOUND
' take the dimension; "lo TO hi" works per dimension; GLOBAL, large (heap)
' and text arrays; element targets of SWAP and INCR.
GLOBAL grid(1 TO 3, 0 TO 4) AS LONG

SUB FillGrid()
  LOCAL r AS LONG, c AS LONG
  FOR r = 1 TO 3
    FOR c = 0 TO 4
      grid(r, c) = r * 10 + c
    NEXT
  NEXT
END SUB

FUNCTION Cell(BYVAL r AS LONG, BYVAL c AS LONG) AS LONG
  ON ERROR GOTO Missing
  FUNCTION = grid(r, c)
  EXIT FUNCTION
Missing:
  FUNCTION = -ERR
  RESUME Done
Done:
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS LONG, c AS LONG, e AS LONG, total AS QUAD
  FillGrid
  PRINT "bounds:"; LBOUND(grid); UBOUND(grid); LBOUND(grid, 1); UBOUND(grid, 1); LBOUND(grid, 2); UBOUND(grid, 2)
  PRINT "cells:"; Cell(1, 0); Cell(3, 4); Cell(2, 2)
  ' Past the end of a row, before the start of one, outside both.
  PRINT "outside:"; Cell(1, 5); Cell(2, -1); Cell(0, 0); Cell(4, 0); Cell(-1, 9)
  r = 1 : c = 5
  ERRCLEAR
  grid(r, c) = 999
  PRINT "store past a row: err"; ERR; " next row kept"; grid(2, 0)
  TRY
    total = grid(c, r)
    PRINT "not reached"
  CATCH e
    PRINT "caught"; e
  END TRY

  DIM cube(1, 2, 3) AS DOUBLE
  cube(1, 2, 3) = 1.5 : cube(0, 0, 0) = 0.25
  PRINT "cube:"; cube(1, 2, 3) * 4; cube(0, 0, 0) * 4; UBOUND(cube, 3)
  r = 3
  ERRCLEAR : cube(0, r, 0) = 9 : PRINT "cube outside: err"; ERR; cube(0, 2, 3) + cube(1, 0, 0)

  DIM names(1 TO 2, 1 TO 2) AS STRING
  names(1, 1) = "a" : names(1, 2) = "b" : names(2, 1) = "c" : names(2, 2) = "d"
  r = 0
  ERRCLEAR : names(r, 1) = "lost" : PRINT "texts: err"; ERR; " "; names(1, 1); names(1, 2); names(2, 1); names(2, 2)
  SWAP names(1, 1), names(2, 2)
  PRINT "swapped: "; names(1, 1); names(2, 2)
  c = 3
  ERRCLEAR : SWAP names(1, c), names(2, 1) : PRINT "swap outside: err"; ERR; " "; names(2, 1)

  ' A large one lives on the heap.
  DIM wide(999, 99) AS QUAD
  wide(999, 99) = 5 : wide(0, 0) = 1
  INCR wide(999, 99)
  r = 1000
  ERRCLEAR : INCR wide(r, 0) : PRINT "large:"; wide(999, 99) + wide(0, 0); " err"; ERR; UBOUND(wide, 1); UBOUND(wide, 2)
  FOR r = 0 TO 999
    FOR c = 0 TO 99
      total = total + wide(r, c)
    NEXT
  NEXT
  PRINT "sum:"; total
END FUNCTION
