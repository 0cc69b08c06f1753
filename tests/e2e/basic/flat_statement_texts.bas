' Memory stays flat when statements use texts made for them: each form runs
' 1,000 times, then 300,000 times, and the program's peak working set
' (PROCESS_MEMORY_COUNTERS from K32GetProcessMemoryInfo) may grow by less
' than 3 MB between the two, where keeping as little as 16 bytes a round
' would take 4.8 MB. Forms: a SELECT CASE selector and CASE labels made by
' operations, WRITE$ and PUT # of joined texts, KILL and OPEN of made file
' names (empty ones here, which raise error 64 at once and touch no file,
' so a round is quick; ERR is read back), READ$ into a variable holding a
' text. Every round adds what it read to a sum: 39 a round of the six
' forms, 301,000 rounds; the file written holds "abcdabab" over and over.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

GLOBAL total AS QUAD

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

' Runs form k n times.
SUB Exercise(BYVAL k AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, t AS STRING, u AS STRING, blank AS STRING
  t = "ab" : u = "cd"
  OPEN "flat_statement_texts.tmp" FOR BINARY AS #1
  FOR i = 1 TO n
    SELECT CASE k
      CASE 1
        SELECT CASE t & u
          CASE "ab" : total = total + 100
          CASE "abcd" : total = total + 1
        END SELECT
        SELECT CASE UCASE$(t)
          CASE LCASE$(u), t & "x" : total = total + 100
          CASE "A" & "B", UCASE$(u) : total = total + 2
        END SELECT
      CASE 2
        SELECT CASE t
          CASE LCASE$("X") & u : total = total + 100
          CASE u TO UCASE$(u) & "z" : total = total + 100
          CASE LEFT$(t & u, 2) : total = total + 3
        END SELECT
      CASE 3 : WRITE$ #1, t & u : PUT #1, , t & t : total = total + 4
      CASE 4 : KILL blank & "" : total = total + ERR \ 8 : ERRCLEAR
      CASE 5 : OPEN blank & "" FOR INPUT AS #2 : total = total + ERR \ 8 : ERRCLEAR
      CASE 6 : SEEK #1, 5 : READ$ #1, 4, t : total = total + LEN(t) + ASC(t, 2) \ 10
    END SELECT
  NEXT
  CLOSE #1
END SUB

SUB Check(BYVAL k AS LONG, BYVAL label AS STRING)
  LOCAL before AS QUAD, growth AS QUAD
  Exercise k, 1000
  before = PeakBytes()
  Exercise k, 300000
  growth = PeakBytes() - before
  IF before > 0 AND growth < 3000000 THEN
    PRINT label; ": flat"
  ELSE
    PRINT label; ": grew"; growth \ 1024; " KB"
  END IF
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL back AS STRING
  Check 1, "SELECT CASE on made texts"
  Check 2, "CASE labels made by operations"
  Check 3, "WRITE$ and PUT # of made texts"
  Check 4, "KILL of a made name"
  Check 5, "OPEN of a made name"
  Check 6, "READ$ into a variable holding a text"
  OPEN "flat_statement_texts.tmp" FOR BINARY AS #1
  READ$ #1, 10, back
  CLOSE #1
  KILL "flat_statement_texts.tmp"
  PRINT "file="; back; " total="; total
END FUNCTION
