' CUR holds -922337203685477.5808 to 922337203685477.5807: both ends are
' literals a CUR takes. CUX (CURRENCYX, the suffix ?#) is CUR under
' another name: an amount to four places.
FUNCTION PBMAIN() AS LONG
  LOCAL c AS CUR, x AS CUX, y AS CURRENCYX, v AS VARIANT
  c = -922337203685477.5808 : PRINT "least "; c; " "; FORMAT$(c)
  c = 922337203685477.5807 : PRINT "largest "; c
  c = -922337203685477.5807 : c = c - 0.0001 : PRINT "least by arithmetic "; c
  c = c - 0.0001 : PRINT "below it err"; ERR : ERRCLEAR
  x = 2.75 : PRINT "cux "; x
  y = x * 2 : PRINT "cux times two "; y
  x = x / 3 : PRINT "cux third "; x
  z?# = 1.23456 : PRINT "suffix "; z?#
  c = x : PRINT "into cur "; c; " sizeof"; SIZEOF(x); " vt";
  v = x : PRINT VARIANTVT(v)
  x = 12.5 : PRINT "int "; INT(x); " round "; ROUND(x, 0); " str$ "; STR$(x); " using "; USING$("##.##", x)
END FUNCTION
