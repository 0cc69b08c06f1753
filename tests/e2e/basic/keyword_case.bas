' Statement keywords match in any case: the MID$ statement written Mid$
' or mid$ replaces part of the text, as MID$ does, also at the start of a
' line and after ':'; other statements written in lower or mixed case do
' what their upper-case form does.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS STRING, n AS LONG
  a = "abcdef"
  Mid$(a, 1, 1) = "Q"
  PRINT "Mid$: "; a
  mid$(a, 2, 2) = "RS"
  PRINT "mid$: "; a
  n = 1 : mId$(a, 6, 1) = "Z"
  PRINT "after ':': "; a
  if n = 1 then print "if then: yes"
  for n = 1 to 3 : incr n : next
  Print "for/incr: n="; n
  select case n
    case 5
      print "select: five"
    case else
      print "select: other"
  end select
End Function
