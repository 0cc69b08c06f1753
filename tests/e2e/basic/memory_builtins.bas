' Memory builtins on variable addresses: PEEK and POKE of every type code
' (each code has the width of its type), PEEK$ and POKE$, the POKE
' statement's type words, ALLOCATE, REALLOCATE and FREE, the HEAP* routines
' and global memory blocks.
FUNCTION PBMAIN() AS LONG
  LOCAL p AS QUAD, q AS QUAD, h AS QUAD, size AS LONG, i AS LONG, r AS LONG, s AS STRING

  size = 48
  p = ALLOCATE(size)
  PRINT "ALLOCATE "; p <> 0; " zeroed "; PEEK(6, p); PEEK(6, p + 40)

  ' Codes 1 to 3 read BYTE, WORD and DWORD unsigned; 4 to 6 read 8 bytes.
  r = POKE(6, p, -2)
  PRINT "codes 1-6 "; PEEK(1, p); " "; PEEK(2, p); " "; PEEK(3, p); " "; PEEK(4, p); " "; PEEK(5, p); " "; PEEK(6, p)
  ' Writes are as wide as the code: the bytes after them stay.
  r = POKE(1, p, 513)
  PRINT "POKE code 1 "; HEX$(PEEK(6, p))
  r = POKE(2, p, &H12345)
  PRINT "POKE code 2 "; HEX$(PEEK(6, p))
  r = POKE(3, p, 0)
  PRINT "POKE code 3 "; HEX$(PEEK(6, p))
  ' Codes 7 and 8 are SINGLE and DOUBLE.
  r = POKE(8, p + 8, 2.75)
  PRINT "code 8 "; ROUND(PEEK(8, p + 8) * 100); " as integer "; PEEK(5, p + 8) = &H4006000000000000
  r = POKE(7, p + 16, -1.5)
  PRINT "code 7 "; ROUND(PEEK(7, p + 16) * 10); " bytes "; HEX$(PEEK(3, p + 16)); " next "; PEEK(3, p + 20)
  ' Codes 9 and 10 are the values of EXT and CUR, the words' codes: an EXT
  ' is its double and two zero bytes, a CUR its amount times 10000. Code 11
  ' (STRING) is 8 bytes too.
  r = POKE(11, p + 24, p)
  PRINT "code 11 "; PEEK(11, p + 24) = p; PEEK(6, p + 24) = p
  r = POKE(6, p + 32, -1)
  r = POKE(9, p + 24, 0.75)
  PRINT "code 9 "; PEEK(9, p + 24); " "; PEEK(8, p + 24); " "; HEX$(PEEK(2, p + 32)); " "; HEX$(PEEK(2, p + 34))
  r = POKE(10, p + 24, 1.25)
  PRINT "code 10 "; PEEK(10, p + 24); " "; PEEK(6, p + 24)
  ' PEEK and POKE of an address alone read and write 8 bytes.
  q = p + 32
  r = POKE(q, 1234567890123)
  PRINT "plain "; PEEK(q)

  ' The POKE statement writes the width of its type word.
  POKE QUAD, p, -1
  POKE BYTE, p, 258
  PRINT "POKE BYTE "; HEX$(PEEK(6, p))
  POKE WORD, p, 0
  PRINT "POKE WORD "; HEX$(PEEK(6, p))
  POKE DWORD, p, &H11223344
  PRINT "POKE DWORD "; HEX$(PEEK(6, p))
  POKE LONG, p, 5
  PRINT "POKE LONG "; PEEK(6, p)
  POKE DOUBLE, p, 0.125
  PRINT "POKE DOUBLE "; ROUND(PEEK(8, p) * 1000)
  POKE SINGLE, p + 8, 3.5
  PRINT "POKE SINGLE "; ROUND(PEEK(7, p + 8) * 10)
  POKE CUR, p, 1.5
  PRINT "POKE CUR "; PEEK(6, p)
  POKE CUR, p, 2
  PRINT "POKE CUR whole "; PEEK(6, p)
  POKE QUAD, p + 8, -1
  POKE EXT, p, 2.5
  PRINT "POKE EXT "; ROUND(PEEK(8, p) * 10); " "; HEX$(PEEK(2, p + 8)); " "; HEX$(PEEK(2, p + 10))
  POKE p, 77
  PRINT "POKE plain "; PEEK(p)

  ' PEEK$ copies bytes out, POKE$ copies a text's bytes in.
  s = "Hello"
  POKE$ p, s
  PRINT "PEEK$ "; PEEK$(p, 5); " "; PEEK$(p, 2); " ["; PEEK$(p, 0); "]"
  POKE$ p + 1, "EY"
  PRINT "POKE$ "; PEEK$(p, 5)

  ' REALLOCATE keeps the bytes and zero-fills the new ones; FREE releases.
  size = 4096
  q = REALLOCATE(p, size)
  PRINT "REALLOCATE "; q <> 0; " "; PEEK$(q, 5); " "; PEEK(6, q + 4000)
  r = FREE(q)
  q = REALLOCATE(0, size)
  PRINT "REALLOCATE 0 "; q <> 0; PEEK(6, q)
  r = FREE(q)

  ' The process heap.
  h = HEAPALLOC(size)
  PRINT "HEAPALLOC "; h <> 0; " "; HEAPSIZE(h); " "; PEEK(6, h + 8)
  PRINT "HEAPFREE "; HEAPFREE(h); " "; HEAPFREE(0); " "; HEAPSIZE(0)
  PRINT "HEAPNEW "; HEAPNEW <> 0; " HEAPAVAIL "; HEAPAVAIL > 0

  ' Global memory blocks: allocated movable and zero-filled, locked to be
  ' used; GLOBALFLAGS counts the locks.
  h = GLOBALALLOC(100)
  PRINT "GLOBALALLOC "; h <> 0; " size "; GLOBALSIZE(h); " flags "; GLOBALFLAGS(h)
  q = GLOBALLOCK(h)
  PRINT "GLOBALLOCK "; q <> 0; " "; PEEK(6, q); " flags "; GLOBALFLAGS(h); " handle "; GLOBALHANDLE(q) = h
  POKE$ q, "global"
  PRINT "GLOBALUNLOCK "; GLOBALUNLOCK(h); " flags "; GLOBALFLAGS(h)
  q = GLOBALLOCK(h)
  PRINT "relocked "; PEEK$(q, 6)
  r = GLOBALUNLOCK(h)
  PRINT "GLOBALFREE "; GLOBALFREE(h)
  ' The GLOBAL statements call the same routines.
  GLOBAL ALLOC 64
  GLOBAL FREE 0
END FUNCTION
