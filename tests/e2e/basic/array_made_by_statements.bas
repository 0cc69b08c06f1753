' An array SPLIT makes is storage REDIM PRESERVE grows as its own: the new
' elements are empty, for a LOCAL, a GLOBAL, a WSTRING array and an array
' parameter. SPLIT text, delimiter, a() splits at the delimiter written.
' ARRAY INSERT and DELETE of a run written FOR 0 do nothing, as SORT does;
' a start past UBOUND, and INSERT into an ERASEd array, still raise 9.
GLOBAL g() AS STRING

' How many of the elements from `first` on hold a text (none should).
FUNCTION Filled(a() AS STRING, BYVAL first AS LONG) AS LONG
  LOCAL i AS LONG, n AS LONG
  FOR i = first TO UBOUND(a)
    IF LEN(a(i)) > 0 THEN INCR n
  NEXT
  FUNCTION = n
END FUNCTION

SUB SplitHere(a() AS STRING)
  SPLIT "p;q;r", ";", a()
  REDIM PRESERVE a(30)
END SUB

FUNCTION PBMAIN() AS LONG
  DIM s() AS STRING, w() AS WSTRING, t() AS STRING, i AS LONG
  SPLIT "a,b,c", "," INTO s()
  REDIM PRESERVE s(40)
  PRINT "local"; UBOUND(s); " "; s(0); s(1); s(2); Filled(s(), 3)
  SPLIT "one two", " " INTO g()
  REDIM PRESERVE g(25)
  PRINT "global"; UBOUND(g); " "; g(0); g(1); Filled(g(), 2)
  SPLIT "x-y-z", "-" INTO w()
  REDIM PRESERVE w(20)
  PRINT "wstring"; UBOUND(w); " "; w(0); w(2);
  LOCAL n AS LONG
  FOR i = 3 TO 20
    IF LEN(w(i)) > 0 THEN INCR n
  NEXT
  PRINT n
  SplitHere t()
  PRINT "parameter"; UBOUND(t); " "; t(0); t(1); t(2); Filled(t(), 3)
  t(30) = "end"
  PRINT "grown element "; t(30)
  SPLIT "1-2,3-4", "-", s()
  PRINT "written delimiter"; UBOUND(s); " ["; s(0); "] ["; s(1); "] ["; s(2); "]"
  SPLIT "5,6", s()
  PRINT "default delimiter"; UBOUND(s); " "; s(0); " "; s(1)

  DIM a(4) AS LONG, texts(2) AS STRING
  FOR i = 0 TO 4 : a(i) = i * 10 : NEXT
  texts(0) = "x" : texts(1) = "y" : texts(2) = "z"
  ERRCLEAR
  ARRAY INSERT a(1) FOR 0, 99
  ARRAY DELETE a(2) FOR 0
  ARRAY INSERT texts(0) FOR 0, "new"
  ARRAY DELETE texts(2) FOR 0
  ARRAY SORT a(3) FOR 0, DESCEND
  PRINT "for 0"; ERR;
  FOR i = 0 TO 4 : PRINT a(i); : NEXT
  PRINT " "; texts(0); texts(1); texts(2)
  ARRAY INSERT a(5) FOR 0, 1
  PRINT "past ubound"; ERR
  ERRCLEAR
  ERASE s
  ARRAY INSERT s(), 0, "x"
  PRINT "erased"; ERR
END FUNCTION
