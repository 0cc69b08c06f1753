' An array element given to a BYREF parameter of a routine of the program
' is lent as a copy: when the routine returns, what it left in the copy is
' stored back into the element through a fresh subscript test. A routine
' that gives the array fewer elements meanwhile (REDIM, ERASE, through a
' GLOBAL or an array parameter of the same call) makes that store raise
' error 9 and store nothing, so nothing is written into a freed block;
' another array made meanwhile keeps its values. Writes into elements that
' are still there arrive as before: numbers, floats, CUR, texts (a
' STRING * n one cut to n), VARIANTs, elements of fixed arrays, and an
' element of an array lent whole to the same call.
GLOBAL g() AS QUAD
GLOBAL other() AS QUAD
GLOBAL words() AS STRING
GLOBAL calls AS LONG

SUB Shrink(BYREF x AS QUAD)
  REDIM g(0)
  REDIM other(9)
  other(5) = 12345
  x = 999
END SUB

SUB EraseWords(BYREF t AS STRING)
  ERASE words
  t = "written"
END SUB

SUB Grow(BYREF x AS QUAD)
  REDIM PRESERVE g(200000)
  x = x + 1
END SUB

SUB Resize(a() AS STRING, BYREF t AS STRING)
  REDIM a(1)
  t = t & "+" & LTRIM$(STR$(UBOUND(a)))
END SUB

SUB ResizeFirst(BYREF t AS STRING, a() AS STRING)
  REDIM a(9)
  t = "late"
END SUB

SUB Fill(a() AS LONG, BYREF n AS LONG)
  a(2) = 20
  n = n * 100
END SUB

SUB Twice(BYREF q AS QUAD)
  q = q * 2
END SUB

SUB Halve(BYREF d AS DOUBLE)
  d = d / 2
END SUB

SUB Cents(BYREF c AS CUR)
  c = c + 0.01
END SUB

SUB Shout(BYREF s AS STRING)
  s = UCASE$(s) & "!"
END SUB

SUB Tag(BYREF v AS VARIANT)
  v = v & "*"
END SUB

FUNCTION NextIndex() AS LONG
  calls = calls + 1
  FUNCTION = calls
END FUNCTION

FUNCTION Clear() AS LONG
  REDIM g(1)
  FUNCTION = 0
END FUNCTION

SUB Pair(BYREF x AS QUAD, BYVAL y AS LONG)
  x = x + 10
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG
  DIM f(4) AS LONG, z(3) AS STRING * 4, vs(2) AS VARIANT
  DIM d() AS DOUBLE, c() AS CUR, s() AS STRING
  REDIM g(99999)
  Shrink g(99999)
  PRINT "shrunk: err="; ERR; " ubound="; UBOUND(g); " g(0)="; g(0); " other(5)="; other(5)
  ERRCLEAR
  REDIM words(5)
  words(3) = "abc"
  EraseWords words(3)
  PRINT "erased: err="; ERR; " ubound="; UBOUND(words)
  ERRCLEAR
  REDIM g(9)
  g(4) = 41
  Grow g(4)
  PRINT "grown: err="; ERR; " g(4)="; g(4); " ubound="; UBOUND(g)
  REDIM s(5)
  s(1) = "one"
  Resize s(), s(1)
  PRINT "array lent first: err="; ERR; " s(1)="; s(1); " ubound="; UBOUND(s)
  ERRCLEAR
  REDIM s(5)
  s(5) = "five"
  Resize s(), s(5)
  PRINT "element gone: err="; ERR; " ubound="; UBOUND(s)
  ERRCLEAR
  REDIM s(2)
  ResizeFirst s(2), s()
  PRINT "element lent first: err="; ERR; " s(2)="; s(2); " ubound="; UBOUND(s)
  f(1) = 3
  Fill f(), f(1)
  PRINT "fixed array with its element: f(1)="; f(1); " f(2)="; f(2)
  REDIM g(9)
  calls = 0
  g(1) = 5 : g(2) = 7
  Twice g(NextIndex())
  PRINT "subscript read once: calls="; calls; " g(1)="; g(1); " g(2)="; g(2)
  g(3) = 1
  Pair g(3), Clear()
  PRINT "later argument shrinks: err="; ERR; " ubound="; UBOUND(g); " g(1)="; g(1)
  ERRCLEAR
  TRY
    REDIM g(99999)
    Shrink g(500)
    PRINT "not reached"
  CATCH
    PRINT "caught: err="; ERR; " ubound="; UBOUND(g)
  END TRY
  REDIM d(3) : d(2) = 5
  Halve d(2)
  REDIM c(3) : c(1) = 2.5
  Cents c(1)
  z(2) = "abcd"
  Shout z(2)
  REDIM s(3) : s(0) = "xy"
  Shout s(0)
  vs(1) = "v"
  Tag vs(1)
  PRINT "d(2)*10="; d(2) * 10; " c(1)*100="; c(1) * 100; " z(2)="; z(2); " s(0)="; s(0); " vs(1)="; VARIANT$(vs(1))
  REDIM g(3)
  FOR i = 1 TO 300000
    g(2) = i
    Twice g(2)
  NEXT
  PRINT "loop: g(2)="; g(2)
END FUNCTION
