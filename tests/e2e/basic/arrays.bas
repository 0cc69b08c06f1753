' Dynamic arrays: REDIM, element stores and loads, REDIM PRESERVE keeps the
' elements, ERASE frees the block.
FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, s AS LONG
  REDIM a(4) AS LONG
  FOR i = 0 TO 4
    a(i) = i * i
  NEXT
  FOR i = 0 TO 4
    s = s + a(i)
  NEXT
  PRINT s
  REDIM PRESERVE a(9)
  a(9) = 5
  PRINT a(4) + a(9)
  ERASE a()
  FUNCTION = s
END FUNCTION
