' A text keeps its own length wherever it goes, while outside code sees
' its bytes as a C string: a DLL measures and writes a text through
' STRPTR, a text keeps its length after a DLL writes a shorter C string
' into it, a STRINGZ buffer holds the bytes up to the first zero byte, and
' VARIANTs, records and arrays keep zero bytes.
DECLARE FUNCTION lstrlenA LIB "kernel32.dll" ALIAS "lstrlenA" (BYVAL p AS QUAD) AS LONG
DECLARE FUNCTION lstrcpyA LIB "kernel32.dll" ALIAS "lstrcpyA" (BYVAL d AS QUAD, BYVAL s AS QUAD) AS QUAD

TYPE Pair
  tag AS STRING
  note AS STRINGZ * 8
END TYPE

FUNCTION Shown(BYVAL s AS STRING) AS STRING
  LOCAL i AS LONG, r AS STRING
  FOR i = 1 TO LEN(s)
    IF ASC(s, i) = 0 THEN r = r & "<0>" ELSE r = r & MID$(s, i, 1)
  NEXT i
  FUNCTION = r
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, buf AS STRING, z AS STRINGZ * 8, v AS VARIANT, p AS Pair
  DIM a(2) AS STRING

  s = "ab" & CHR$(0) & "cd"
  PRINT "len="; LEN(s); " c length="; lstrlenA(STRPTR(s)); " constant c length="; lstrlenA(STRPTR("xyz"))

  buf = SPACE$(8)
  lstrcpyA STRPTR(buf), STRPTR("hi")
  PRINT "written len="; LEN(buf); " zero at="; INSTR(buf, CHR$(0)); " text="; Shown(buf)
  PRINT "cut="; LEFT$(buf, INSTR(buf, CHR$(0)) - 1)

  z = s
  PRINT "stringz="; z; " len="; LEN(z)
  z = "0123456789"
  PRINT "stringz cut="; z; " len="; LEN(z)
  s = z & "!"
  PRINT "from stringz="; s

  v = "v" & CHR$(0) & "w"
  s = v
  PRINT "variant="; Shown(s); " len="; LEN(s)

  p.tag = "t" & CHR$(0) & "u"
  p.note = "n" & CHR$(0) & "o"
  PRINT "field="; Shown(p.tag); " stringz field="; p.note; " len="; LEN(p.note)

  a(1) = CHR$(0, 0) & "e"
  a(2) = a(1) & a(1)
  PRINT "element="; Shown(a(2)); " len="; LEN(a(2))
END FUNCTION
