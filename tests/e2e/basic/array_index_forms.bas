' ARRAY INSERT a(i), value and ARRAY DELETE a(i) take the index inside the
' parentheses, as the forms a() i, value and a() i take it after them;
' MEMORY COPY source, target, count written with commas copies as
' MEMORY COPY source TO target, count does.
FUNCTION PBMAIN() AS LONG
  DIM a(5) AS LONG, t(1 TO 4) AS STRING
  LOCAL i AS LONG, s AS STRING, src AS STRING, dst AS STRING
  FOR i = 0 TO 5 : a(i) = i + 1 : NEXT
  ARRAY INSERT a(2), 70
  GOSUB ShowA
  ARRAY INSERT a() 0, 80
  GOSUB ShowA
  ARRAY DELETE a(3)
  GOSUB ShowA
  ARRAY DELETE a(), 0
  GOSUB ShowA
  i = 4
  ARRAY DELETE a(i - 3)
  GOSUB ShowA
  t(1) = "one" : t(2) = "two" : t(3) = "three" : t(4) = "four"
  ARRAY INSERT t(2), "new"
  PRINT "t: "; t(1); " "; t(2); " "; t(3); " "; t(4)
  ARRAY DELETE t(1)
  PRINT "t: "; t(1); " "; t(2); " "; t(3); " ["; t(4); "]"
  src = "ABCDEFGH" : dst = "........"
  MEMORY COPY STRPTR(src), STRPTR(dst), 3
  PRINT "commas: "; dst
  MEMORY COPY STRPTR(src) + 5 TO STRPTR(dst) + 5, 2
  PRINT "TO:     "; dst
  EXIT FUNCTION
ShowA:
  s = ""
  FOR i = 0 TO 5 : s = s & STR$(a(i)) & " " : NEXT
  PRINT "a: "; s
  RETURN
END FUNCTION
