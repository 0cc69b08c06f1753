' A VARIANT holding text gives that text wherever a text is taken: PRINT,
' LEN, INSTR, UCASE$, LEFT$, MID$, a STRING parameter, a STRINGZ, SELECT
' CASE; the VARIANT builtins and a VARIANT parameter still get the VARIANT
' itself. A number VARIANT gives its decimal text.
SUB Show(BYVAL t AS STRING)
  PRINT "param=["; t; "]"
END SUB

FUNCTION Kind(BYVAL x AS VARIANT) AS LONG
  FUNCTION = VARIANTVT(x)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, s AS STRING, z AS STRINGZ * 8
  v = "Hello, world"
  PRINT "print=["; v; "]"
  PRINT "len="; LEN(v); " instr="; INSTR(v, "world"); " instr3="; INSTR(3, v, "o")
  PRINT "ucase=["; UCASE$(v); "] left=["; LEFT$(v, 5); "] mid=["; MID$(v, 8); "]"
  Show v
  z = v
  PRINT "stringz=["; z; "]"
  s = v & "!"
  PRINT "joined=["; s; "]"
  SELECT CASE v
    CASE "Hello, world" : PRINT "select: matched"
    CASE ELSE : PRINT "select: no match"
  END SELECT
  IF v = "Hello, world" THEN PRINT "compare: equal"
  PRINT "variant$=["; VARIANT$(v); "] vt="; VARIANTVT(v); " param vt="; Kind(v)
  v = ""
  PRINT "empty len="; LEN(v); " vt="; VARIANTVT(v)
  v = 42
  PRINT "number as text len="; LEN(v); " vt="; VARIANTVT(v); " value="; VARIANT#(v)
END FUNCTION
