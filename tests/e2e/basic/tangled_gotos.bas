' Labels joined by GOTOs both ways: every loop is entered in its middle, so
' the loops are no nest, and they are too many for the code generator to
' walk one by one. r, steps and the sum of the labels visited show the
' path taken.
FUNCTION PBMAIN() AS LONG
  LOCAL r AS LONG, steps AS LONG, visits AS LONG
L0:
  steps = steps + 1
  r = (r * 7 + 0 + 1) MOD 1009
  visits = (visits + 0) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L0
  IF r MOD 5 = 1 THEN GOTO L2
L1:
  steps = steps + 1
  r = (r * 7 + 1 + 1) MOD 1009
  visits = (visits + 1) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L0
  IF r MOD 5 = 1 THEN GOTO L3
L2:
  steps = steps + 1
  r = (r * 7 + 2 + 1) MOD 1009
  visits = (visits + 2) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L0
  IF r MOD 5 = 1 THEN GOTO L4
L3:
  steps = steps + 1
  r = (r * 7 + 3 + 1) MOD 1009
  visits = (visits + 3) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L0
  IF r MOD 5 = 1 THEN GOTO L5
L4:
  steps = steps + 1
  r = (r * 7 + 4 + 1) MOD 1009
  visits = (visits + 4) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L1
  IF r MOD 5 = 1 THEN GOTO L6
L5:
  steps = steps + 1
  r = (r * 7 + 5 + 1) MOD 1009
  visits = (visits + 5) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L2
  IF r MOD 5 = 1 THEN GOTO L7
L6:
  steps = steps + 1
  r = (r * 7 + 6 + 1) MOD 1009
  visits = (visits + 6) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L3
  IF r MOD 5 = 1 THEN GOTO L8
L7:
  steps = steps + 1
  r = (r * 7 + 7 + 1) MOD 1009
  visits = (visits + 7) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L4
  IF r MOD 5 = 1 THEN GOTO L9
L8:
  steps = steps + 1
  r = (r * 7 + 8 + 1) MOD 1009
  visits = (visits + 8) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L5
  IF r MOD 5 = 1 THEN GOTO L10
L9:
  steps = steps + 1
  r = (r * 7 + 9 + 1) MOD 1009
  visits = (visits + 9) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L6
  IF r MOD 5 = 1 THEN GOTO L11
L10:
  steps = steps + 1
  r = (r * 7 + 10 + 1) MOD 1009
  visits = (visits + 10) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L7
  IF r MOD 5 = 1 THEN GOTO L12
L11:
  steps = steps + 1
  r = (r * 7 + 11 + 1) MOD 1009
  visits = (visits + 11) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L8
  IF r MOD 5 = 1 THEN GOTO L13
L12:
  steps = steps + 1
  r = (r * 7 + 12 + 1) MOD 1009
  visits = (visits + 12) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L9
  IF r MOD 5 = 1 THEN GOTO L14
L13:
  steps = steps + 1
  r = (r * 7 + 13 + 1) MOD 1009
  visits = (visits + 13) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L10
  IF r MOD 5 = 1 THEN GOTO L15
L14:
  steps = steps + 1
  r = (r * 7 + 14 + 1) MOD 1009
  visits = (visits + 14) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L11
  IF r MOD 5 = 1 THEN GOTO L16
L15:
  steps = steps + 1
  r = (r * 7 + 15 + 1) MOD 1009
  visits = (visits + 15) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L12
  IF r MOD 5 = 1 THEN GOTO L17
L16:
  steps = steps + 1
  r = (r * 7 + 16 + 1) MOD 1009
  visits = (visits + 16) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L13
  IF r MOD 5 = 1 THEN GOTO L18
L17:
  steps = steps + 1
  r = (r * 7 + 17 + 1) MOD 1009
  visits = (visits + 17) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L14
  IF r MOD 5 = 1 THEN GOTO L19
L18:
  steps = steps + 1
  r = (r * 7 + 18 + 1) MOD 1009
  visits = (visits + 18) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L15
  IF r MOD 5 = 1 THEN GOTO L20
L19:
  steps = steps + 1
  r = (r * 7 + 19 + 1) MOD 1009
  visits = (visits + 19) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L16
  IF r MOD 5 = 1 THEN GOTO L21
L20:
  steps = steps + 1
  r = (r * 7 + 20 + 1) MOD 1009
  visits = (visits + 20) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L17
  IF r MOD 5 = 1 THEN GOTO L22
L21:
  steps = steps + 1
  r = (r * 7 + 21 + 1) MOD 1009
  visits = (visits + 21) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L18
  IF r MOD 5 = 1 THEN GOTO L23
L22:
  steps = steps + 1
  r = (r * 7 + 22 + 1) MOD 1009
  visits = (visits + 22) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L19
  IF r MOD 5 = 1 THEN GOTO L24
L23:
  steps = steps + 1
  r = (r * 7 + 23 + 1) MOD 1009
  visits = (visits + 23) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L20
  IF r MOD 5 = 1 THEN GOTO L25
L24:
  steps = steps + 1
  r = (r * 7 + 24 + 1) MOD 1009
  visits = (visits + 24) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L21
  IF r MOD 5 = 1 THEN GOTO L26
L25:
  steps = steps + 1
  r = (r * 7 + 25 + 1) MOD 1009
  visits = (visits + 25) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L22
  IF r MOD 5 = 1 THEN GOTO L27
L26:
  steps = steps + 1
  r = (r * 7 + 26 + 1) MOD 1009
  visits = (visits + 26) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L23
  IF r MOD 5 = 1 THEN GOTO L28
L27:
  steps = steps + 1
  r = (r * 7 + 27 + 1) MOD 1009
  visits = (visits + 27) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L24
  IF r MOD 5 = 1 THEN GOTO L29
L28:
  steps = steps + 1
  r = (r * 7 + 28 + 1) MOD 1009
  visits = (visits + 28) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L25
  IF r MOD 5 = 1 THEN GOTO L30
L29:
  steps = steps + 1
  r = (r * 7 + 29 + 1) MOD 1009
  visits = (visits + 29) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L26
  IF r MOD 5 = 1 THEN GOTO L31
L30:
  steps = steps + 1
  r = (r * 7 + 30 + 1) MOD 1009
  visits = (visits + 30) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L27
  IF r MOD 5 = 1 THEN GOTO L32
L31:
  steps = steps + 1
  r = (r * 7 + 31 + 1) MOD 1009
  visits = (visits + 31) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L28
  IF r MOD 5 = 1 THEN GOTO L33
L32:
  steps = steps + 1
  r = (r * 7 + 32 + 1) MOD 1009
  visits = (visits + 32) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L29
  IF r MOD 5 = 1 THEN GOTO L34
L33:
  steps = steps + 1
  r = (r * 7 + 33 + 1) MOD 1009
  visits = (visits + 33) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L30
  IF r MOD 5 = 1 THEN GOTO L35
L34:
  steps = steps + 1
  r = (r * 7 + 34 + 1) MOD 1009
  visits = (visits + 34) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L31
  IF r MOD 5 = 1 THEN GOTO L36
L35:
  steps = steps + 1
  r = (r * 7 + 35 + 1) MOD 1009
  visits = (visits + 35) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L32
  IF r MOD 5 = 1 THEN GOTO L37
L36:
  steps = steps + 1
  r = (r * 7 + 36 + 1) MOD 1009
  visits = (visits + 36) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L33
  IF r MOD 5 = 1 THEN GOTO L38
L37:
  steps = steps + 1
  r = (r * 7 + 37 + 1) MOD 1009
  visits = (visits + 37) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L34
  IF r MOD 5 = 1 THEN GOTO L39
L38:
  steps = steps + 1
  r = (r * 7 + 38 + 1) MOD 1009
  visits = (visits + 38) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L35
  IF r MOD 5 = 1 THEN GOTO L40
L39:
  steps = steps + 1
  r = (r * 7 + 39 + 1) MOD 1009
  visits = (visits + 39) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L36
  IF r MOD 5 = 1 THEN GOTO L41
L40:
  steps = steps + 1
  r = (r * 7 + 40 + 1) MOD 1009
  visits = (visits + 40) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L37
  IF r MOD 5 = 1 THEN GOTO L42
L41:
  steps = steps + 1
  r = (r * 7 + 41 + 1) MOD 1009
  visits = (visits + 41) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L38
  IF r MOD 5 = 1 THEN GOTO L43
L42:
  steps = steps + 1
  r = (r * 7 + 42 + 1) MOD 1009
  visits = (visits + 42) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L39
  IF r MOD 5 = 1 THEN GOTO L44
L43:
  steps = steps + 1
  r = (r * 7 + 43 + 1) MOD 1009
  visits = (visits + 43) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L40
  IF r MOD 5 = 1 THEN GOTO L45
L44:
  steps = steps + 1
  r = (r * 7 + 44 + 1) MOD 1009
  visits = (visits + 44) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L41
  IF r MOD 5 = 1 THEN GOTO L46
L45:
  steps = steps + 1
  r = (r * 7 + 45 + 1) MOD 1009
  visits = (visits + 45) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L42
  IF r MOD 5 = 1 THEN GOTO L47
L46:
  steps = steps + 1
  r = (r * 7 + 46 + 1) MOD 1009
  visits = (visits + 46) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L43
  IF r MOD 5 = 1 THEN GOTO L48
L47:
  steps = steps + 1
  r = (r * 7 + 47 + 1) MOD 1009
  visits = (visits + 47) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L44
  IF r MOD 5 = 1 THEN GOTO L49
L48:
  steps = steps + 1
  r = (r * 7 + 48 + 1) MOD 1009
  visits = (visits + 48) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L45
  IF r MOD 5 = 1 THEN GOTO L50
L49:
  steps = steps + 1
  r = (r * 7 + 49 + 1) MOD 1009
  visits = (visits + 49) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L46
  IF r MOD 5 = 1 THEN GOTO L51
L50:
  steps = steps + 1
  r = (r * 7 + 50 + 1) MOD 1009
  visits = (visits + 50) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L47
  IF r MOD 5 = 1 THEN GOTO L52
L51:
  steps = steps + 1
  r = (r * 7 + 51 + 1) MOD 1009
  visits = (visits + 51) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L48
  IF r MOD 5 = 1 THEN GOTO L53
L52:
  steps = steps + 1
  r = (r * 7 + 52 + 1) MOD 1009
  visits = (visits + 52) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L49
  IF r MOD 5 = 1 THEN GOTO L54
L53:
  steps = steps + 1
  r = (r * 7 + 53 + 1) MOD 1009
  visits = (visits + 53) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L50
  IF r MOD 5 = 1 THEN GOTO L55
L54:
  steps = steps + 1
  r = (r * 7 + 54 + 1) MOD 1009
  visits = (visits + 54) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L51
  IF r MOD 5 = 1 THEN GOTO L56
L55:
  steps = steps + 1
  r = (r * 7 + 55 + 1) MOD 1009
  visits = (visits + 55) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L52
  IF r MOD 5 = 1 THEN GOTO L57
L56:
  steps = steps + 1
  r = (r * 7 + 56 + 1) MOD 1009
  visits = (visits + 56) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L53
  IF r MOD 5 = 1 THEN GOTO L58
L57:
  steps = steps + 1
  r = (r * 7 + 57 + 1) MOD 1009
  visits = (visits + 57) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L54
  IF r MOD 5 = 1 THEN GOTO L59
L58:
  steps = steps + 1
  r = (r * 7 + 58 + 1) MOD 1009
  visits = (visits + 58) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L55
  IF r MOD 5 = 1 THEN GOTO L60
L59:
  steps = steps + 1
  r = (r * 7 + 59 + 1) MOD 1009
  visits = (visits + 59) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L56
  IF r MOD 5 = 1 THEN GOTO L61
L60:
  steps = steps + 1
  r = (r * 7 + 60 + 1) MOD 1009
  visits = (visits + 60) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L57
  IF r MOD 5 = 1 THEN GOTO L62
L61:
  steps = steps + 1
  r = (r * 7 + 61 + 1) MOD 1009
  visits = (visits + 61) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L58
  IF r MOD 5 = 1 THEN GOTO L63
L62:
  steps = steps + 1
  r = (r * 7 + 62 + 1) MOD 1009
  visits = (visits + 62) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L59
  IF r MOD 5 = 1 THEN GOTO L64
L63:
  steps = steps + 1
  r = (r * 7 + 63 + 1) MOD 1009
  visits = (visits + 63) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L60
  IF r MOD 5 = 1 THEN GOTO L65
L64:
  steps = steps + 1
  r = (r * 7 + 64 + 1) MOD 1009
  visits = (visits + 64) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L61
  IF r MOD 5 = 1 THEN GOTO L66
L65:
  steps = steps + 1
  r = (r * 7 + 65 + 1) MOD 1009
  visits = (visits + 65) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L62
  IF r MOD 5 = 1 THEN GOTO L67
L66:
  steps = steps + 1
  r = (r * 7 + 66 + 1) MOD 1009
  visits = (visits + 66) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L63
  IF r MOD 5 = 1 THEN GOTO L68
L67:
  steps = steps + 1
  r = (r * 7 + 67 + 1) MOD 1009
  visits = (visits + 67) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L64
  IF r MOD 5 = 1 THEN GOTO L69
L68:
  steps = steps + 1
  r = (r * 7 + 68 + 1) MOD 1009
  visits = (visits + 68) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L65
  IF r MOD 5 = 1 THEN GOTO L70
L69:
  steps = steps + 1
  r = (r * 7 + 69 + 1) MOD 1009
  visits = (visits + 69) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L66
  IF r MOD 5 = 1 THEN GOTO L71
L70:
  steps = steps + 1
  r = (r * 7 + 70 + 1) MOD 1009
  visits = (visits + 70) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L67
  IF r MOD 5 = 1 THEN GOTO L72
L71:
  steps = steps + 1
  r = (r * 7 + 71 + 1) MOD 1009
  visits = (visits + 71) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L68
  IF r MOD 5 = 1 THEN GOTO L73
L72:
  steps = steps + 1
  r = (r * 7 + 72 + 1) MOD 1009
  visits = (visits + 72) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L69
  IF r MOD 5 = 1 THEN GOTO L74
L73:
  steps = steps + 1
  r = (r * 7 + 73 + 1) MOD 1009
  visits = (visits + 73) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L70
  IF r MOD 5 = 1 THEN GOTO L75
L74:
  steps = steps + 1
  r = (r * 7 + 74 + 1) MOD 1009
  visits = (visits + 74) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L71
  IF r MOD 5 = 1 THEN GOTO L76
L75:
  steps = steps + 1
  r = (r * 7 + 75 + 1) MOD 1009
  visits = (visits + 75) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L72
  IF r MOD 5 = 1 THEN GOTO L77
L76:
  steps = steps + 1
  r = (r * 7 + 76 + 1) MOD 1009
  visits = (visits + 76) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L73
  IF r MOD 5 = 1 THEN GOTO L78
L77:
  steps = steps + 1
  r = (r * 7 + 77 + 1) MOD 1009
  visits = (visits + 77) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L74
  IF r MOD 5 = 1 THEN GOTO L79
L78:
  steps = steps + 1
  r = (r * 7 + 78 + 1) MOD 1009
  visits = (visits + 78) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L75
  IF r MOD 5 = 1 THEN GOTO L80
L79:
  steps = steps + 1
  r = (r * 7 + 79 + 1) MOD 1009
  visits = (visits + 79) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L76
  IF r MOD 5 = 1 THEN GOTO L81
L80:
  steps = steps + 1
  r = (r * 7 + 80 + 1) MOD 1009
  visits = (visits + 80) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L77
  IF r MOD 5 = 1 THEN GOTO L82
L81:
  steps = steps + 1
  r = (r * 7 + 81 + 1) MOD 1009
  visits = (visits + 81) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L78
  IF r MOD 5 = 1 THEN GOTO L83
L82:
  steps = steps + 1
  r = (r * 7 + 82 + 1) MOD 1009
  visits = (visits + 82) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L79
  IF r MOD 5 = 1 THEN GOTO L84
L83:
  steps = steps + 1
  r = (r * 7 + 83 + 1) MOD 1009
  visits = (visits + 83) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L80
  IF r MOD 5 = 1 THEN GOTO L85
L84:
  steps = steps + 1
  r = (r * 7 + 84 + 1) MOD 1009
  visits = (visits + 84) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L81
  IF r MOD 5 = 1 THEN GOTO L86
L85:
  steps = steps + 1
  r = (r * 7 + 85 + 1) MOD 1009
  visits = (visits + 85) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L82
  IF r MOD 5 = 1 THEN GOTO L87
L86:
  steps = steps + 1
  r = (r * 7 + 86 + 1) MOD 1009
  visits = (visits + 86) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L83
  IF r MOD 5 = 1 THEN GOTO L88
L87:
  steps = steps + 1
  r = (r * 7 + 87 + 1) MOD 1009
  visits = (visits + 87) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L84
  IF r MOD 5 = 1 THEN GOTO L89
L88:
  steps = steps + 1
  r = (r * 7 + 88 + 1) MOD 1009
  visits = (visits + 88) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L85
  IF r MOD 5 = 1 THEN GOTO L90
L89:
  steps = steps + 1
  r = (r * 7 + 89 + 1) MOD 1009
  visits = (visits + 89) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L86
  IF r MOD 5 = 1 THEN GOTO L91
L90:
  steps = steps + 1
  r = (r * 7 + 90 + 1) MOD 1009
  visits = (visits + 90) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L87
  IF r MOD 5 = 1 THEN GOTO L92
L91:
  steps = steps + 1
  r = (r * 7 + 91 + 1) MOD 1009
  visits = (visits + 91) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L88
  IF r MOD 5 = 1 THEN GOTO L93
L92:
  steps = steps + 1
  r = (r * 7 + 92 + 1) MOD 1009
  visits = (visits + 92) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L89
  IF r MOD 5 = 1 THEN GOTO L94
L93:
  steps = steps + 1
  r = (r * 7 + 93 + 1) MOD 1009
  visits = (visits + 93) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L90
  IF r MOD 5 = 1 THEN GOTO L95
L94:
  steps = steps + 1
  r = (r * 7 + 94 + 1) MOD 1009
  visits = (visits + 94) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L91
  IF r MOD 5 = 1 THEN GOTO L96
L95:
  steps = steps + 1
  r = (r * 7 + 95 + 1) MOD 1009
  visits = (visits + 95) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L92
  IF r MOD 5 = 1 THEN GOTO L97
L96:
  steps = steps + 1
  r = (r * 7 + 96 + 1) MOD 1009
  visits = (visits + 96) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L93
  IF r MOD 5 = 1 THEN GOTO L98
L97:
  steps = steps + 1
  r = (r * 7 + 97 + 1) MOD 1009
  visits = (visits + 97) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L94
  IF r MOD 5 = 1 THEN GOTO L99
L98:
  steps = steps + 1
  r = (r * 7 + 98 + 1) MOD 1009
  visits = (visits + 98) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L95
  IF r MOD 5 = 1 THEN GOTO L100
L99:
  steps = steps + 1
  r = (r * 7 + 99 + 1) MOD 1009
  visits = (visits + 99) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L96
  IF r MOD 5 = 1 THEN GOTO L101
L100:
  steps = steps + 1
  r = (r * 7 + 100 + 1) MOD 1009
  visits = (visits + 100) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L97
  IF r MOD 5 = 1 THEN GOTO L102
L101:
  steps = steps + 1
  r = (r * 7 + 101 + 1) MOD 1009
  visits = (visits + 101) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L98
  IF r MOD 5 = 1 THEN GOTO L103
L102:
  steps = steps + 1
  r = (r * 7 + 102 + 1) MOD 1009
  visits = (visits + 102) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L99
  IF r MOD 5 = 1 THEN GOTO L104
L103:
  steps = steps + 1
  r = (r * 7 + 103 + 1) MOD 1009
  visits = (visits + 103) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L100
  IF r MOD 5 = 1 THEN GOTO L105
L104:
  steps = steps + 1
  r = (r * 7 + 104 + 1) MOD 1009
  visits = (visits + 104) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L101
  IF r MOD 5 = 1 THEN GOTO L106
L105:
  steps = steps + 1
  r = (r * 7 + 105 + 1) MOD 1009
  visits = (visits + 105) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L102
  IF r MOD 5 = 1 THEN GOTO L107
L106:
  steps = steps + 1
  r = (r * 7 + 106 + 1) MOD 1009
  visits = (visits + 106) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L103
  IF r MOD 5 = 1 THEN GOTO L108
L107:
  steps = steps + 1
  r = (r * 7 + 107 + 1) MOD 1009
  visits = (visits + 107) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L104
  IF r MOD 5 = 1 THEN GOTO L109
L108:
  steps = steps + 1
  r = (r * 7 + 108 + 1) MOD 1009
  visits = (visits + 108) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L105
  IF r MOD 5 = 1 THEN GOTO L110
L109:
  steps = steps + 1
  r = (r * 7 + 109 + 1) MOD 1009
  visits = (visits + 109) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L106
  IF r MOD 5 = 1 THEN GOTO L111
L110:
  steps = steps + 1
  r = (r * 7 + 110 + 1) MOD 1009
  visits = (visits + 110) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L107
  IF r MOD 5 = 1 THEN GOTO L112
L111:
  steps = steps + 1
  r = (r * 7 + 111 + 1) MOD 1009
  visits = (visits + 111) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L108
  IF r MOD 5 = 1 THEN GOTO L113
L112:
  steps = steps + 1
  r = (r * 7 + 112 + 1) MOD 1009
  visits = (visits + 112) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L109
  IF r MOD 5 = 1 THEN GOTO L114
L113:
  steps = steps + 1
  r = (r * 7 + 113 + 1) MOD 1009
  visits = (visits + 113) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L110
  IF r MOD 5 = 1 THEN GOTO L115
L114:
  steps = steps + 1
  r = (r * 7 + 114 + 1) MOD 1009
  visits = (visits + 114) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L111
  IF r MOD 5 = 1 THEN GOTO L116
L115:
  steps = steps + 1
  r = (r * 7 + 115 + 1) MOD 1009
  visits = (visits + 115) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L112
  IF r MOD 5 = 1 THEN GOTO L117
L116:
  steps = steps + 1
  r = (r * 7 + 116 + 1) MOD 1009
  visits = (visits + 116) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L113
  IF r MOD 5 = 1 THEN GOTO L118
L117:
  steps = steps + 1
  r = (r * 7 + 117 + 1) MOD 1009
  visits = (visits + 117) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L114
  IF r MOD 5 = 1 THEN GOTO L119
L118:
  steps = steps + 1
  r = (r * 7 + 118 + 1) MOD 1009
  visits = (visits + 118) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L115
  IF r MOD 5 = 1 THEN GOTO L120
L119:
  steps = steps + 1
  r = (r * 7 + 119 + 1) MOD 1009
  visits = (visits + 119) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L116
  IF r MOD 5 = 1 THEN GOTO L121
L120:
  steps = steps + 1
  r = (r * 7 + 120 + 1) MOD 1009
  visits = (visits + 120) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L117
  IF r MOD 5 = 1 THEN GOTO L122
L121:
  steps = steps + 1
  r = (r * 7 + 121 + 1) MOD 1009
  visits = (visits + 121) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L118
  IF r MOD 5 = 1 THEN GOTO L123
L122:
  steps = steps + 1
  r = (r * 7 + 122 + 1) MOD 1009
  visits = (visits + 122) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L119
  IF r MOD 5 = 1 THEN GOTO L124
L123:
  steps = steps + 1
  r = (r * 7 + 123 + 1) MOD 1009
  visits = (visits + 123) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L120
  IF r MOD 5 = 1 THEN GOTO L125
L124:
  steps = steps + 1
  r = (r * 7 + 124 + 1) MOD 1009
  visits = (visits + 124) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L121
  IF r MOD 5 = 1 THEN GOTO L126
L125:
  steps = steps + 1
  r = (r * 7 + 125 + 1) MOD 1009
  visits = (visits + 125) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L122
  IF r MOD 5 = 1 THEN GOTO L127
L126:
  steps = steps + 1
  r = (r * 7 + 126 + 1) MOD 1009
  visits = (visits + 126) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L123
  IF r MOD 5 = 1 THEN GOTO L128
L127:
  steps = steps + 1
  r = (r * 7 + 127 + 1) MOD 1009
  visits = (visits + 127) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L124
  IF r MOD 5 = 1 THEN GOTO L129
L128:
  steps = steps + 1
  r = (r * 7 + 128 + 1) MOD 1009
  visits = (visits + 128) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L125
  IF r MOD 5 = 1 THEN GOTO L130
L129:
  steps = steps + 1
  r = (r * 7 + 129 + 1) MOD 1009
  visits = (visits + 129) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L126
  IF r MOD 5 = 1 THEN GOTO L131
L130:
  steps = steps + 1
  r = (r * 7 + 130 + 1) MOD 1009
  visits = (visits + 130) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L127
  IF r MOD 5 = 1 THEN GOTO L132
L131:
  steps = steps + 1
  r = (r * 7 + 131 + 1) MOD 1009
  visits = (visits + 131) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L128
  IF r MOD 5 = 1 THEN GOTO L133
L132:
  steps = steps + 1
  r = (r * 7 + 132 + 1) MOD 1009
  visits = (visits + 132) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L129
  IF r MOD 5 = 1 THEN GOTO L134
L133:
  steps = steps + 1
  r = (r * 7 + 133 + 1) MOD 1009
  visits = (visits + 133) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L130
  IF r MOD 5 = 1 THEN GOTO L135
L134:
  steps = steps + 1
  r = (r * 7 + 134 + 1) MOD 1009
  visits = (visits + 134) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L131
  IF r MOD 5 = 1 THEN GOTO L136
L135:
  steps = steps + 1
  r = (r * 7 + 135 + 1) MOD 1009
  visits = (visits + 135) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L132
  IF r MOD 5 = 1 THEN GOTO L137
L136:
  steps = steps + 1
  r = (r * 7 + 136 + 1) MOD 1009
  visits = (visits + 136) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L133
  IF r MOD 5 = 1 THEN GOTO L138
L137:
  steps = steps + 1
  r = (r * 7 + 137 + 1) MOD 1009
  visits = (visits + 137) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L134
  IF r MOD 5 = 1 THEN GOTO L139
L138:
  steps = steps + 1
  r = (r * 7 + 138 + 1) MOD 1009
  visits = (visits + 138) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L135
  IF r MOD 5 = 1 THEN GOTO L140
L139:
  steps = steps + 1
  r = (r * 7 + 139 + 1) MOD 1009
  visits = (visits + 139) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L136
  IF r MOD 5 = 1 THEN GOTO L141
L140:
  steps = steps + 1
  r = (r * 7 + 140 + 1) MOD 1009
  visits = (visits + 140) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L137
  IF r MOD 5 = 1 THEN GOTO L142
L141:
  steps = steps + 1
  r = (r * 7 + 141 + 1) MOD 1009
  visits = (visits + 141) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L138
  IF r MOD 5 = 1 THEN GOTO L143
L142:
  steps = steps + 1
  r = (r * 7 + 142 + 1) MOD 1009
  visits = (visits + 142) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L139
  IF r MOD 5 = 1 THEN GOTO L144
L143:
  steps = steps + 1
  r = (r * 7 + 143 + 1) MOD 1009
  visits = (visits + 143) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L140
  IF r MOD 5 = 1 THEN GOTO L145
L144:
  steps = steps + 1
  r = (r * 7 + 144 + 1) MOD 1009
  visits = (visits + 144) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L141
  IF r MOD 5 = 1 THEN GOTO L146
L145:
  steps = steps + 1
  r = (r * 7 + 145 + 1) MOD 1009
  visits = (visits + 145) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L142
  IF r MOD 5 = 1 THEN GOTO L147
L146:
  steps = steps + 1
  r = (r * 7 + 146 + 1) MOD 1009
  visits = (visits + 146) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L143
  IF r MOD 5 = 1 THEN GOTO L148
L147:
  steps = steps + 1
  r = (r * 7 + 147 + 1) MOD 1009
  visits = (visits + 147) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L144
  IF r MOD 5 = 1 THEN GOTO L149
L148:
  steps = steps + 1
  r = (r * 7 + 148 + 1) MOD 1009
  visits = (visits + 148) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L145
  IF r MOD 5 = 1 THEN GOTO L150
L149:
  steps = steps + 1
  r = (r * 7 + 149 + 1) MOD 1009
  visits = (visits + 149) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L146
  IF r MOD 5 = 1 THEN GOTO L151
L150:
  steps = steps + 1
  r = (r * 7 + 150 + 1) MOD 1009
  visits = (visits + 150) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L147
  IF r MOD 5 = 1 THEN GOTO L152
L151:
  steps = steps + 1
  r = (r * 7 + 151 + 1) MOD 1009
  visits = (visits + 151) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L148
  IF r MOD 5 = 1 THEN GOTO L153
L152:
  steps = steps + 1
  r = (r * 7 + 152 + 1) MOD 1009
  visits = (visits + 152) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L149
  IF r MOD 5 = 1 THEN GOTO L154
L153:
  steps = steps + 1
  r = (r * 7 + 153 + 1) MOD 1009
  visits = (visits + 153) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L150
  IF r MOD 5 = 1 THEN GOTO L155
L154:
  steps = steps + 1
  r = (r * 7 + 154 + 1) MOD 1009
  visits = (visits + 154) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L151
  IF r MOD 5 = 1 THEN GOTO L156
L155:
  steps = steps + 1
  r = (r * 7 + 155 + 1) MOD 1009
  visits = (visits + 155) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L152
  IF r MOD 5 = 1 THEN GOTO L157
L156:
  steps = steps + 1
  r = (r * 7 + 156 + 1) MOD 1009
  visits = (visits + 156) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L153
  IF r MOD 5 = 1 THEN GOTO L158
L157:
  steps = steps + 1
  r = (r * 7 + 157 + 1) MOD 1009
  visits = (visits + 157) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L154
  IF r MOD 5 = 1 THEN GOTO L159
L158:
  steps = steps + 1
  r = (r * 7 + 158 + 1) MOD 1009
  visits = (visits + 158) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L155
  IF r MOD 5 = 1 THEN GOTO L160
L159:
  steps = steps + 1
  r = (r * 7 + 159 + 1) MOD 1009
  visits = (visits + 159) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L156
  IF r MOD 5 = 1 THEN GOTO L161
L160:
  steps = steps + 1
  r = (r * 7 + 160 + 1) MOD 1009
  visits = (visits + 160) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L157
  IF r MOD 5 = 1 THEN GOTO L162
L161:
  steps = steps + 1
  r = (r * 7 + 161 + 1) MOD 1009
  visits = (visits + 161) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L158
  IF r MOD 5 = 1 THEN GOTO L163
L162:
  steps = steps + 1
  r = (r * 7 + 162 + 1) MOD 1009
  visits = (visits + 162) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L159
  IF r MOD 5 = 1 THEN GOTO L164
L163:
  steps = steps + 1
  r = (r * 7 + 163 + 1) MOD 1009
  visits = (visits + 163) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L160
  IF r MOD 5 = 1 THEN GOTO L165
L164:
  steps = steps + 1
  r = (r * 7 + 164 + 1) MOD 1009
  visits = (visits + 164) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L161
  IF r MOD 5 = 1 THEN GOTO L166
L165:
  steps = steps + 1
  r = (r * 7 + 165 + 1) MOD 1009
  visits = (visits + 165) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L162
  IF r MOD 5 = 1 THEN GOTO L167
L166:
  steps = steps + 1
  r = (r * 7 + 166 + 1) MOD 1009
  visits = (visits + 166) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L163
  IF r MOD 5 = 1 THEN GOTO L168
L167:
  steps = steps + 1
  r = (r * 7 + 167 + 1) MOD 1009
  visits = (visits + 167) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L164
  IF r MOD 5 = 1 THEN GOTO L169
L168:
  steps = steps + 1
  r = (r * 7 + 168 + 1) MOD 1009
  visits = (visits + 168) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L165
  IF r MOD 5 = 1 THEN GOTO L170
L169:
  steps = steps + 1
  r = (r * 7 + 169 + 1) MOD 1009
  visits = (visits + 169) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L166
  IF r MOD 5 = 1 THEN GOTO L171
L170:
  steps = steps + 1
  r = (r * 7 + 170 + 1) MOD 1009
  visits = (visits + 170) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L167
  IF r MOD 5 = 1 THEN GOTO L172
L171:
  steps = steps + 1
  r = (r * 7 + 171 + 1) MOD 1009
  visits = (visits + 171) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L168
  IF r MOD 5 = 1 THEN GOTO L173
L172:
  steps = steps + 1
  r = (r * 7 + 172 + 1) MOD 1009
  visits = (visits + 172) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L169
  IF r MOD 5 = 1 THEN GOTO L174
L173:
  steps = steps + 1
  r = (r * 7 + 173 + 1) MOD 1009
  visits = (visits + 173) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L170
  IF r MOD 5 = 1 THEN GOTO L175
L174:
  steps = steps + 1
  r = (r * 7 + 174 + 1) MOD 1009
  visits = (visits + 174) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L171
  IF r MOD 5 = 1 THEN GOTO L176
L175:
  steps = steps + 1
  r = (r * 7 + 175 + 1) MOD 1009
  visits = (visits + 175) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L172
  IF r MOD 5 = 1 THEN GOTO L177
L176:
  steps = steps + 1
  r = (r * 7 + 176 + 1) MOD 1009
  visits = (visits + 176) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L173
  IF r MOD 5 = 1 THEN GOTO L178
L177:
  steps = steps + 1
  r = (r * 7 + 177 + 1) MOD 1009
  visits = (visits + 177) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L174
  IF r MOD 5 = 1 THEN GOTO L179
L178:
  steps = steps + 1
  r = (r * 7 + 178 + 1) MOD 1009
  visits = (visits + 178) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L175
  IF r MOD 5 = 1 THEN GOTO L180
L179:
  steps = steps + 1
  r = (r * 7 + 179 + 1) MOD 1009
  visits = (visits + 179) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L176
  IF r MOD 5 = 1 THEN GOTO L181
L180:
  steps = steps + 1
  r = (r * 7 + 180 + 1) MOD 1009
  visits = (visits + 180) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L177
  IF r MOD 5 = 1 THEN GOTO L182
L181:
  steps = steps + 1
  r = (r * 7 + 181 + 1) MOD 1009
  visits = (visits + 181) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L178
  IF r MOD 5 = 1 THEN GOTO L183
L182:
  steps = steps + 1
  r = (r * 7 + 182 + 1) MOD 1009
  visits = (visits + 182) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L179
  IF r MOD 5 = 1 THEN GOTO L184
L183:
  steps = steps + 1
  r = (r * 7 + 183 + 1) MOD 1009
  visits = (visits + 183) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L180
  IF r MOD 5 = 1 THEN GOTO L185
L184:
  steps = steps + 1
  r = (r * 7 + 184 + 1) MOD 1009
  visits = (visits + 184) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L181
  IF r MOD 5 = 1 THEN GOTO L186
L185:
  steps = steps + 1
  r = (r * 7 + 185 + 1) MOD 1009
  visits = (visits + 185) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L182
  IF r MOD 5 = 1 THEN GOTO L187
L186:
  steps = steps + 1
  r = (r * 7 + 186 + 1) MOD 1009
  visits = (visits + 186) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L183
  IF r MOD 5 = 1 THEN GOTO L188
L187:
  steps = steps + 1
  r = (r * 7 + 187 + 1) MOD 1009
  visits = (visits + 187) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L184
  IF r MOD 5 = 1 THEN GOTO L189
L188:
  steps = steps + 1
  r = (r * 7 + 188 + 1) MOD 1009
  visits = (visits + 188) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L185
  IF r MOD 5 = 1 THEN GOTO L190
L189:
  steps = steps + 1
  r = (r * 7 + 189 + 1) MOD 1009
  visits = (visits + 189) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L186
  IF r MOD 5 = 1 THEN GOTO L191
L190:
  steps = steps + 1
  r = (r * 7 + 190 + 1) MOD 1009
  visits = (visits + 190) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L187
  IF r MOD 5 = 1 THEN GOTO L192
L191:
  steps = steps + 1
  r = (r * 7 + 191 + 1) MOD 1009
  visits = (visits + 191) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L188
  IF r MOD 5 = 1 THEN GOTO L193
L192:
  steps = steps + 1
  r = (r * 7 + 192 + 1) MOD 1009
  visits = (visits + 192) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L189
  IF r MOD 5 = 1 THEN GOTO L194
L193:
  steps = steps + 1
  r = (r * 7 + 193 + 1) MOD 1009
  visits = (visits + 193) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L190
  IF r MOD 5 = 1 THEN GOTO L195
L194:
  steps = steps + 1
  r = (r * 7 + 194 + 1) MOD 1009
  visits = (visits + 194) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L191
  IF r MOD 5 = 1 THEN GOTO L196
L195:
  steps = steps + 1
  r = (r * 7 + 195 + 1) MOD 1009
  visits = (visits + 195) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L192
  IF r MOD 5 = 1 THEN GOTO L197
L196:
  steps = steps + 1
  r = (r * 7 + 196 + 1) MOD 1009
  visits = (visits + 196) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L193
  IF r MOD 5 = 1 THEN GOTO L198
L197:
  steps = steps + 1
  r = (r * 7 + 197 + 1) MOD 1009
  visits = (visits + 197) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L194
  IF r MOD 5 = 1 THEN GOTO L199
L198:
  steps = steps + 1
  r = (r * 7 + 198 + 1) MOD 1009
  visits = (visits + 198) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L195
  IF r MOD 5 = 1 THEN GOTO L199
L199:
  steps = steps + 1
  r = (r * 7 + 199 + 1) MOD 1009
  visits = (visits + 199) MOD 100003
  IF steps > 30000 THEN GOTO done
  IF r MOD 7 = 0 THEN GOTO L196
  IF r MOD 5 = 1 THEN GOTO L199
done:
  PRINT "r="; r; " steps="; steps; " visits="; visits
END FUNCTION
