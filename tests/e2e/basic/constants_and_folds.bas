' Constants and folds: SIZEOF reads the text up to its own ")" as a type,
' also inside a longer expression, and gives a TYPE's record size; a text
' equate yields its text without the quotes, a joined one its joined text; REPEAT$
' of constants folds; a SPACE$ too long to fold is built at run time; deep
' but bounded parentheses fold.
$NAME = "Zed"
$PLAIN = "Plain" + " text"
%COUNT = 3
TYPE Rec
  a AS LONG
  b AS BYTE
  c AS DOUBLE
END TYPE
UNION Both
  q AS QUAD
  w AS WORD
END UNION

FUNCTION PBMAIN() AS LONG
  PRINT "sizeof "; SIZEOF(LONG) + SIZEOF(LONG); " "; SIZEOF(LONG) + SIZEOF(BYTE); " "; 2 * SIZEOF(DWORD)
  PRINT "records "; SIZEOF(Rec); " "; SIZEOF(Both); " "; SIZEOF(STRINGZ * 20); " "; SIZEOF(WORD)
  PRINT "equates "; $NAME; " "; $PLAIN; " "; %COUNT; " "; LEN($NAME)
  PRINT "repeat "; REPEAT$(%COUNT, "ab"); " "; LEN(REPEAT$(2, $NAME)); " "; LEN(REPEAT$(10000, "xy"))
  PRINT "space "; LEN(SPACE$(2000000)); " "; LEN(SPACE$(3) + "x")
  PRINT "nested "; ((((((((((((((((((((1 + 2)))))))))))))))))))) * 3
END FUNCTION
