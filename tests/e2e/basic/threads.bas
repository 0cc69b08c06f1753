' Threads: CREATE, STATUS, SUSPEND, RESUME, SET PRIORITY, ID and CLOSE; a
' suspended worker makes no progress until it is resumed. PROCESS GET and
' SET PRIORITY; BEEP returns.
GLOBAL counter AS QUAD
GLOBAL running AS LONG

FUNCTION Worker(BYVAL limit AS LONG) AS LONG
  WHILE running
    counter = counter + 1
    SLEEP 1
  WEND
  FUNCTION = limit * 2
END FUNCTION

FUNCTION Quick(BYVAL n AS LONG) AS LONG
  FUNCTION = n + 1
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL h AS QUAD
  LOCAL q AS QUAD
  LOCAL st AS LONG
  LOCAL r AS LONG
  LOCAL c1 AS QUAD
  LOCAL c2 AS QUAD
  LOCAL c3 AS QUAD

  THREAD CREATE Quick(41) TO q
  THREAD CLOSE q TO r
  PRINT "quick result"; r

  running = 1
  THREAD CREATE Worker(21) TO h
  SLEEP 50
  THREAD STATUS h TO st
  PRINT "running, ended ="; st
  THREAD SET PRIORITY h, 1
  THREAD SUSPEND h
  SLEEP 30
  c1 = counter
  SLEEP 100
  c2 = counter
  PRINT "suspended, still"; c1 = c2
  THREAD RESUME h
  SLEEP 100
  c3 = counter
  PRINT "resumed, moving"; c3 > c2
  THREAD ID
  running = 0
  THREAD CLOSE h TO r
  PRINT "worker result"; r
  ' The process's priority class: below normal (16384), then normal (32).
  PROCESS SET PRIORITY 16384
  PROCESS GET PRIORITY TO st
  PRINT "process priority"; st
  PROCESS SET PRIORITY 32
  PROCESS GET PRIORITY TO st
  PRINT "process priority"; st
  BEEP
  PRINT "done"
END FUNCTION
