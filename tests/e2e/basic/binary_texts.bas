' Texts keep every byte they hold, zero bytes included: MK*$ images
' (folded and made at run time) stored, copied, joined, cut, compared and
' searched, and CV* of a text shorter than its width, which reads the bytes
' the text has and takes the rest as zero.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, t AS STRING, u AS STRING, x AS QUAD, i AS LONG

  ' A folded image stored in a variable keeps its zero bytes.
  s = MKL$(1)
  PRINT "cvl(mkl 1)="; CVL(s); " len="; LEN(s)
  s = MKL$(256)
  t = s
  PRINT "cvl(mkl 256)="; CVL(s); " copy="; CVL(t); " len="; LEN(t)

  ' Images made at run time, joined and cut apart again.
  x = 65536
  u = MKL$(x) & s & MKI$(x + 1)
  PRINT "len(u)="; LEN(u); " parts="; CVL(LEFT$(u, 4)); " "; CVL(MID$(u, 5, 4)); " "; CVI(RIGHT$(u, 2))
  PRINT "instr(u, chr 0 1)="; INSTR(u, CHR$(0, 1)); " instr(2, ...)="; INSTR(2, u, CHR$(0, 1))

  ' CV* of a shorter text: the bytes it has, the rest zero.
  PRINT "cvl(chr 7)="; CVL(CHR$(7)); " cvq(1 0 1)="; CVQ(CHR$(1, 0, 1)); " cvi('')="; CVI("")
  s = CHR$(255)
  PRINT "cvl(chr 255)="; CVL(s); " cvbyt(mkl 256)="; CVBYT(MKL$(256))

  ' Zero bytes count in lengths and comparisons.
  x = 3
  t = STRING$(x, 0)
  s = CHR$(0)
  PRINT "len(string$ 0)="; LEN(t); " len(chr 0)="; LEN(s); " len(t & s)="; LEN(t & s)
  IF t = CHR$(0, 0, 0) THEN PRINT "t = three zeros" ELSE PRINT "t <> three zeros"
  IF t = CHR$(0, 0) THEN PRINT "t = two zeros" ELSE PRINT "t <> two zeros"
  s = "A" & CHR$(0)
  IF s > "A" THEN PRINT "A+zero > A" ELSE PRINT "A+zero <= A"

  ' A text built one byte at a time keeps each byte.
  u = ""
  FOR i = 0 TO 4
    u = u & CHR$(i)
  NEXT i
  PRINT "built len="; LEN(u); " asc(u, 5)="; ASC(u, 5); " cvl(mid 2)="; CVL(MID$(u, 2))
END FUNCTION
