' The second source of two_sources: no PBMAIN, only routines and a GLOBAL.
GLOBAL calls AS LONG
FUNCTION Triple(BYVAL x AS LONG) AS LONG
  FUNCTION = x * 3
END FUNCTION
FUNCTION Shout(BYVAL s AS STRING) AS STRING
  FUNCTION = UCASE$(s) + "!"
END FUNCTION
SUB Count()
  INCR calls
  PRINT "count"; calls
END SUB
