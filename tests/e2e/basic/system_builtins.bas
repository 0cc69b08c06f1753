' SHELL runs a command text through the command processor and gives its
' exit code; ISWIN, METRICS, and the object-handle tests on variables.
FUNCTION PBMAIN() AS LONG
  LOCAL command AS STRING, code AS LONG, handle AS QUAD, index AS LONG

  command = "echo shell says hi"
  code = SHELL(command)
  PRINT "SHELL "; code
  command = "exit 7"
  PRINT "SHELL exit "; SHELL(command); " "; SHELL("exit 3")

  PRINT "ISWIN "; ISWIN

  ' Screen metrics exist only with a display; never negative.
  index = 0
  PRINT "METRICS "; METRICS(index) >= 0; METRICS(1) >= 0; " unknown "; METRICS(-1)

  handle = 0
  PRINT "ISOBJECT "; ISOBJECT(handle); " ISNOTHING "; ISNOTHING(handle)
  handle = 123456
  PRINT "ISOBJECT "; ISOBJECT(handle); " ISNOTHING "; ISNOTHING(handle)
END FUNCTION
