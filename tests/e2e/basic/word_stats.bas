' A word counter in the classic style: every variable carries its type
' suffix ($, %, &, &&, !, #, @), declared by suffixed LOCAL lines (several
' names on a line, some with initializers) and used by the suffixed name in
' a FOR loop, string builtins, INCR and SWAP.
FUNCTION PBMAIN() AS LONG
  LOCAL text$, word$, longest$
  LOCAL i&, n%, words&, letters&&
  LOCAL avg!, share#, total@
  LOCAL sep$ = ", ", shown% = 3
  text$ = "the quick brown fox jumps over the lazy dog"
  FOR i& = 1 TO LEN(text$) + 1
    IF i& > LEN(text$) THEN
      IF LEN(word$) > 0 THEN INCR words& : letters&& = letters&& + LEN(word$)
      IF LEN(word$) > LEN(longest$) THEN longest$ = word$
    ELSEIF MID$(text$, i&, 1) = " " THEN
      INCR words& : letters&& = letters&& + LEN(word$)
      IF LEN(word$) > LEN(longest$) THEN longest$ = word$
      word$ = ""
    ELSE
      word$ = word$ + MID$(text$, i&, 1)
      IF INSTR("aeiou", MID$(text$, i&, 1)) > 0 THEN INCR n%
    END IF
  NEXT
  PRINT "words="; words&; " letters="; letters&&; " vowels="; n%
  PRINT "longest="; longest$; " upper="; UCASE$(longest$)
  avg! = letters&& / (words& * 1.0)
  share# = words& / 36.0
  total@ = letters&& + 0.5
  PRINT "avg!*100="; avg! * 100; " share#*100="; share# * 100; " total@*10="; total@ * 10
  PRINT "last word="; word$; sep$; "shown%="; shown%
  SWAP word$, longest$
  PRINT "after swap word$="; word$; sep$; "longest$="; longest$; "|"
  PRINT "i& after loop="; i&
END FUNCTION
