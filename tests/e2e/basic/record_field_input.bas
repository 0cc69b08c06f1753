' INPUT # and LINE INPUT # from a file, and INPUT and LINE INPUT from the
' console, into record fields: each field takes the value read in its own
' kind and width (a BYTE keeps the low 8 bits of 300, a SINGLE its
' float, a CUR its amount), the fields beside it keep theirs, and a
' STRING * 4 field keeps 4 characters of its line.
TYPE Entry
  b AS BYTE
  n AS LONG
  f AS SINGLE
  c AS CUR
  s AS STRING
  t AS STRING * 4
  last AS WORD
END TYPE

FUNCTION PBMAIN() AS LONG
  LOCAL e AS Entry
  e.c = 9.5 : e.last = 77
  OPEN "record_field_input.txt" FOR OUTPUT AS #1
  PRINT #1, "300,-42,1.25,words"
  PRINT #1, "a whole line, with a comma"
  PRINT #1, "abcdefg"
  CLOSE #1

  OPEN "record_field_input.txt" FOR INPUT AS #1
  INPUT #1, e.b, e.n, e.f, e.s
  PRINT "file: b="; e.b; " n="; e.n; " f="; e.f; " s="; e.s; " c="; e.c; " last="; e.last
  LINE INPUT #1, e.s
  LINE INPUT #1, e.t
  PRINT "file: s=["; e.s; "] t=["; e.t; "] last="; e.last
  CLOSE #1

  INPUT e.n
  INPUT e.c
  INPUT e.f
  INPUT e.b
  LINE INPUT e.s
  LINE INPUT e.t
  PRINT "console: n="; e.n; " c="; e.c; " f="; e.f; " b="; e.b
  PRINT "console: s=["; e.s; "] t=["; e.t; "] last="; e.last
END FUNCTION
