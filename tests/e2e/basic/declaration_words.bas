' Every word of a declaration line is read: a TYPE line of several fields
' declares each of them as LOCAL declares its names (`a AS LONG, b AS
' DOUBLE`; `x, y AS SINGLE` share the type after them), parameter words
' stand in any order (BYVAL OPTIONAL), a parameter may be named OUT,
' RESUME reads its label as a whole word (`RESUME NextStep` is no RESUME
' NEXT), SELECT CASE AS CONST converts its selector as AS LONG does, a REM
' after a colon is a comment to the line's end, and a variable may be
' named SUB.
TYPE Reading
  id AS LONG, value AS DOUBLE
  x, y AS SINGLE
  tag AS STRING * 4
END TYPE

SUB Show(BYVAL OPTIONAL n AS LONG, OPTIONAL BYVAL m AS LONG)
  PRINT "show n="; n; " m="; m
END SUB

SUB Twice(BYVAL out AS LONG, BYREF result AS LONG)
  result = out * 2
END SUB

FUNCTION Import(BYVAL bad AS LONG) AS STRING
  LOCAL log AS STRING
  ON ERROR GOTO Failed
  log = "start"
  IF bad THEN ERROR 5
  log = log + " read"
NextStep:
  log = log + " next"
  FUNCTION = log
  EXIT FUNCTION
Failed:
  log = log + " failed"
  RESUME NextStep
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL r AS Reading, d AS DOUBLE, k AS LONG, total AS LONG
  LOCAL sub AS LONG
  PRINT "sizeof="; SIZEOF(r)
  r.id = 7 : r.value = 2.5 : r.x = 1.5 : r.y = -0.25 : r.tag = "ab"
  PRINT "fields="; r.id; " "; r.value; " "; r.x; " "; r.y; " ["; r.tag; "]"

  Show 3
  Show 3, 4
  Twice 21, k
  PRINT "out="; k

  PRINT "resume label: "; Import(1)
  PRINT "resume none: "; Import(0)

  d = 2.7
  SELECT CASE AS CONST d
    CASE 2
      PRINT "as const: 2"
    CASE ELSE
      PRINT "as const: other"
  END SELECT
  SELECT CASE d
    CASE 2
      PRINT "as is: 2"
    CASE ELSE
      PRINT "as is: other"
  END SELECT

  total = 1 : REM total = 100 : PRINT "never"
  total = total + 1: rem it's two now
  PRINT "rem: total="; total
  GOTO Done
  PRINT "skipped"
Done: REM the label keeps its colon
  sub = 5
  PRINT "sub="; sub
END FUNCTION
