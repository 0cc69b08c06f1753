' The words of a statement are tokens: any run of blanks and tabs between
' them reads as one blank, in every statement of more than one word, its
' sub-keywords and the routine's END. Each line below writes its words with
' two blanks or a tab; the program runs as if one blank stood there.
SUB Report(BYVAL code AS LONG)
  IF code = 0 THEN EXIT	SUB
  PRINT "report"; code
END  SUB

FUNCTION Half(BYVAL n AS LONG) AS LONG
  IF n < 0 THEN EXIT  FUNCTION
  FUNCTION = n \ 2
END	FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, n AS LONG, s AS STRING, t AS STRING
  REDIM a(2)
  DIM a() AS LONG
  ON  ERROR GOTO Handler
  ERROR	5
  PRINT "after the error"
  ON	ERROR  GOTO  0
  SELECT  CASE Half(7)
    CASE 1 : PRINT "one"
    CASE	ELSE : PRINT "else"; Half(7)
  END	SELECT
  FOR i = 1 TO 5
    IF i = 2 THEN ITERATE  FOR
    IF i = 4 THEN EXIT	FOR
    PRINT "i"; i
  NEXT
  n = 0
  DO
    n = n + 1
    IF n > 2 THEN EXIT  DO
  LOOP
  PRINT "n"; n
  IF n = 3 THEN
    PRINT "three"
  ELSEIF n = 4 THEN
    PRINT "four"
  END  IF
  a(0) = 3 : a(1) = 1 : a(2) = 2
  ARRAY	SORT a()
  PRINT "sorted"; a(0); a(1); a(2)
  REDIM  PRESERVE a(3)
  a(3) = 9
  REDIM	PRESERVE a(4)
  PRINT "kept"; a(0); a(3); UBOUND(a)
  LINE  INPUT s
  LINE	INPUT t
  PRINT "read "; s; "/"; t
  PRINT  USING "##.##"; 3.14159
  OPEN "words.txt" FOR OUTPUT AS	#1
  PRINT	#1, "first"
  PRINT  #1, "second"
  CLOSE	#1
  OPEN "words.txt" FOR INPUT AS #2
  LINE  INPUT #2, s
  CLOSE  #2
  PRINT "file "; s
  KILL "words.txt"
  s = "abcdef"
  MID$(s, 2, 2)	= "XY"
  PRINT s
  BIT  SET n, 4
  PRINT "bit"; n
  Report 0
  Report	2
  EXIT  FUNCTION
Handler:
  PRINT "handled"; ERR
  RESUME  NEXT
END  FUNCTION
