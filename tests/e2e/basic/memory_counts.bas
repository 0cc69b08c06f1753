' MEMORY FILL, MEMORY COPY and MEMORY SWAP take their byte count as a
' signed number: a negative count (a variable holding -1, an expression)
' raises error 5 (Illegal function call) and moves nothing, where it would
' have asked for 2^64 - 1 bytes; a count of 0 moves nothing and raises
' nothing. Good counts work as before: a copy between overlapping blocks
' keeps its bytes, and a swap of more than a few hundred bytes exchanges
' them all.
FUNCTION PBMAIN() AS LONG
  LOCAL p AS QUAD, q AS QUAD, n AS QUAD, e AS LONG, i AS LONG
  p = HEAPALLOC(400)
  q = HEAPALLOC(400)
  POKE$ p, "abcdefgh"
  POKE$ q, "12345678"
  n = -1

  ERRCLEAR
  MEMORY FILL p, n, 65
  PRINT "fill -1: err"; ERR; " p="; PEEK$(p, 8)
  ERRCLEAR
  MEMORY COPY q TO p, n
  PRINT "copy -1: err"; ERR; " p="; PEEK$(p, 8)
  ERRCLEAR
  MEMORY COPY q, p, n - 7
  PRINT "copy -8 (second form): err"; ERR; " p="; PEEK$(p, 8)
  ERRCLEAR
  MEMORY SWAP p, q, n
  PRINT "swap -1: err"; ERR; " p="; PEEK$(p, 8); " q="; PEEK$(q, 8)
  TRY
    MEMORY FILL p, -2, 66
    PRINT "not reached"
  CATCH e
    PRINT "caught fill -2:"; e; " p="; PEEK$(p, 8)
  END TRY

  ERRCLEAR
  MEMORY FILL p, 0, 65
  MEMORY COPY q TO p, 0
  MEMORY SWAP p, q, 0
  PRINT "count 0: err"; ERR; " p="; PEEK$(p, 8); " q="; PEEK$(q, 8)

  MEMORY FILL p, 3, 65
  PRINT "fill 3: p="; PEEK$(p, 8)
  MEMORY COPY q TO p + 4, 4
  PRINT "copy 4: p="; PEEK$(p, 8)
  MEMORY COPY p TO p + 2, 6
  PRINT "overlapping copy: p="; PEEK$(p, 8)
  MEMORY SWAP p, q, 8
  PRINT "swap 8: p="; PEEK$(p, 8); " q="; PEEK$(q, 8)
  MEMORY FILL p, 300, 120
  MEMORY FILL q, 300, 121
  MEMORY SWAP p, q, 300
  PRINT "swap 300: p="; PEEK$(p, 2); "..."; PEEK$(p + 298, 2); " q="; PEEK$(q, 2); "..."; PEEK$(q + 298, 2)
  PRINT "after the blocks: p+300="; ASC(PEEK$(p + 300, 1)); " q+300="; ASC(PEEK$(q + 300, 1))
END FUNCTION
