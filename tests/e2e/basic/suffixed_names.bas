' Variables declared with a type suffix are reached by the name as declared
' and by the bare name: doubled suffixes ($$, !!, &&, %%, ??), @ and ?#, a
' list of suffixed names on one DIM line, and INCR, DECR, SWAP, MID$ and
' REPLACE statements, a FOR counter and array elements written with the
' suffix.
FUNCTION Shout(BYVAL s AS STRING) AS STRING
  FUNCTION = UCASE$(s) + "!"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM t$$, w@, n&&, k%%
  LOCAL f!!, e?#, x??
  t$$ = "wide" : w@ = 2.5 : n&& = 5 : k%% = 7 : f!! = 1.5 : e?# = 3 : x?? = 0.25
  PRINT "len(t$$)="; LEN(t$$); " t$$="; t$$; " t="; t
  t$$ = t$$ + " text" : PRINT "t$$="; t$$; " shout="; Shout(t$$)
  PRINT "w@*10="; w@ * 10; " w*10="; w * 10; " f!!*10="; f!! * 10; " x??*100="; x?? * 100
  PRINT "e?#="; e?#; " e?#*2="; e?# * 2; " e="; e
  INCR w@ : DECR n&& : INCR k%%, 3
  PRINT "w@*10="; w@ * 10; " n&&="; n&&; " k%%="; k%%
  SWAP n&&, k%%
  PRINT "n&&="; n&&; " k%%="; k%%
  DIM names$(2) AS STRING
  names$(0) = "ann" : names$(1) = "bob" : names(2) = "cy"
  PRINT "names="; names$(0); ","; names(1); ","; names$(2); " left$="; LEFT$(names$(1), 2)
  MID$(t$$, 1, 1) = "W" : REPLACE "e" WITH "E" IN t$$
  PRINT "t$$="; t$$
  LOCAL i&, joined$
  FOR i& = 2 TO 0 STEP -1 : joined$ = joined$ + names$(i&) : NEXT
  PRINT "joined$="; joined$; " i="; i
END FUNCTION
