' Field parsing and ranges: each line prints the folded result of constant
' arguments, then the run-time result of the same values in variables.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, d AS STRING, t AS STRING, f AS LONG, n AS LONG

  s = "a,b,c" : d = "," : f = 2
  PRINT "parse$ [" + PARSE$("a,b,c", ",", 2) + "] [" + PARSE$(s, d, f) + "]"
  f = 4
  PRINT "parse$ past last [" + PARSE$("a,b,c", ",", 4) + "] [" + PARSE$(s, d, f) + "]"
  f = 0
  PRINT "parse$ field 0 [" + PARSE$("a,b,c", ",", 0) + "] [" + PARSE$(s, d, f) + "]"
  s = "a::b" : d = "::" : f = 2
  PRINT "parse$ long delimiter [" + PARSE$("a::b", "::", 2) + "] [" + PARSE$(s, d, f) + "]"
  s = "x" : d = "" : f = 1
  PRINT "parse$ empty delimiter [" + PARSE$("x", "", 1) + "] [" + PARSE$(s, d, f) + "]"
  s = "a,,c" : d = "," : f = 2
  PRINT "parse$ empty field [" + PARSE$("a,,c", ",", 2) + "] [" + PARSE$(s, d, f) + "]"
  f = 3
  PRINT "parse$ binary [" + PARSE$(s, d, f, 1) + "]"
  PRINT "parsecount " + STR$(PARSECOUNT("a,,c", ",")) + " " + STR$(PARSECOUNT(s, d)) + " " + STR$(PARSECOUNT(s, d, 1))
  d = ""
  PRINT "parsecount empty delimiter " + STR$(PARSECOUNT(s, d))

  s = "hello" : f = 2 : n = 3
  PRINT "extract$ [" + EXTRACT$("hello", 2, 3) + "] [" + EXTRACT$(s, f, n) + "]"
  f = 0 : n = 2
  PRINT "extract$ start 0 [" + EXTRACT$("hello", 0, 2) + "] [" + EXTRACT$(s, f, n) + "]"
  f = 4 : n = 10
  PRINT "extract$ long [" + EXTRACT$("hello", 4, 10) + "] [" + EXTRACT$(s, f, n) + "]"
  f = 9 : n = 1
  PRINT "extract$ past end [" + EXTRACT$("hello", 9, 1) + "] [" + EXTRACT$(s, f, n) + "]"

  f = 3
  PRINT "remain$ [" + REMAIN$("hello", 3) + "] [" + REMAIN$(s, f) + "]"
  f = 0
  PRINT "remain$ start 0 [" + REMAIN$("hello", 0) + "] [" + REMAIN$(s, f) + "]"
  f = 6
  PRINT "remain$ past end [" + REMAIN$("hello", 6) + "] [" + REMAIN$(s, f) + "]"

  f = 2 : n = 2
  PRINT "remove$ [" + REMOVE$("hello", 2, 2) + "] [" + REMOVE$(s, f, n) + "]"
  f = 0 : n = 1
  PRINT "remove$ start 0 [" + REMOVE$("hello", 0, 1) + "] [" + REMOVE$(s, f, n) + "]"
  f = 9
  PRINT "remove$ past end [" + REMOVE$("hello", 9, 1) + "] [" + REMOVE$(s, f, n) + "]"
  f = 4 : n = 99
  PRINT "remove$ long [" + REMOVE$("hello", 4, 99) + "] [" + REMOVE$(s, f, n) + "]"
  n = -2
  PRINT "remove$ negative count [" + REMOVE$("hello", 4, -2) + "] [" + REMOVE$(s, f, n) + "]"

  s = "a-b-c" : d = "-"
  PRINT "retain$ [" + RETAIN$(s, d) + "] [" + RETAIN$("a-b-c", "-") + "]"
  s = "hello" : d = "lo"
  PRINT "scan$ " + STR$(ASC(SCAN$("hello", "lo"))) + " " + STR$(ASC(SCAN$(s, d)))
  d = "xyz"
  PRINT "scan$ none [" + SCAN$("hello", "xyz") + "] [" + SCAN$(s, d) + "]"
  s = "x;y;z" : d = ";"
  PRINT "split " + STR$(SPLIT(s, 0, d))
  PRINT "build$ [" + BUILD$(s) + "]"
END FUNCTION
