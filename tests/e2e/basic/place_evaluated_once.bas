' A statement that reads a place, changes it and stores it back (INCR,
' DECR, SHIFT, ROTATE, BIT) evaluates the place once, as an assignment and
' SWAP do: a subscript with a side effect (a FUNCTION that counts its
' calls) runs once, and the element it picks is the one read and written.
GLOBAL calls AS LONG

FUNCTION Pick(BYVAL i AS LONG) AS LONG
  INCR calls
  FUNCTION = i
END FUNCTION

' Picks the next element at each call: a second evaluation would pick
' another one.
FUNCTION NextOne() AS LONG
  INCR calls
  FUNCTION = calls
END FUNCTION

SUB Show(BYVAL label AS STRING, a() AS LONG)
  PRINT label; " calls="; calls; " a="; a(1); ","; a(2); ","; a(3)
  calls = 0
END SUB

FUNCTION PBMAIN() AS LONG
  DIM a(3) AS LONG, d(3) AS DOUBLE, b(3) AS BYTE, i AS LONG
  a(1) = 10 : a(2) = 20 : a(3) = 30
  INCR a(NextOne()), 5 : Show "incr", a()
  DECR a(NextOne()) : Show "decr", a()
  SHIFT LEFT a(NextOne()), 2 : Show "shift_left", a()
  SHIFT RIGHT a(NextOne()), 1 : Show "shift_right", a()
  ROTATE LEFT a(NextOne()), 1 : Show "rotate", a()
  BIT SET a(NextOne()), 0 : Show "bit_set", a()
  BIT TOGGLE a(NextOne()), 1 : Show "bit_toggle", a()
  BIT CALC a(NextOne()), 6, 1 : Show "bit_calc", a()
  ' The amount is evaluated after the place, once too.
  INCR a(Pick(2)), Pick(100) : Show "incr_amount", a()
  ' Other kinds: a DOUBLE element, a BYTE element keeping its 8 bits.
  d(1) = 1.5
  INCR d(NextOne()), 0.25
  PRINT "double calls="; calls; " d(1)="; d(1)
  calls = 0
  b(1) = 250
  INCR b(NextOne()), 10
  ROTATE RIGHT b(Pick(1)), 1
  PRINT "byte calls="; calls; " b(1)="; b(1)
  calls = 0
  ' The same statements in a loop over every element.
  FOR i = 1 TO 3
    INCR a(Pick(i))
  NEXT
  Show "loop", a()
  ' Assignment and SWAP, for comparison.
  a(NextOne()) = 7 : Show "assign", a()
  SWAP a(NextOne()), a(3) : Show "swap", a()
END FUNCTION
