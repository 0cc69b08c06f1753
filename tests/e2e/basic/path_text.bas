' PATHNAME$(path, part): 1 the directory, 2 the name, 3 the extension, 4
' the name with its extension, any other part the full path; PATHSCAN$
' finds a file.
FUNCTION PBMAIN() AS LONG
  LOCAL p AS STRING, i AS LONG, full AS STRING
  p = "C:\dir\file.txt"
  FOR i = 1 TO 4
    PRINT STR$(i) + " [" + PATHNAME$(p, i) + "]"
  NEXT
  p = "a/b.c/readme"
  PRINT "no extension [" + PATHNAME$(p, 1) + "] [" + PATHNAME$(p, 2) + "] [" + PATHNAME$(p, 3) + "]"
  p = "archive.tar.gz"
  PRINT "last dot [" + PATHNAME$(p, 2) + "] [" + PATHNAME$(p, 3) + "]"
  p = ""
  PRINT "empty [" + PATHNAME$(p, 0) + "] [" + PATHNAME$(p, 4) + "]"
  ' The full path of a relative name: a drive, then the current directory,
  ' then the name.
  p = "x.txt"
  full = PATHNAME$(p, 0)
  PRINT "full [" + MID$(full, 2, 2) + "] [" + RIGHT$(full, 6) + "]"
  ' The program itself is found; a file that does not exist is not.
  full = PATHSCAN$("path_text.exe")
  PRINT "scan [" + MID$(full, 2, 2) + "] [" + RIGHT$(full, 14) + "]"
  PRINT "scan missing [" + PATHSCAN$("no_such_file.xyz") + "]"
END FUNCTION
