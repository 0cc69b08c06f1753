' The file system by name: directories, deleting, renaming and copying
' files, attributes, DIR$ with its follow-up calls, CURDIR$, FILENAME$,
' disk space, and the errors of names that name nothing.
FUNCTION PBMAIN() AS LONG
  LOCAL f AS STRING
  LOCAL found AS LONG
  LOCAL total AS LONG
  LOCAL e AS LONG
  LOCAL here AS STRING

  here = CURDIR$
  MKDIR "box"
  PRINT "folder"; ISFOLDER("box"); ISFILE("box"); GETATTR("box") AND 16
  CHDIR "box"
  PRINT "in "; FILENAME$(CURDIR$)
  OPEN "one.txt" FOR OUTPUT AS #1
  PRINT #1, "12345"
  CLOSE #1
  FILECOPY "one.txt", "two.txt"
  NAME "two.txt" AS "three.txt"
  PRINT "files"; ISFILE("one.txt"); ISFILE("two.txt"); ISFILE("three.txt"); ISFOLDER("one.txt")
  OPEN "three.txt" FOR INPUT AS #2
  PRINT "copy length"; LOF(2)
  CLOSE #2

  ' DIR$ gives the first match, DIR$ alone each next one, then "".
  found = 0
  total = 0
  f = DIR$("*.txt")
  WHILE LEN(f) > 0
    found = found + 1
    IF f = "one.txt" OR f = "three.txt" THEN total = total + 1
    f = DIR$
  WEND
  PRINT "dir found"; found; total
  PRINT "no match ["; DIR$("*.none"); "]"

  ' Attributes: read-only (1) set and cleared.
  SETATTR "one.txt", 1
  PRINT "read-only"; GETATTR("one.txt") AND 1; FILEATTR("one.txt") AND 1
  TRY
    KILL "one.txt"
  CATCH e
    PRINT "kill read-only:"; e
  END TRY
  SETATTR "one.txt", 0
  PRINT "writable"; GETATTR("one.txt") AND 1

  ' Errors of names.
  TRY
    KILL "missing.txt"
  CATCH e
    PRINT "kill missing:"; e
  END TRY
  TRY
    MKDIR "..\box"
  CATCH e
    PRINT "mkdir existing:"; e
  END TRY
  TRY
    NAME "three.txt" AS "one.txt"
  CATCH e
    PRINT "rename onto a file:"; e
  END TRY
  TRY
    CHDIR "no such dir"
  CATCH e
    PRINT "chdir missing:"; e
  END TRY
  PRINT "getattr missing"; GETATTR("gone.txt")

  ' FILENAME$ and its options.
  f = "C:\some\dir\report.final.txt"
  PRINT FILENAME$(f); "|"; FILENAME$(f, 1); "|"; FILENAME$(f, 2); "|"; FILENAME$(f, 3); "|"; FILENAME$(f, 4)
  PRINT "disk"; DISKFREE("") > 0; DISKSIZE("") >= DISKFREE("")
  CHDRIVE LEFT$(CURDIR$, 1)

  ' A folder with files in it cannot go; emptied, it can.
  CHDIR ".."
  TRY
    RMDIR "box"
  CATCH e
    PRINT "rmdir not empty:"; e
  END TRY
  KILL "box\one.txt"
  PRINT "kill as function"; KILL("box\three.txt")
  RMDIR "box"
  PRINT "gone"; ISFOLDER("box"); CURDIR$ = here
END FUNCTION
