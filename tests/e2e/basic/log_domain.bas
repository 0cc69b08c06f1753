' LOG, LOG10 and LOG2 of a negative number or of zero raise 5 "Illegal
' function call": TRY and ON ERROR see it, and without a handler ERR tells
' it and the value is 0. Of a positive number they are its logarithms.
' VARIANT# of a number that is no VARIANT gives its value as a double,
' VARIANT% of an integer the integer itself.
FUNCTION LogOrCode(BYVAL x AS DOUBLE) AS LONG
  TRY
    FUNCTION = INT(LOG(x) * 1000)
  CATCH
    FUNCTION = -ERR
  END TRY
END FUNCTION

' The logarithm of kind 10 (LOG10), 2 (LOG2) or else LOG, times 1000, or
' minus the error it raised.
FUNCTION AnyLogOrCode(BYVAL kind AS LONG, BYVAL x AS DOUBLE) AS LONG
  TRY
    SELECT CASE kind
      CASE 10: FUNCTION = INT(LOG10(x) * 1000)
      CASE 2: FUNCTION = INT(LOG2(x) * 1000)
      CASE ELSE: FUNCTION = INT(LOG(x) * 1000)
    END SELECT
  CATCH
    FUNCTION = -ERR
  END TRY
END FUNCTION

FUNCTION WithOnError() AS LONG
  LOCAL d AS DOUBLE
  ON ERROR GOTO failed
  d = LOG(0)
  FUNCTION = 1
  EXIT FUNCTION
failed:
  FUNCTION = ERR
  RESUME done
done:
END FUNCTION

FUNCTION PBMAIN() AS LONG
  PRINT "LOG(1)*1000="; LogOrCode(1)
  PRINT "LOG(10)*1000="; LogOrCode(10)
  PRINT "LOG(-1) caught: ERR="; -LogOrCode(-1)
  PRINT "LOG(0) caught: ERR="; -LogOrCode(0)
  PRINT "ON ERROR GOTO sees LOG(0): ERR="; WithOnError()
  LOCAL d AS DOUBLE
  ERRCLEAR
  d = LOG(-5)
  PRINT "LOG(-5) without a handler: ERR="; ERR; " value*1000="; INT(d * 1000)
  ERRCLEAR
  d = LOG(2.5)
  PRINT "LOG(2.5) leaves ERR="; ERR
  PRINT "LOG10(1000)*1000="; AnyLogOrCode(10, 1000); " LOG2(8)*1000="; AnyLogOrCode(2, 8)
  PRINT "LOG10(0) caught: "; AnyLogOrCode(10, 0); " LOG10(-1) caught: "; AnyLogOrCode(10, -1)
  PRINT "LOG2(0) caught: "; AnyLogOrCode(2, 0); " LOG2(-0.5) caught: "; AnyLogOrCode(2, -0.5)
  ERRCLEAR
  d = LOG10(0)
  PRINT "LOG10(0) without a handler: ERR="; ERR; " value="; d
  ERRCLEAR
  d = LOG2(-8)
  PRINT "LOG2(-8) without a handler: ERR="; ERR; " value="; d
  ERRCLEAR
  d = LOG10(0.01) + LOG2(0.25)
  PRINT "LOG10(0.01)+LOG2(0.25)="; d; " ERR="; ERR

  LOCAL n AS LONG, q AS QUAD, x AS DOUBLE, v AS VARIANT
  n = 12
  q = -40000000000
  x = 2.75
  v = 9
  PRINT "VARIANT#(n)*4="; VARIANT#(n) * 4
  PRINT "VARIANT#(q)/8="; INT(VARIANT#(q) / 8)
  PRINT "VARIANT#(x)*4="; VARIANT#(x) * 4
  PRINT "VARIANT#(5)*2="; VARIANT#(5) * 2
  PRINT "VARIANT%(n)="; VARIANT%(n)
  PRINT "VARIANT#(v)*2="; VARIANT#(v) * 2
END FUNCTION
