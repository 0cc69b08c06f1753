' DIM with a negative lower bound: a(-3 TO 4) has the eight elements -3 to
' 4, in one and in several dimensions, for numbers, floats and texts,
' local and GLOBAL; LBOUND and UBOUND give the bounds as declared, a
' subscript below LBOUND raises error 9, and the ARRAY statements, VARPTR
' and FOR loops over LBOUND TO UBOUND take the subscripts as written.
' Bounds written as constant expressions (-%HALF TO %HALF * 2) are as
' constant as numbers; one known only at run time raises error 9.
%HALF = 2
GLOBAL g(-2 TO 2) AS LONG

SUB FillGlobal
  LOCAL i AS LONG
  FOR i = LBOUND(g) TO UBOUND(g)
    g(i) = i * i
  NEXT
END SUB

FUNCTION PBMAIN() AS LONG
  DIM a(-3 TO 4) AS LONG, m(-1 TO 1, 2) AS LONG, d(-5 TO -2) AS DOUBLE, s(-2 TO 0) AS STRING
  LOCAL i AS LONG, j AS LONG, k AS LONG, t AS STRING
  PRINT "LBOUND(a)="; LBOUND(a); " UBOUND(a)="; UBOUND(a)
  FOR i = -3 TO 4
    a(i) = i * 10
  NEXT
  FOR i = LBOUND(a) TO UBOUND(a)
    t = t & STR$(a(i)) & " "
  NEXT
  PRINT "a: "; t
  k = -4
  TRY
    a(k) = 1
  CATCH
    PRINT "a(-4): error"; ERR
  END TRY
  PRINT "m: LBOUND 1="; LBOUND(m, 1); " UBOUND 1="; UBOUND(m, 1); " LBOUND 2="; LBOUND(m, 2); " UBOUND 2="; UBOUND(m, 2)
  FOR i = -1 TO 1
    FOR j = 0 TO 2
      m(i, j) = i * 10 + j
    NEXT
  NEXT
  PRINT "m(-1, 0)="; m(-1, 0); " m(0, 1)="; m(0, 1); " m(1, 2)="; m(1, 2)
  d(-5) = 1.5 : d(-2) = 2.5
  PRINT "d: LBOUND="; LBOUND(d); " UBOUND="; UBOUND(d); " d(-5) + d(-2)="; d(-5) + d(-2)
  s(-2) = "x" : s(0) = "z"
  PRINT "s(-2) s(-1) s(0)=["; s(-2); "]["; s(-1); "]["; s(0); "]"
  ARRAY SORT a(), DESCEND
  PRINT "sorted: a(-3)="; a(-3); " a(4)="; a(4)
  ARRAY SCAN a() 20, k
  PRINT "ARRAY SCAN 20 at"; k
  ARRAY DELETE a(-3)
  PRINT "after ARRAY DELETE a(-3): a(-3)="; a(-3); " a(3)="; a(3)
  ARRAY INSERT a(-3), 99
  PRINT "after ARRAY INSERT a(-3), 99: a(-3)="; a(-3); " a(-2)="; a(-2)
  PRINT "VARPTR(a(0)) - VARPTR(a(-1))="; VARPTR(a(0)) - VARPTR(a(-1))
  FillGlobal
  PRINT "g(-2) .. g(2):"; g(-2); " "; g(-1); " "; g(0); " "; g(1); " "; g(2)
  DIM c(-%HALF TO %HALF * 2) AS LONG, u(-%HALF - 1 TO 0, %HALF) AS LONG
  c(-2) = 5 : c(4) = 6 : u(-3, 2) = 7
  PRINT "c: LBOUND="; LBOUND(c); " UBOUND="; UBOUND(c); " c(-2)="; c(-2); " c(4)="; c(4)
  PRINT "u: LBOUND 1="; LBOUND(u, 1); " UBOUND 2="; UBOUND(u, 2); " u(-3, 2)="; u(-3, 2)
  ' A lower bound below 0 known only at run time makes no array: error 9.
  k = -2
  DIM r(k TO 4) AS LONG
  PRINT "r(k TO 4) with k = -2: error"; ERR; " UBOUND="; UBOUND(r)
END FUNCTION
