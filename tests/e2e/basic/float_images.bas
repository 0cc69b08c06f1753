' MKS$, MKD$ and MKE$ hold the IEEE bytes of a value (a SINGLE, a DOUBLE,
' and an EXT as its double and two zero bytes); CVS, CVD and CVE read them
' back, for constants (folded) and for variables alike.
FUNCTION PBMAIN() AS LONG
  LOCAL d AS DOUBLE, f AS SINGLE, s AS STRING, n AS LONG

  d = 2.5
  PRINT "cvd(mkd 2.5)="; FORMAT$(CVD(MKD$(2.5))); " var="; FORMAT$(CVD(MKD$(d)))
  d = -1234.0625
  PRINT "cvd(mkd -1234.0625)="; FORMAT$(CVD(MKD$(-1234.0625))); " var="; FORMAT$(CVD(MKD$(d)))
  f = 0.75
  PRINT "cvs(mks 0.75)="; FORMAT$(CVS(MKS$(0.75))); " var="; FORMAT$(CVS(MKS$(f)))
  d = 1.5
  PRINT "cve(mke 1.5)="; FORMAT$(CVE(MKE$(1.5))); " var="; FORMAT$(CVE(MKE$(d)))
  n = 3
  PRINT "cvd(mkd of an integer)="; FORMAT$(CVD(MKD$(n))); " cvs="; FORMAT$(CVS(MKS$(n)))

  ' The images themselves: widths and bytes.
  d = -2
  s = MKD$(d)
  PRINT "mkd(-2) len="; LEN(s); " bytes 7 8="; ASC(s, 7); " "; ASC(s, 8); " const="; ASC(MKD$(-2), 8)
  s = MKS$(d)
  PRINT "mks(-2) len="; LEN(s); " bytes 3 4="; ASC(s, 3); " "; ASC(s, 4)
  s = MKE$(d)
  PRINT "mke(-2) len="; LEN(s); " byte 8="; ASC(s, 8); " bytes 9 10="; ASC(s, 9); " "; ASC(s, 10)
  ' A SINGLE image rounds to the nearest SINGLE; a DOUBLE image is exact.
  d = 0.1
  IF CVS(MKS$(d)) = d THEN PRINT "cvs(mks 0.1) = 0.1" ELSE PRINT "cvs(mks 0.1) <> 0.1"
  IF CVD(MKD$(d)) = d THEN PRINT "cvd(mkd 0.1) = 0.1" ELSE PRINT "cvd(mkd 0.1) <> 0.1"
END FUNCTION
