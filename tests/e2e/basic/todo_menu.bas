' A to-do list driven by commands on standard input: GLOBALs with
' initializers (one declared by its suffix), GLOBAL dynamic arrays grown by
' REDIM PRESERVE, a command dispatcher of block IF with single-line
' ELSEIFs, single-line IFs with ":" statements on both sides of ELSE, and
' declarations followed by ":" statements.
GLOBAL prompt$ = "> "
GLOBAL items() AS STRING
GLOBAL finished() AS LONG
GLOBAL count AS LONG
GLOBAL done_mark AS STRING = "[x] "
GLOBAL open_mark AS STRING = "[ ] "

SUB AddItem(BYVAL text AS STRING)
  INCR count
  REDIM PRESERVE items(count) : REDIM PRESERVE finished(count)
  items(count) = text
END SUB

SUB ListItems()
  LOCAL i AS LONG: IF count = 0 THEN PRINT "(empty)" : EXIT SUB
  FOR i = 1 TO count
    IF finished(i) THEN PRINT i; ". "; done_mark; items(i) ELSE PRINT i; ". "; open_mark; items(i)
  NEXT
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL cmd$, arg$, n&: LOCAL space_at AS LONG
  DO
    LINE INPUT cmd$
    PRINT prompt$; cmd$
    space_at = INSTR(cmd$, " ")
    IF space_at THEN arg$ = MID$(cmd$, space_at + 1) : cmd$ = LEFT$(cmd$, space_at - 1) ELSE arg$ = ""
    IF cmd$ = "quit" THEN
      EXIT DO
    ELSEIF cmd$ = "add" THEN AddItem arg$
    ELSEIF cmd$ = "list" THEN ListItems
    ELSEIF cmd$ = "done" THEN
      n& = VAL(arg$)
      IF n& < 1 OR n& > count THEN PRINT "no item "; arg$ ELSE finished(n&) = 1
    ELSEIF cmd$ = "count" THEN PRINT "items="; count
    ELSE
      PRINT "unknown command: "; cmd$
    END IF
  LOOP
  PRINT "bye"
END FUNCTION
