' Floating values as text at run time, checked against the C library: STR$
' of a DOUBLE must be printf's "%.15G" and STR$ of a SINGLE (made by CSNG)
' "%.7G", with INF, -INF and NAN for the specials. The values are made from
' 800 random bit patterns, each taken three ways: as a double (every
' exponent, subnormals, infinities and NaNs among them), as a double with
' its exponent moved between 2^-63 and 2^64, and its low half as a SINGLE
' image (CVS); then texts read with VALD: boundaries of the exponent form,
' the largest and smallest doubles, and halfway cases of both digit counts.
' The expected output is written by tests/e2e/basic_float_text_expected.py
' with the host's snprintf.
SUB Show(label AS STRING, BYVAL d AS DOUBLE)
  LOCAL s AS SINGLE
  s = CSNG(d)
  PRINT label; " g15="; STR$(d); " g7="; STR$(s)
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL x AS QUAD, y AS QUAD, i AS LONG, t AS STRING
  x = 1
  FOR i = 1 TO 800
    x = x * 6364136223846793005 + 1442695040888963407
    CALL Show("bits " + HEX$(x), CVD(MKQ$(x)))
    y = (x AND &H800FFFFFFFFFFFFF) OR ((&H3C0 + ((x SHR 52) AND &H7F)) SHL 52)
    CALL Show("near " + HEX$(y), CVD(MKQ$(y)))
    CALL Show("single " + HEX$(x AND &HFFFFFFFF), CVS(MKL$(x)))
  NEXT
  DO
    READ t
    IF t = "END" THEN EXIT DO
    CALL Show("text " + t, VALD(t))
  LOOP
  DATA "0", "-0", "1", "-1", "0.1", "0.2", "0.3", "0.30000000000000004", "0.5", "1.5", "2.5", "-2.5"
  DATA "100", "123456789", "1234.5678", "-1234.5678", "3.141592653589793", "2.718281828459045"
  DATA "0.0001", "0.00009999999999999999", "0.000099999995", "0.00009999995", "0.00001", "1E-5"
  DATA "0.000123456789012345678", "999999999999999", "999999999999999.4", "999999999999999.5"
  DATA "1E15", "1E16", "9999999", "9999999.4", "9999999.5", "99999995", "1E7", "1234567", "12345678"
  DATA "1000000000000005", "1000000000000015", "1000000000000025", "123456789012344.5"
  DATA "123456789012345.5", "1.0000000000000005", "12345665", "12345675", "1234567.5", "1234568.5"
  DATA "0.125", "0.375", "2.675", "1.0000005", "1.0000015", "8.5", "9.5", "0.95", "0.0000095"
  DATA "1E21", "1E22", "1E23", "1E100", "-1E100", "1E-100", "1E300", "1E-300", "65536", "4294967296"
  DATA "9007199254740993", "1.7976931348623157E308", "-1.7976931348623157E308"
  DATA "2.2250738585072014E-308", "2.2250738585072009E-308", "4.9406564584124654E-324", "1.5E-323"
  DATA "3.4028234663852886E38", "3.4028235677973366E38", "1.1754943508222875E-38", "1.401298464324817E-45"
  DATA "7.006492321624085E-46", "inf", "-inf", "nan", "-nan"
  DATA "END"
END FUNCTION
