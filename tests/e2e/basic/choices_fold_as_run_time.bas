' CHOOSE, SWITCH and IIF give the same value whether their index or
' conditions are constants (the pick is made while compiling) or
' variables (the pick is made at run time), side by side: texts that pick
' nothing give the empty text, numbers that pick nothing give 0, and
' numbers among which one is a float give a float (a VARIANT given the
' pick holds a DOUBLE, type 5), whichever choice is picked.
FUNCTION PBMAIN() AS LONG
  LOCAL k AS LONG, z AS LONG, one AS LONG
  LOCAL t AS STRING
  LOCAL v AS VARIANT
  k = 3 : z = 0 : one = 1
  t = CHOOSE(3, "x", "y") : PRINT "choose none const=["; t; "]"
  t = CHOOSE(k, "x", "y") : PRINT "choose none var=["; t; "]"
  t = CHOOSE(0, "x", "y") : PRINT "choose zero const=["; t; "]"
  t = CHOOSE(z, "x", "y") : PRINT "choose zero var=["; t; "]"
  t = CHOOSE(2, "x", "y") : PRINT "choose 2 const=["; t; "]"
  k = 2
  t = CHOOSE(k, "x", "y") : PRINT "choose 2 var=["; t; "]"
  t = SWITCH(0, "x", 0, "y") : PRINT "switch none const=["; t; "]"
  t = SWITCH(z, "x", z, "y") : PRINT "switch none var=["; t; "]"
  t = SWITCH(0, "x", 1, "y") : PRINT "switch second const=["; t; "]"
  t = SWITCH(z, "x", one, "y") : PRINT "switch second var=["; t; "]"
  PRINT "switch numbers none const="; SWITCH(0, 5, 0, 6)
  PRINT "switch numbers none var="; SWITCH(z, 5, z, 6)
  PRINT "switch numbers const="; SWITCH(0, 5, 1, 6)
  PRINT "switch numbers var="; SWITCH(z, 5, one, 6)
  PRINT "choose numbers none const="; CHOOSE(9, 1, 2)
  k = 9
  PRINT "choose numbers none var="; CHOOSE(k, 1, 2)
  v = CHOOSE(1, 7, 2.5) : PRINT "choose float kind const="; VARIANTVT(v); " "; VARIANT#(v)
  k = 1
  v = CHOOSE(k, 7, 2.5) : PRINT "choose float kind var="; VARIANTVT(v); " "; VARIANT#(v)
  v = SWITCH(1, 7, 0, 2.5) : PRINT "switch float kind const="; VARIANTVT(v); " "; VARIANT#(v)
  v = SWITCH(one, 7, z, 2.5) : PRINT "switch float kind var="; VARIANTVT(v); " "; VARIANT#(v)
  v = IIF(1, 7, 2.5) : PRINT "iif float kind const="; VARIANTVT(v); " "; VARIANT#(v)
  v = IIF(one, 7, 2.5) : PRINT "iif float kind var="; VARIANTVT(v); " "; VARIANT#(v)
  v = CHOOSE(1, 7, 8) : PRINT "choose whole kind const="; VARIANTVT(v)
  v = CHOOSE(k, 7, 8) : PRINT "choose whole kind var="; VARIANTVT(v)
  PRINT "iif half const="; IIF(0.5, "true", "false"); " var="; IIF(one / 2, "true", "false")
END FUNCTION
