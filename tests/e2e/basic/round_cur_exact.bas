' ROUND of a CUR amount rounds the exact decimal the amount holds, half
' away from zero as CUR arithmetic rounds, folded (a constant amount) and
' at run time (a CUR variable) alike: 2.335 to two places is 2.34 and
' 1.005 is 1.01 (through a double they would be 2.33 and 1), as FORMAT$
' lays them out. Negative amounts round away from zero too, a negative
' count of places rounds to tens and hundreds, ROUND(c) gives the whole
' number, and a result past the CUR range raises error 6.
FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, n AS LONG, places AS LONG
  c = 2.335
  PRINT "2.335 places 2: const="; ROUND(CCUR(2.335), 2); " var="; ROUND(c, 2); " format="; FORMAT$(c, "0.00")
  c = 1.005
  PRINT "1.005 places 2: const="; ROUND(CCUR(1.005), 2); " var="; ROUND(c, 2); " format="; FORMAT$(c, "0.00")
  c = -2.335
  PRINT "-2.335 places 2: const="; ROUND(CCUR(-2.335), 2); " var="; ROUND(c, 2)
  c = -1.005
  PRINT "-1.005 places 2: const="; ROUND(CCUR(-1.005), 2); " var="; ROUND(c, 2)
  c = 0.0049
  PRINT "0.0049 places 2: const="; ROUND(CCUR(0.0049), 2); " var="; ROUND(c, 2)
  c = 0.005
  PRINT "0.005 places 2: const="; ROUND(CCUR(0.005), 2); " var="; ROUND(c, 2)
  c = 2.5
  PRINT "2.5 whole: const="; ROUND(CCUR(2.5)); " var="; ROUND(c)
  c = -2.5
  PRINT "-2.5 whole: const="; ROUND(CCUR(-2.5)); " var="; ROUND(c)
  c = 3.4999
  PRINT "3.4999 whole: const="; ROUND(CCUR(3.4999)); " var="; ROUND(c)
  c = 1234.5678
  places = 3
  PRINT "1234.5678 places 3: const="; ROUND(CCUR(1234.5678), 3); " var="; ROUND(c, places)
  places = 9
  PRINT "1234.5678 places 9: const="; ROUND(CCUR(1234.5678), 9); " var="; ROUND(c, places)
  places = -2
  PRINT "1234.5678 places -2: const="; ROUND(CCUR(1234.5678), -2); " var="; ROUND(c, places)
  c = -1250
  places = -2
  PRINT "-1250 places -2: const="; ROUND(CCUR(-1250), -2); " var="; ROUND(c, places)
  c = 922337203685477.5807
  PRINT "largest places 2: const="; ROUND(CCUR(922337203685477.5807), 2); " var="; ROUND(c, 2)
  PRINT "largest whole: const="; ROUND(CCUR(922337203685477.5807)); " var="; ROUND(c)
  places = -16
  PRINT "largest places -16: var="; ROUND(c, places)
  ON ERROR GOTO Failed
  places = -15
  PRINT "largest places -15: var="; ROUND(c, places)
  EXIT FUNCTION
Failed:
  PRINT "error"; ERR
  RESUME NEXT
END FUNCTION
