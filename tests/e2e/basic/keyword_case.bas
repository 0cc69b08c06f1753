' Statement keywords match in any case: the MID$ statement written Mid$
' or mid$ replaces part of the text, as MID$ does, also at the start of a
' line and after ':'; other statements written in lower or mixed case do
' what their upper-case form does, and the entry routine may be written
' PbMain.
type Pt
  x as long
  y as long
end type

Function PbMain() As Long
  LOCAL a AS STRING, n AS LONG
  local p as Pt, q as Pt
  dim v(3) as long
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
  with p
    .x = 4 : .y = 6
  End With
  type set q = p
  print "with/type set: q.x="; q.x; " q.y="; q.y
  v(0) = 1 : v(1) = 2
  array insert v(1), 9
  Array Delete v(0)
  print "array: "; v(0); v(1); v(2)
  a = "abc"
  memory copy strptr(a) + 2, strptr(a), 1
  print "memory copy: "; a
  on 2 gosub First, Second
  exit function
First:
  print "on gosub: first" : return
Second:
  print "on gosub: second" : return
End Function
