' MK*$ of variables write the same little-endian bytes as MK*$ of
' constants, and the CV* functions read them back.
FUNCTION PBMAIN() AS LONG
  LOCAL x AS QUAD, s AS STRING, c AS STRING, p AS QUAD, q AS QUAD, i AS LONG, same AS LONG

  ' MKI$(258): bytes 02 01
  x = 258 : s = MKI$(x) : c = MKI$(258)
  p = STRPTR(s) : q = STRPTR(c)
  PRINT "MKI$ "; HEX$(PEEK(1, p)); " "; HEX$(PEEK(1, p + 1)); " / "; HEX$(PEEK(1, q)); " "; HEX$(PEEK(1, q + 1))

  ' Every width, compared byte by byte with the folded image.
  x = -2
  s = MKQ$(x) : c = MKQ$(-2) : p = STRPTR(s) : q = STRPTR(c) : same = 1
  FOR i = 0 TO 7
    IF PEEK(1, p + i) <> PEEK(1, q + i) THEN same = 0
  NEXT
  PRINT "MKQ$ "; same; " "; HEX$(PEEK(1, p)); " "; HEX$(PEEK(1, p + 7))
  s = MKL$(x) : c = MKL$(-2) : p = STRPTR(s) : q = STRPTR(c) : same = 1
  FOR i = 0 TO 3
    IF PEEK(1, p + i) <> PEEK(1, q + i) THEN same = 0
  NEXT
  PRINT "MKL$ "; same; " "; HEX$(PEEK(1, p + 3))
  s = MKBYT$(x) : c = MKBYT$(-2)
  PRINT "MKBYT$ "; HEX$(PEEK(1, STRPTR(s))); " "; HEX$(PEEK(1, STRPTR(c)))
  s = MKWRD$(x) : c = MKWRD$(-2)
  PRINT "MKWRD$ "; HEX$(PEEK(2, STRPTR(s))); " "; HEX$(PEEK(2, STRPTR(c)))
  s = MKDWD$(x) : c = MKDWD$(-2)
  PRINT "MKDWD$ "; HEX$(PEEK(3, STRPTR(s))); " "; HEX$(PEEK(3, STRPTR(c)))
  ' MKS$, MKD$ and MKE$ hold the IEEE bytes of the value: 1 as a SINGLE is
  ' 3F800000, as a DOUBLE 3FF0000000000000; MKE$ adds two zero bytes.
  x = 1
  s = MKS$(x) : c = MKS$(1)
  PRINT "MKS$ "; HEX$(PEEK(3, STRPTR(s))); " "; HEX$(PEEK(3, STRPTR(c))); " "; LEN(s)
  s = MKD$(x) : c = MKE$(x)
  PRINT "MKD$ MKE$ "; HEX$(PEEK(6, STRPTR(s))); " "; HEX$(PEEK(6, STRPTR(c))); " "; LEN(s); " "; LEN(c)
  ' MKCUR$ packs a CUR place's image, the amount times 10000.
  x = 12345
  s = MKCUR$(x) : c = MKCUX$(x)
  PRINT "MKCUR$ MKCUX$ "; PEEK(6, STRPTR(s)); " "; PEEK(6, STRPTR(c))

  ' CV* read the images back: CVBYT, CVI and CVDWD unsigned, CVL signed.
  x = 200
  PRINT "CVBYT "; CVBYT(MKBYT$(x)); " "; CVBYT(MKBYT$(200))
  x = -2
  PRINT "CVI "; CVI(MKI$(x)); " "; CVI(MKI$(-2))
  x = 65535
  PRINT "CVI wrap "; CVI(MKI$(x))
  x = -100000
  PRINT "CVL "; CVL(MKL$(x)); " CVDWD "; CVDWD(MKDWD$(x))
  x = -9223372036854775807
  PRINT "CVQ "; CVQ(MKQ$(x)); " CVRD "; CVRD(MKQ$(x))
  x = 987654321
  PRINT "CVCUR "; CVCUR(MKCUR$(x)); " CVCUX "; CVCUX(MKCUX$(x))
  x = -40000
  PRINT "CVS "; ROUND(CVS(MKS$(x))); " CVD "; ROUND(CVD(MKD$(x))); " CVE "; ROUND(CVE(MKE$(x)))
  s = "AB"
  PRINT "CVI text "; CVI(s); " CVBYT "; CVBYT(s)
END FUNCTION
