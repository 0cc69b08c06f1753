' A name written without % or $ reads a variable of that name before an
' equate of that name: a LOCAL, a parameter and a GLOBAL named like a
' numeric or a text equate give what was stored in them, also where a text
' is appended to itself; %NAME and $NAME still read the equate, and a bare
' name where no variable has it reads the equate.
%A = 3
%RATE = 10
$GREETING = "hello"
GLOBAL rate AS DOUBLE

FUNCTION Scaled(BYVAL a AS DOUBLE) AS DOUBLE
  FUNCTION = a * 2
END FUNCTION

FUNCTION Greet(greeting AS STRING) AS STRING
  FUNCTION = greeting & "!"
END FUNCTION

FUNCTION BareA() AS LONG
  FUNCTION = A * 2
END FUNCTION

FUNCTION BareGreeting() AS STRING
  FUNCTION = GREETING & "!"
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL a AS DOUBLE, greeting AS STRING
  a = 0.5 : greeting = "hi"
  PRINT "local a="; a; " %A="; %A
  PRINT "local greeting="; greeting; " $GREETING="; $GREETING
  PRINT "a+%A="; a + %A
  greeting = greeting & " there"
  PRINT "appended greeting="; greeting
  PRINT "parameter Scaled(1.25)="; Scaled(1.25)
  PRINT "parameter Greet(yo)="; Greet("yo")
  rate = 0.25
  PRINT "global rate="; rate; " %RATE="; %RATE
  PRINT "bare A without a variable="; BareA()
  PRINT "bare GREETING without a variable="; BareGreeting()
END FUNCTION
