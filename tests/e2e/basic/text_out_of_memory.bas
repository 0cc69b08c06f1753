' A text the heap cannot supply raises error 7 ("Out of memory"), which
' TRY and ON ERROR GOTO catch, in every routine that makes a text: joins,
' appends, SPACE$, STRING$, REPEAT$, MID$, case conversion, LINE INPUT #
' and GET #. An append that fails leaves its variable as it was; without a
' handler ERR is 7 and the result is empty. The program runs in a small
' address space (text_out_of_memory.vmlimit) and reserves all of it but
' 8 MiB, so a text of 16 MiB can no longer be made.
DECLARE FUNCTION VirtualAlloc LIB "kernel32.dll" ALIAS "VirtualAlloc" (BYVAL a AS QUAD, BYVAL n AS QUAD, _
  BYVAL kind AS DWORD, BYVAL protect AS DWORD) AS QUAD
DECLARE FUNCTION VirtualFree LIB "kernel32.dll" ALIAS "VirtualFree" (BYVAL a AS QUAD, BYVAL n AS QUAD, _
  BYVAL kind AS DWORD) AS LONG
%MEM_RESERVE = &H2000
%MEM_RELEASE = &H8000
%PAGE_NOACCESS = 1

' Reserves the address space that is left, but for 8 MiB.
SUB LeaveLittleRoom
  LOCAL room AS QUAD, size AS QUAD
  room = VirtualAlloc(0, 8388608, %MEM_RESERVE, %PAGE_NOACCESS)
  size = 1073741824
  DO WHILE size >= 65536
    IF VirtualAlloc(0, size, %MEM_RESERVE, %PAGE_NOACCESS) = 0 THEN size = size \ 2
  LOOP
  VirtualFree room, 0, %MEM_RELEASE
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, e AS LONG, n AS LONG, huge AS QUAD

  s = SPACE$(16777216)
  OPEN "long_line.txt" FOR OUTPUT AS #1
  PRINT #1, s
  CLOSE #1
  LeaveLittleRoom
  huge = 4398046511104   ' 2^42

  TRY
    t = SPACE$(huge)
    PRINT "not reached"
  CATCH e
    PRINT "space$ caught="; e; " err="; ERR; " "; ERROR$(e)
  END TRY
  TRY
    t = STRING$(2^50, "a")
    PRINT "not reached"
  CATCH e
    PRINT "string$ caught="; e
  END TRY
  n = 10000
  TRY
    t = REPEAT$(n, REPEAT$(200, "0123456789"))
    PRINT "not reached"
  CATCH e
    PRINT "repeat$ caught="; e
  END TRY
  TRY
    t = s & s
    PRINT "not reached"
  CATCH e
    PRINT "join caught="; e
  END TRY
  TRY
    s = s & s
    PRINT "not reached"
  CATCH e
    PRINT "append caught="; e; " kept="; LEN(s)
  END TRY
  TRY
    t = MID$(s, 2)
    PRINT "not reached"
  CATCH e
    PRINT "mid$ caught="; e
  END TRY
  TRY
    t = UCASE$(s)
    PRINT "not reached"
  CATCH e
    PRINT "ucase$ caught="; e
  END TRY
  OPEN "long_line.txt" FOR INPUT AS #1
  TRY
    LINE INPUT #1, t
    PRINT "not reached"
  CATCH e
    PRINT "line input caught="; e
  END TRY
  CLOSE #1
  OPEN "long_line.txt" FOR BINARY AS #1
  TRY
    GET #1, , s
    PRINT "not reached"
  CATCH e
    PRINT "get caught="; e; " kept="; LEN(s)
  END TRY
  CLOSE #1

  ON ERROR GOTO NoRoom
  t = "before"
  t = s & "!"
  PRINT "not reached"
AfterHandler:
  ON ERROR GOTO 0

  ' Without a handler: ERR is 7 and the text is empty.
  ERRCLEAR
  t = "before"
  t = SPACE$(huge)
  PRINT "unhandled err="; ERR; " len="; LEN(t)
  ERRCLEAR

  ' Small texts are still made, and the big one is intact.
  t = "still"
  t = t & " working"
  PRINT t; " "; LEN(s); " "; MID$(s, 5, 1) = " "
  KILL "long_line.txt"
  EXIT FUNCTION

NoRoom:
  PRINT "on error err="; ERR; " text kept="; t
  RESUME AfterHandler
END FUNCTION
