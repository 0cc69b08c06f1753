' Every text builtin given a WSTRING counts positions and lengths in the
' UTF-16 units LEN counts (é is one unit, 😀 a surrogate pair of two): the
' positions INSTR, VERIFY and ASC take and give, the pieces LEFT$, RIGHT$,
' MID$, EXTRACT$, REMAIN$, STRDELETE$ and STRINSERT$ cut, the fields of
' PARSE$, the widths of LSET$ and RSET$, LIKE's "?", and the MID$, LSET and
' RSET statements on a WSTRING place. A cut through a pair leaves U+FFFD for
' the half that stays, one unit. A STRING holding the same text still
' counts its bytes.
FUNCTION PBMAIN() AS LONG
  LOCAL w AS WSTRING, p AS WSTRING, f AS WSTRING, t AS WSTRING, s AS STRING
  LOCAL m AS WSTRING, l AS WSTRING, r AS WSTRING, z AS WSTRINGZ * 8
  w = "éaéb" : p = "a😀b" : f = "é,ü😀,b" : t = "  é ü  " : s = "éaéb" : z = "éaéb"

  PRINT "instr="; INSTR(w, "b"); " from 2="; INSTR(2, w, "é"); " pair="; INSTR(p, "b"); " of a pair="; INSTR(p, "😀")
  PRINT "left$ whole="; (LEFT$(w, LEN(w)) = w); " left$=["; LEFT$(w, 3); "] right$=["; RIGHT$(w, 2); "] mid$=["; _
        MID$(w, 2, 2); "]"
  PRINT "verify="; VERIFY(w, "aé"); " tally="; TALLY(w, "é"); " strreverse$=["; STRREVERSE$(w); "]"
  PRINT "strdelete$=["; STRDELETE$(w, 2, 2); "] strinsert$=["; STRINSERT$(w, 2, "ü"); "] remain$=["; REMAIN$(w, 3); _
        "] extract$=["; EXTRACT$(w, 2, 2); "]"
  PRINT "parse$=["; PARSE$(f, ",", 2); "] parsecount="; PARSECOUNT(f, ","); " field length="; LEN(PARSE$(f, ",", 2))
  PRINT "trim$=["; TRIM$(t); "] ltrim$ length="; LEN(LTRIM$(t)); " lset$=["; LSET$(w, 6); "] rset$=["; RSET$(w, 6); "]"
  PRINT "asc="; ASC(w); " asc at 2="; ASC(w, 2); " asc in a pair="; ASC(p, 2); " string$=["; STRING$(3, w); "]"
  PRINT "cut pair: left$=["; LEFT$(p, 2); "] right$=["; RIGHT$(p, 2); "] mid$=["; MID$(p, 3); "] whole=["; _
        MID$(p, 2, 2); "]"
  PRINT "cut lengths: left$="; LEN(LEFT$(p, 2)); " mid$="; LEN(MID$(p, 3)); " left$ 3="; LEN(LEFT$(p, 3))
  PRINT "strreverse$ of a pair=["; STRREVERSE$(p); "] like="; (p LIKE "a??b"); (p LIKE "a?b")

  m = w : l = w : r = w
  MID$(m, 2, 1) = "ü"
  MID$(m, 3, 5) = "xyz"
  LSET l = "é"
  RSET r = "é"
  PRINT "mid$ statement=["; m; "] lset=["; l; "] rset=["; r; "]"
  REPLACE "é" WITH "e" IN m
  PRINT "replace=["; m; "] length="; LEN(m)

  PRINT "8-bit instr="; INSTR(s, "b"); " len="; LEN(s); " 8-bit text in a WSTRING call="; INSTR("xx" & s, w)
  PRINT "wstringz instr="; INSTR(z, "b"); " left$=["; LEFT$(z, 2); "]"
END FUNCTION
