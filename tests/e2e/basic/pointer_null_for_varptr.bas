' A FOR counter through a null pointer (@p, @p.f) raises error 94 once and
' the loop ends without running its body or reading through the pointer:
' without a handler, under ON ERROR RESUME NEXT and after a handler's
' RESUME NEXT. VARPTR(@p) and VARPTR(@p.f) give the place's address as
' VARPTR of a variable or field does (0 after error 94 through a null
' pointer), which the linked-list insert through a pointer to a link uses.
TYPE Node
  v AS LONG
  nx AS Node PTR
  tag AS STRING * 4
END TYPE

GLOBAL raised AS LONG

SUB NoHandler()
  LOCAL p AS LONG PTR, n AS LONG
  FOR @p = 1 TO 3
    INCR n
  NEXT
  PRINT "no handler: passes"; n; "err"; ERR
END SUB

SUB ResumeNext()
  LOCAL c AS Node PTR, n AS LONG
  ON ERROR RESUME NEXT
  FOR @c.v = 1 TO 3
    INCR n
  NEXT
  PRINT "resume next: passes"; n; "err"; ERR
END SUB

SUB Handler()
  LOCAL p AS DOUBLE PTR, d AS DOUBLE, n AS LONG
  ON ERROR GOTO Caught
  FOR @p = 1 TO 3
    INCR n
    FOR @p = 1 TO 2
      INCR n
    NEXT
  NEXT
  PRINT "handler: passes"; n; "raised"; raised
  ' The same lines count once the pointer holds an address.
  p = VARPTR(d)
  FOR @p = 0.5 TO 2 STEP 0.5
    INCR n
  NEXT
  PRINT "handler: passes"; n; "d="; d
  EXIT SUB
Caught:
  INCR raised
  RESUME NEXT
END SUB

' Inserts `fresh` before the first node whose value is larger, walking a
' pointer to the link that leads to each node.
SUB Insert(BYREF head AS Node PTR, BYVAL fresh AS Node PTR)
  LOCAL link AS QUAD PTR, p AS Node PTR
  link = VARPTR(head)
  DO WHILE @link
    p = @link
    IF @p.v > @fresh.v THEN EXIT DO
    link = VARPTR(@p.nx)
  LOOP
  @fresh.nx = @link
  @link = fresh
END SUB

FUNCTION PBMAIN() AS LONG
  NoHandler
  ResumeNext
  Handler

  LOCAL a AS Node, b AS Node, c AS Node, d AS Node, head AS Node PTR, p AS Node PTR
  a.v = 20 : b.v = 10 : c.v = 30 : d.v = 25
  Insert head, VARPTR(a)
  Insert head, VARPTR(b)
  Insert head, VARPTR(c)
  Insert head, VARPTR(d)
  PRINT "list:";
  p = head
  DO WHILE p
    PRINT @p.v;
    p = @p.nx
  LOOP
  PRINT

  p = VARPTR(a)
  PRINT "varptr record"; VARPTR(@p) = VARPTR(a); "field"; VARPTR(@p.nx) = VARPTR(a.nx)
  ' A STRING * n field's address is that of its characters.
  a.tag = "abcd"
  POKE BYTE, VARPTR(@p.tag) + 1, ASC("X")
  PRINT "tag "; a.tag; VARPTR(@p.tag) = VARPTR(a.tag)
  LOCAL q AS LONG PTR, k AS LONG
  q = VARPTR(k)
  PRINT "varptr long"; VARPTR(@q) = VARPTR(k)
  p = 0
  PRINT "null"; VARPTR(@p.nx); ERR
END FUNCTION
