' FREEFILE gives the lowest file number that no open file of the routine
' holds; INPUT$(n, #f) reads the next n characters of file f (line ends
' are characters too) and INPUT$(n) the next n of standard input; the
' SHELL statement runs its command as SHELL() does. File numbers belong
' to the routine: a SUB's FREEFILE does not count its caller's files.
SUB FreeInSub
  PRINT "free in a SUB:"; FREEFILE
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, f AS LONG
  PRINT "free at start:"; FREEFILE
  OPEN "files_shell_a.txt" FOR OUTPUT AS #1
  PRINT "free with #1 open:"; FREEFILE
  OPEN "files_shell_b.txt" FOR OUTPUT AS #3
  PRINT "free with #1 #3 open:"; FREEFILE()
  FreeInSub
  OPEN "files_shell_c.txt" FOR OUTPUT AS #2
  PRINT "free with #1 #2 #3 open:"; FREEFILE
  PRINT #1, "hello"
  PRINT #1, "world"
  CLOSE #1
  PRINT "free after CLOSE #1:"; FREEFILE
  CLOSE
  PRINT "free after CLOSE:"; FREEFILE
  OPEN "files_shell_a.txt" FOR INPUT AS #2
  s = INPUT$(3, #2)
  PRINT "INPUT$(3, #2)=["; s; "]"
  s = INPUT$(4, 2)
  PRINT "INPUT$(4, 2)=["; LEFT$(s, 2); "] CR="; ASC(s, 3); " LF="; ASC(s, 4)
  LINE INPUT #2, s
  PRINT "next line=["; s; "]"
  CLOSE #2
  SHELL "echo shell ran>files_shell_d.txt"
  OPEN "files_shell_d.txt" FOR INPUT AS #1
  LINE INPUT #1, s
  CLOSE #1
  PRINT "SHELL wrote=["; s; "]"
  f = SHELL("exit 3")
  PRINT "SHELL() exit code="; f
  s = INPUT$(5)
  PRINT "INPUT$(5)=["; s; "]"
  PRINT "INPUT$(2)=["; INPUT$(2); "]"
  KILL "files_shell_a.txt" : KILL "files_shell_b.txt" : KILL "files_shell_c.txt" : KILL "files_shell_d.txt"
END FUNCTION
