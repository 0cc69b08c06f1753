' OPEN takes no BASE clause: the positions of GET # and PUT # in a BINARY
' file count from 1, its first byte, so two LONGs at positions 1 and 9 fill
' the first 16 bytes.
FUNCTION PBMAIN() AS LONG
  LOCAL a AS LONG, b AS LONG, c AS LONG
  OPEN "positions.bin" FOR BINARY AS #1
  a = 1111
  b = 2222
  PUT #1, 1, a
  PUT #1, 9, b
  GET #1, 9, c
  PRINT "at 9:"; c
  GET #1, 1, c
  PRINT "at 1:"; c; " bytes:"; LOF(1)
  CLOSE #1
  KILL "positions.bin"
END FUNCTION
