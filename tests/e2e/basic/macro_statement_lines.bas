' A MACRO body line holding several statements separated by ':' lowers
' each of them, in order, at every expansion: assignments, PRINT, INCR, a
' single-line IF and jumps to the expansion's own labels; a name that ends
' a statement ("PRINT a: PRINT b") is a value, not a label.
MACRO SwapVia(a, b)
  MACROTEMP t
  DIM t AS LONG
  t = a: a = b: b = t
END MACRO
MACRO Show(label, v)
  PRINT label; "="; : PRINT v
END MACRO
MACRO CountTo(n, total)
  MACROTEMP again, done
  total = 0: i = 0
again:
  INCR i: total = total + i: IF i >= n THEN GOTO done
  GOTO again
done:
  PRINT "counted"; n: PRINT "last"; i
END MACRO
FUNCTION PBMAIN() AS LONG
  LOCAL x AS LONG, y AS LONG, s AS LONG, i AS LONG
  x = 3: y = 8
  SwapVia(x, y)
  Show("x", x)
  Show("y", y)
  CountTo(4, s)
  Show("sum 1..4", s)
  CountTo(10, s)
  Show("sum 1..10", s)
END FUNCTION
