' TRIM$, LTRIM$ and RTRIM$ of variables run in the run-time object.
FUNCTION PBMAIN() AS LONG
  LOCAL s AS STRING
  s = "  hi there  "
  PRINT "[" + TRIM$(s) + "]"
  PRINT "[" + LTRIM$(s) + "]"
  PRINT "[" + RTRIM$(s) + "]"
  s = ""
  PRINT "[" + TRIM$(s) + "]"
  s = "   "
  PRINT "[" + TRIM$(s) + "]"
END FUNCTION
