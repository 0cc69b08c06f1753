' A declared pointer is a place from its declaration on: @p compiles
' wherever p is declared, whatever gives it its address (a BYREF
' out-parameter, SWAP, POKE, a GOSUB or GOTO written below, an earlier pass
' of a loop). A linked list's nodes point at the next one through a field
' of their own TYPE (and at a TYPE declared further down). @p through a
' null pointer raises error 94, which ON ERROR takes; without a handler
' the read gives 0 and the store goes nowhere.
TYPE Node
  v AS LONG
  nx AS Node PTR
  bag AS Bag PTR
END TYPE
TYPE Bag
  total AS LONG
END TYPE

' Hands out the address of a node through a BYREF parameter.
SUB Link(BYVAL v AS LONG, BYREF n AS Node, BYREF p AS Node PTR)
  n.v = v
  p = VARPTR(n)
END SUB

FUNCTION Sum(BYVAL p AS Node PTR) AS LONG
  LOCAL t AS LONG
  WHILE p
    t = t + @p.v
    p = @p.nx
  WEND
  FUNCTION = t
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL a AS Node, b AS Node, c AS Node, bag AS Bag
  LOCAL head AS Node PTR, second AS Node PTR, third AS Node PTR
  Link 1, a, head
  Link 20, b, second
  Link 300, c, third
  @head.nx = second
  @second.nx = third
  @head.bag = VARPTR(bag)
  PRINT "sizeof="; SIZEOF(Node)
  PRINT "sum="; Sum(head)
  ' A Bag PTR read from a field reaches the Bag's own fields.
  LOCAL pb AS Bag PTR
  pb = @head.bag
  @pb.total = Sum(head)
  PRINT "bag="; bag.total

  ' SWAP and POKE give a pointer its address.
  LOCAL x AS LONG, y AS LONG, px AS LONG PTR, py AS LONG PTR
  x = 5 : y = 6
  py = VARPTR(y)
  SWAP px, py
  PRINT "swap="; @px
  POKE QUAD, VARPTR(py), VARPTR(x)
  PRINT "poke="; @py

  ' A GOSUB written below gives the address; @q stands above it.
  LOCAL q AS LONG PTR, i AS LONG
  GOSUB Aim
  PRINT "gosub="; @q
  ' The first pass of the loop reads through a pointer the last pass set.
  LOCAL r AS LONG PTR, k AS LONG
  k = 40
  FOR i = 1 TO 3
    IF i > 1 THEN PRINT "pass"; i; "="; @r
    r = VARPTR(k)
    k = k + 1
  NEXT
  GOTO Later
Back:
  PRINT "goto="; @q
  GOTO Nulls
Later:
  q = VARPTR(y)
  GOTO Back

Nulls:
  ' A null pointer: error 94, taken by ON ERROR.
  LOCAL z AS LONG PTR, zs AS STRING PTR, zn AS Node PTR
  ON ERROR GOTO Caught
  PRINT "read="; @z
  @zs = "lost"
  PRINT "field="; @zn.v
  ON ERROR GOTO 0
  ' Without a handler the program goes on: a read gives 0 or "".
  @z = 9
  PRINT "unhandled="; @z; ERR
  PRINT "text=["; @zs; "]"; ERR
  ERRCLEAR
  INCR @z
  PRINT "incr="; ERR
  ' A buffer through a null pointer: a stand-in as wide as the buffer.
  LOCAL zb AS STRINGZ * 8 PTR, z8 AS STRINGZ * 8, zt AS STRINGZ PTR
  z8 = "kept"
  ERRCLEAR
  SWAP @zb, z8
  PRINT "swap buffer=["; z8; "]"; ERR
  ERRCLEAR
  @zt = "nowhere"
  PRINT "text=["; @zt; "]"; ERR
  EXIT FUNCTION
Caught:
  PRINT "caught"; ERR
  RESUME NEXT
Aim:
  q = VARPTR(x)
  RETURN
END FUNCTION
