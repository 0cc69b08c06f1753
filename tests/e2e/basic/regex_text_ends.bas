' REGEXPR and REGREPL find "$" at the end of a text and "^" at its start,
' also where no character of the text is matched: REGEXPR gives the
' position just past the last character, and REGREPL puts the replacement
' there.
FUNCTION PBMAIN() AS LONG
  PRINT "["; REGREPL("abc", "$", "-"); "] "; REGEXPR("abc", "$")
  PRINT "["; REGREPL("abc", "^", "-"); "] "; REGEXPR("abc", "^")
  PRINT "["; REGREPL("", "$", "-"); "] "; REGEXPR("", "$")
  PRINT "["; REGREPL("abc", "c$", "-"); "] "; REGEXPR("abc", "c$")
  PRINT "["; REGREPL("abc", "b$", "-"); "] "; REGEXPR("abc", "b$")
  PRINT "["; REGREPL("abc", "^b", "-"); "] "; REGEXPR("abc", "^b")
  PRINT "["; REGREPL("a b", "\s*$", "!"); "] "; REGEXPR("a b  ", "\s*$")
  PRINT "["; REGREPL("xyz", "x|$", "-"); "] "; MATCH("abc", "abc$")
END FUNCTION
