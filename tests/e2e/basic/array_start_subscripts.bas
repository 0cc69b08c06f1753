' ARRAY statements given a start subscript, a(i), and a FOR count act on
' that run of elements only: REVERSE, SORT, SCAN, UNIQUE, COPY, INSERT,
' DELETE and SHIFT, on fixed, dynamic, text and negative-bound arrays, the
' start a constant or an expression. A run that leaves the array (a start
' outside LBOUND..UBOUND, a count below 0 or past UBOUND) raises error 9
' and changes nothing; SCAN gives a subscript of the array, never one
' before its start, and LBOUND - 1 when nothing in the run matches.
FUNCTION Joined(a() AS LONG) AS STRING
  LOCAL i AS LONG, s AS STRING
  FOR i = LBOUND(a) TO UBOUND(a)
    s = s & " " & STR$(a(i))
  NEXT
  FUNCTION = s
END FUNCTION

SUB Refill(a() AS LONG)
  LOCAL i AS LONG
  FOR i = LBOUND(a) TO UBOUND(a)
    a(i) = i * 10
  NEXT
END SUB

FUNCTION PBMAIN() AS LONG
  DIM a(1 TO 6) AS LONG, b(4) AS LONG, m(-3 TO 2) AS LONG
  DIM q() AS LONG, t(1 TO 5) AS STRING
  LOCAL n AS LONG, k AS LONG, e AS LONG, i AS LONG, w AS STRING
  ON ERROR RESUME NEXT

  Refill a()
  w = "reverse a(3)" : ARRAY REVERSE a(3) : GOSUB ShowA
  Refill a()
  w = "reverse a(2) for 3" : ARRAY REVERSE a(2) FOR 3 : GOSUB ShowA
  Refill a()
  k = 4
  w = "reverse a(k - 2) for k" : ARRAY REVERSE a(k - 2) FOR k : GOSUB ShowA
  Refill a()
  w = "reverse a(99)" : ARRAY REVERSE a(99) : GOSUB ShowA
  w = "reverse a(0)" : ARRAY REVERSE a(0) : GOSUB ShowA
  w = "reverse a(5) for 3" : ARRAY REVERSE a(5) FOR 3 : GOSUB ShowA
  w = "reverse a(6) for 1" : ARRAY REVERSE a(6) FOR 1 : GOSUB ShowA
  w = "reverse a(1) for -1" : ARRAY REVERSE a(1) FOR -1 : GOSUB ShowA

  FOR i = 1 TO 6 : a(i) = 70 - i * 10 : NEXT
  w = "sort a(3)" : ARRAY SORT a(3) : GOSUB ShowA
  w = "sort a(1) for 2" : ARRAY SORT a(1) FOR 2 : GOSUB ShowA
  w = "sort a(2) for 4 descend" : ARRAY SORT a(2) FOR 4, DESCEND : GOSUB ShowA
  w = "sort a(9)" : ARRAY SORT a(9) : GOSUB ShowA
  w = "sort a(7)" : ARRAY SORT a(7) : GOSUB ShowA

  a(1) = 10 : a(2) = 20 : a(3) = 30 : a(4) = 20 : a(5) = 10 : a(6) = 30
  w = "scan a(2) 10" : ARRAY SCAN a(2), 10, n : GOSUB ShowN
  w = "scan a(3) 20" : ARRAY SCAN a(3), 20, n : GOSUB ShowN
  w = "scan a(5) 20" : ARRAY SCAN a(5), 20, n : GOSUB ShowN
  w = "scan a(1) for 3, 30" : ARRAY SCAN a(1) FOR 3, 30, n : GOSUB ShowN
  w = "scan a(4) for 2, 30" : ARRAY SCAN a(4) FOR 2, 30, n : GOSUB ShowN
  n = 77
  w = "scan a(7) 10" : ARRAY SCAN a(7), 10, n : GOSUB ShowN
  w = "scan a(6) 30" : ARRAY SCAN a(6), 30, n : GOSUB ShowN

  a(1) = 1 : a(2) = 2 : a(3) = 1 : a(4) = 2 : a(5) = 3 : a(6) = 1
  w = "unique a(3)" : ARRAY UNIQUE a(3) : GOSUB ShowA
  REDIM q(1 TO 6)
  q(1) = 5 : q(2) = 5 : q(3) = 7 : q(4) = 5 : q(5) = 7 : q(6) = 8
  ARRAY UNIQUE q(2)
  PRINT "unique q(2):"; Joined(q()); " ubound="; STR$(UBOUND(q)); " err="; STR$(ERR)
  ARRAY UNIQUE q(5)
  PRINT "unique q(5):"; Joined(q()); " ubound="; STR$(UBOUND(q)); " err="; STR$(ERR)
  ERRCLEAR

  Refill a()
  w = "copy a(3), b(1)" : ARRAY COPY a(3), b(1) : GOSUB ShowB
  w = "copy a(2) for 2, b()" : ARRAY COPY a(2) FOR 2, b() : GOSUB ShowB
  w = "copy a(), b(3)" : ARRAY COPY a(), b(3) : GOSUB ShowB
  w = "copy a(7), b()" : ARRAY COPY a(7), b() : GOSUB ShowB
  w = "copy a(), b(5)" : ARRAY COPY a(), b(5) : GOSUB ShowB
  w = "copy a() for 7, b()" : ARRAY COPY a() FOR 7, b() : GOSUB ShowB
  w = "copy a(1), a(2)" : ARRAY COPY a(1), a(2) : GOSUB ShowA

  Refill a()
  w = "insert a(2) for 3, 99" : ARRAY INSERT a(2) FOR 3, 99 : GOSUB ShowA
  w = "delete a(1) for 4" : ARRAY DELETE a(1) FOR 4 : GOSUB ShowA
  w = "shift a(4), 1, 7" : ARRAY SHIFT a(4), 1, 7 : GOSUB ShowA
  w = "insert a(7), 1" : ARRAY INSERT a(7), 1 : GOSUB ShowA
  w = "delete a(3) for 5" : ARRAY DELETE a(3) FOR 5 : GOSUB ShowA

  t(1) = "e" : t(2) = "d" : t(3) = "c" : t(4) = "b" : t(5) = "a"
  w = "sort t(3)" : ARRAY SORT t(3) : GOSUB ShowT
  w = "reverse t(1) for 2" : ARRAY REVERSE t(1) FOR 2 : GOSUB ShowT
  ARRAY SCAN t(2), "d", n : PRINT "scan t(2) d: "; STR$(n)
  ARRAY SCAN t(2), "b", n : PRINT "scan t(2) b: "; STR$(n)
  w = "copy t(1), t(2)" : ARRAY COPY t(1), t(2) : GOSUB ShowT
  t(4) = "d"
  w = "unique t(2)" : ARRAY UNIQUE t(2) : GOSUB ShowT

  FOR i = -3 TO 2 : m(i) = i : NEXT
  ARRAY REVERSE m(-2) FOR 3
  w = ""
  FOR i = -3 TO 2 : w = w & " " & STR$(m(i)) : NEXT
  PRINT "reverse m(-2) for 3:"; w
  ARRAY SCAN m(-1), -2, n : PRINT "scan m(-1) -2: "; STR$(n)
  ARRAY SCAN m(-1), -3, n : PRINT "scan m(-1) -3: "; STR$(n)
  ARRAY SORT m(-4) : PRINT "sort m(-4): err="; STR$(ERR)
  ERRCLEAR

  ON ERROR GOTO Caught
  ARRAY SORT a(9)
  PRINT "not reached"
  EXIT FUNCTION
Caught:
  PRINT "handler: err="; STR$(ERR)
  EXIT FUNCTION

ShowA:
  e = ERR : ERRCLEAR
  PRINT w; ":"; Joined(a()); " err="; STR$(e)
  RETURN
ShowB:
  e = ERR : ERRCLEAR
  PRINT w; ":"; Joined(b()); " err="; STR$(e)
  RETURN
ShowN:
  e = ERR : ERRCLEAR
  PRINT w; ": "; STR$(n); " err="; STR$(e)
  RETURN
ShowT:
  e = ERR : ERRCLEAR
  PRINT w; ": "; t(1); ","; t(2); ","; t(3); ","; t(4); ","; t(5); " err="; STR$(e)
  RETURN
END FUNCTION
