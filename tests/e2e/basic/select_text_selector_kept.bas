' SELECT CASE takes a text selector once, at the SELECT line, into a text
' of its own: a statement before the first CASE, or a CASE label calling a
' routine, may store into the variable (freeing its text) and the tests
' still compare the value it had at the SELECT line, as a number selector
' is compared. The SELECT frees its text on every way out: the end of a
' CASE, EXIT SELECT, a GOTO out of it, EXIT FUNCTION, an error that a
' handler of the routine or of its caller takes. Each way runs 1,000 times,
' then 300,000 times, and the program's peak working set
' (K32GetProcessMemoryInfo) may grow by less than 3 MB between the two.
DECLARE FUNCTION K32GetProcessMemoryInfo LIB "kernel32.dll" ALIAS "K32GetProcessMemoryInfo" _
  (BYVAL process AS QUAD, BYVAL counters AS QUAD, BYVAL size AS DWORD) AS LONG
DECLARE FUNCTION GetCurrentProcess LIB "kernel32.dll" ALIAS "GetCurrentProcess" () AS QUAD

GLOBAL total AS QUAD
GLOBAL shared AS STRING

FUNCTION PeakBytes() AS QUAD
  DIM counters(9) AS QUAD
  counters(0) = 72  ' its size; PeakWorkingSetSize is the second quad
  K32GetProcessMemoryInfo(GetCurrentProcess(), VARPTR(counters(0)), 72)
  FUNCTION = counters(1)
END FUNCTION

FUNCTION Replace(s AS STRING) AS STRING
  s = "replaced by a text long enough to be put somewhere else in the heap"
  FUNCTION = "zz"
END FUNCTION

FUNCTION Pick(BYVAL i AS LONG) AS LONG
  SELECT CASE shared
    CASE "k0" : FUNCTION = 1 : EXIT FUNCTION
    CASE "k1" : ERROR 5
  END SELECT
  FUNCTION = 3
END FUNCTION

' Runs way k n times.
SUB Exercise(BYVAL k AS LONG, BYVAL n AS LONG)
  LOCAL i AS LONG, s AS STRING
  ON ERROR GOTO Failed
  FOR i = 1 TO n
    s = "k" + STR$(i MOD 3) + SPACE$(20)
    s = RTRIM$(s)
    shared = s
    SELECT CASE k
      CASE 1
        SELECT CASE s
          CASE "k0" : total = total + 1
          CASE ELSE : total = total + 2
        END SELECT
      CASE 2
        SELECT CASE s
          CASE "k1" : total = total + 1 : EXIT SELECT
          CASE ELSE : total = total + 2
        END SELECT
      CASE 3
        SELECT CASE s
          CASE "k2" : GOTO Next3
        END SELECT
        total = total + 1
Next3:
      CASE 4
        total = total + Pick(i)
      CASE 5
        SELECT CASE s
          CASE "k2" : ERROR 7
          CASE ELSE : total = total + 1
        END SELECT
    END SELECT
  NEXT
  EXIT SUB
Failed:
  total = total + ERR
  RESUME NEXT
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
  LOCAL s AS STRING, k AS LONG
  LOCAL t AS STRING
  s = "b" + "" : k = 2
  SELECT CASE s
    s = s + "x"
    CASE "bx" : PRINT "text grown in place: changed (wrong)"
    CASE "b" : PRINT "text grown in place: kept, s is now "; s
    CASE ELSE : PRINT "text grown in place: unknown (wrong)"
  END SELECT
  s = "b" + ""
  SELECT CASE s
    s = ""
    t = "c" + ""
    CASE "c" : PRINT "text freed and its memory reused: changed (wrong)"
    CASE "b" : PRINT "text freed and its memory reused: kept, t is "; t
    CASE ELSE : PRINT "text freed and its memory reused: unknown (wrong)"
  END SELECT
  SELECT CASE k
    k = 1
    CASE 1 : PRINT "number selector: changed (wrong)"
    CASE 2 : PRINT "number selector: kept, k is now"; k
  END SELECT
  s = "abc"
  SELECT CASE s
    CASE Replace(s) : PRINT "label call: matched the new label (wrong)"
    CASE "abc" : PRINT "label call: kept abc, s is now "; LEFT$(s, 8)
  END SELECT
  shared = "first"
  SELECT CASE shared
    shared = ""
    CASE "first" : PRINT "global selector emptied before the tests: kept"
    CASE ELSE : PRINT "global selector emptied before the tests: lost (wrong)"
  END SELECT
  Check 1, "end of a CASE"
  Check 2, "EXIT SELECT"
  Check 3, "GOTO out of the SELECT"
  Check 4, "EXIT FUNCTION and an error out of a routine's SELECT"
  Check 5, "an error in a CASE, taken by the routine's handler"
  PRINT "total="; total
END FUNCTION
