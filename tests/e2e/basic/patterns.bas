' LIKE and ALIKE patterns, and the regular expressions of MATCH, REGEXPR and
' REGREPL, on constants and on variables.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, p AS STRING, n AS LONG

  ' LIKE: "*" any run, "?" one byte, "#" one digit, anything else itself.
  s = "abc"
  PRINT "like"; ("abc" LIKE "a*"); ("abc" LIKE "*c"); ("abc" LIKE "a?c"); ("abc" LIKE "*"); ("abc" LIKE "ab")
  p = "a*" : PRINT "like vars"; (s LIKE p);
  p = "*c" : PRINT (s LIKE p);
  p = "a?c" : PRINT (s LIKE p);
  p = "*" : PRINT (s LIKE p);
  p = "ab" : PRINT (s LIKE p);
  p = "a?" : PRINT (s LIKE p)
  s = "a1" : p = "a#"
  PRINT "digit"; (s LIKE p); ("ab" LIKE "a#")
  s = "ABC" : p = "abc"
  PRINT "case"; (s LIKE p); (s ALIKE p); ("ABC" ALIKE "a?C")
  s = "" : p = ""
  PRINT "empty"; (s LIKE p); (s LIKE "**"); ("" LIKE "?"); ("x" LIKE "")
  s = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"
  PRINT "many stars"; (s LIKE "*a*a*a*a*a*a*a*a*a*a*a*a*c"); (s LIKE "*a*a*a*a*a*a*a*a*a*a*a*a*b")
  PRINT "builtins"; LIKE("abc", "a*"); ALIKE("ABC", "abc"); LIKE("abc", "b*")

  ' Regular expressions: REGEXPR gives the position of the leftmost match.
  s = "the cat sat" : p = "[cs]at"
  PRINT "regexpr"; REGEXPR(s, p); REGEXPR(s, "^the"); REGEXPR(s, "^cat"); REGEXPR(s, "t$"); REGEXPR(s, "dog")
  PRINT "classes"; REGEXPR("ab12", "\d+"); REGEXPR("ab 12", "\s"); REGEXPR("  x", "\w"); REGEXPR("abc", "[^a-b]")
  PRINT "match"; MATCH("aaa", "a*"); MATCH("ab", "a*"); MATCH("abab", "(ab)+"); MATCH("ac", "a(b|c)"); MATCH("a", "ab?")
  s = "one two  three" : p = " +"
  PRINT "regrepl [" + REGREPL(s, p, "_") + "] [" + REGREPL("aaa", "a*", "x") + "] [" + REGREPL("abc", "x*", "-") + "]"
  PRINT "longest [" + REGREPL("aaab", "a|aa|aaa", "<>") + "] [" + REGREPL("a.b", "\.", ",") + "]"
  ' The leftmost match wins over one that ends first.
  PRINT "leftmost"; REGEXPR("abcd", "abcd|c"); " [" + REGREPL("abcd", "abcd|c", "X") + "]"
  ' One pass over a long text that has no match.
  s = STRING$(200000, "a")
  PRINT "long"; REGEXPR(s, "a*b"); MATCH(s, "a*"); (s LIKE "*b")
  ' A malformed pattern matches nothing.
  PRINT "malformed"; REGEXPR("a(b", "(b"); REGEXPR("a", "*")
  ' Between two integers there is no text: 0, constants or not.
  n = 5
  PRINT "numbers"; (n LIKE 5); (n ALIKE n); (5 LIKE 5)
END FUNCTION
