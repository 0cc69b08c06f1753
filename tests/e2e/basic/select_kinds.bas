' SELECT CASE compares a DOUBLE or CUR selector with its labels as numbers
' of that kind (0.2 is not in CASE 0.5 TO 1.5, a CUR 0.75 not in CASE 0 TO
' 0.5); ARRAY SORT a(i) sorts from element i on; a unary + is taken
' wherever a unary - is, in DATA items too.
FUNCTION Band(BYVAL d AS DOUBLE) AS STRING
  SELECT CASE d
    CASE 0.5 TO 1.5 : FUNCTION = "0.5 TO 1.5"
    CASE < 0.25 : FUNCTION = "< 0.25"
    CASE 0.25, 0.3 : FUNCTION = "0.25 or 0.3"
    CASE IS >= 1.75 : FUNCTION = ">= 1.75"
    CASE ELSE : FUNCTION = "else"
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  PRINT "Band(0.2)="; Band(0.2)
  PRINT "Band(0.3)="; Band(0.3)
  PRINT "Band(1.5)="; Band(1.5)
  PRINT "Band(1.6)="; Band(1.6)
  PRINT "Band(1.75)="; Band(1.75)
  LOCAL c AS CUR, s AS SINGLE
  c = 0.75
  SELECT CASE c
    CASE 0 TO 0.5 : PRINT "CUR 0.75: in 0 TO 0.5"
    CASE 0.7501 TO 1 : PRINT "CUR 0.75: in 0.7501 TO 1"
    CASE 0.75 : PRINT "CUR 0.75: is 0.75"
  END SELECT
  s = 2.5
  SELECT CASE s
    CASE 2 : PRINT "SINGLE 2.5: is 2"
    CASE 2.5 : PRINT "SINGLE 2.5: is 2.5"
  END SELECT

  DIM a(6) AS LONG, i AS LONG
  DIM t(1 TO 4) AS STRING
  FOR i = 0 TO 6 : a(i) = 10 - i : NEXT
  ARRAY SORT a(4)
  PRINT "ARRAY SORT a(4):";
  FOR i = 0 TO 6 : PRINT " "; a(i); : NEXT : PRINT
  ARRAY SORT a(1), DESCEND
  PRINT "ARRAY SORT a(1), DESCEND:";
  FOR i = 0 TO 6 : PRINT " "; a(i); : NEXT : PRINT
  t(1) = "d" : t(2) = "c" : t(3) = "b" : t(4) = "a"
  ARRAY SORT t(3)
  PRINT "ARRAY SORT t(3) of t(1 TO 4): "; t(1); t(2); t(3); t(4)
  TRY
    ARRAY SORT a(7)
    PRINT "ARRAY SORT a(7): sorted"
  CATCH
    PRINT "ARRAY SORT a(7): ERR="; ERR
  END TRY

  LOCAL n AS LONG, d AS DOUBLE
  n = +7
  d = +2.5 * -(+2)
  PRINT "n = +7: "; n; ", +n - 1 = "; +n - 1; ", +2.5 * -(+2) * 2 = "; d * 2
  DATA +7, -3, +40
  READ n
  PRINT "READ of DATA +7: "; n
  READ n
  READ n
  PRINT "READ of DATA +40: "; n
END FUNCTION
