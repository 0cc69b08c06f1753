' DIR$ gives up the folder it lists as soon as it has returned the last
' match, at DIR$ CLOSE, and before KILL, NAME or RMDIR, which then work on
' a folder just listed; a listing interrupted by KILL still returns every
' remaining name.
FUNCTION PBMAIN() AS LONG
  LOCAL f AS STRING, i AS LONG, n AS LONG, e AS LONG

  ' A folder with three files, listed to its end, then removed.
  MKDIR "box"
  FOR i = 1 TO 3
    f = "box\f" + LTRIM$(STR$(i)) + ".txt"
    OPEN f FOR OUTPUT AS #1
    CLOSE #1
  NEXT i
  n = 0
  f = DIR$("box\*.txt")
  WHILE LEN(f)
    n = n + 1
    f = DIR$
  WEND
  PRINT "listed"; n
  ' Only the files' own names: KILL each one found, listing as it goes.
  f = DIR$("box\*.txt")
  WHILE LEN(f)
    KILL "box\" + f
    PRINT "killed "; f
    f = DIR$
  WEND
  RMDIR "box"
  PRINT "rmdir err="; ERR; " folder left="; ISFOLDER("box")

  ' RMDIR right after the first of several matches: the listing is read to
  ' its end first, so the folder is free and the names still come.
  MKDIR "box2"
  MKDIR "box2\inner"
  OPEN "box2\inner\a.dat" FOR OUTPUT AS #1 : CLOSE #1
  OPEN "box2\inner\b.dat" FOR OUTPUT AS #1 : CLOSE #1
  f = DIR$("box2\inner\*.dat")
  PRINT "first "; f
  KILL "box2\inner\a.dat"
  KILL "box2\inner\b.dat"
  RMDIR "box2\inner"
  PRINT "inner removed: err="; ERR; " left="; ISFOLDER("box2\inner")
  f = DIR$
  PRINT "next "; f; " then ["; DIR$; "]"

  ' NAME of a folder whose listing was stopped with DIR$ CLOSE.
  MKDIR "box2\sub"
  OPEN "box2\sub\x.txt" FOR OUTPUT AS #1 : CLOSE #1
  OPEN "box2\sub\y.txt" FOR OUTPUT AS #1 : CLOSE #1
  f = DIR$("box2\sub\*.txt")
  DIR$ CLOSE
  PRINT "after close ["; DIR$; "]"
  NAME "box2\sub" AS "box2\renamed"
  PRINT "renamed: err="; ERR; " "; ISFOLDER("box2\renamed")
  KILL "box2\renamed\x.txt"
  KILL "box2\renamed\y.txt"
  RMDIR "box2\renamed"
  RMDIR "box2"
  PRINT "all gone: err="; ERR; " "; ISFOLDER("box2")

  ' A pattern that matches nothing gives the empty text.
  PRINT "no match ["; DIR$("nothing-here-*.none"); "]"
END FUNCTION
