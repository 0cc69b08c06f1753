' A #HOOK written inside a routine is a block as one outside is: its
' handler is recorded, and the lines up to #ENDHOOK are passed over. One in
' a branch of #IF that is not compiled records nothing and needs no end.
#DEBUG HOOKS ON

SUB OnCount(BYVAL ev AS QUAD, BYVAL a AS QUAD, BYVAL b AS QUAD)
  PRINT "  count event"; ev
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL count AS LONG
  LOCAL other AS LONG
  #HOOK count OnCount
  PRINT "wrong: a line of the #HOOK block ran"
  #ENDHOOK
  #IF 0
  #HOOK other OnCount
  #ENDIF
  PRINT "store"
  count = 3
  other = 4
  PRINT "read"; count + other
END FUNCTION
