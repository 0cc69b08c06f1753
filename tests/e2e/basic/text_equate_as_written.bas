' A text equate whose value is no expression holds its text as written,
' as the equate table keeps it: `$T = Plain text` (Plain names nothing)
' is the text "Plain text", as the quoted form is, and a joined quoted
' value is the joined text.
$T = Plain text
$QUOTED = "Plain text"
$JOINED = "Plain" + " " + "text"

FUNCTION PBMAIN() AS LONG
  PRINT "plain=["; $T; "] len="; LEN($T)
  PRINT "quoted=["; $QUOTED; "]"
  PRINT "joined=["; $JOINED; "]"
  PRINT "same="; ($T = $QUOTED) AND ($QUOTED = $JOINED)
END FUNCTION
