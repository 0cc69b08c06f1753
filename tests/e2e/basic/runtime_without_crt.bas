' A program that uses the text routines of the run-time object links and
' runs without any C run-time DLL: the object needs no C library.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING, w AS WSTRINGZ * 16, x AS DOUBLE, n AS LONG
  s = "  one,two,three  "
  s = TRIM$(s)
  PRINT "[" + s + "] " + STR$(INSTR(s, "two")) + " " + STR$(PARSECOUNT(s, ","))
  PRINT "[" + PARSE$(s, ",", 3) + "] [" + REPLACE$(s, ",", ";") + "] [" + MCASE$(s, 3) + "]"
  x = 2.5
  n = 42
  PRINT FORMAT$(x) + " " + FORMAT$(n, "0000") + " " + USING$("#,###", 1234567) + " " + STR$(VAL("3.7"))
  PRINT (s LIKE "one*") ; REGEXPR(s, "t[a-z]+e")
  PRINT ERROR$(53) + " " + GUID$(GUID$("{00112233-4455-6677-8899-aabbccddeeff}"))
  w = "wide"
  PRINT w + " " + UCODE$("A")
  PRINT USING "$##.##"; 7
END FUNCTION
