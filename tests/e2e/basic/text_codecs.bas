' Text codecs as whole routines: Roman numerals both ways over 1 to 3999
' with arrays of values and texts and SELECT CASE, a Caesar shift with CASE
' ranges, run-length encoding and decoding, a palindrome test and a
' recursive base conversion checked against OCT$ and BIN$.
FUNCTION Roman(BYVAL n AS LONG) AS STRING
  LOCAL r AS STRING, i AS LONG
  DIM v(1 TO 13) AS LONG
  DIM s(1 TO 13) AS STRING
  v(1) = 1000 : s(1) = "M"
  v(2) = 900 : s(2) = "CM"
  v(3) = 500 : s(3) = "D"
  v(4) = 400 : s(4) = "CD"
  v(5) = 100 : s(5) = "C"
  v(6) = 90 : s(6) = "XC"
  v(7) = 50 : s(7) = "L"
  v(8) = 40 : s(8) = "XL"
  v(9) = 10 : s(9) = "X"
  v(10) = 9 : s(10) = "IX"
  v(11) = 5 : s(11) = "V"
  v(12) = 4 : s(12) = "IV"
  v(13) = 1 : s(13) = "I"
  FOR i = 1 TO 13
    WHILE n >= v(i)
      r = r + s(i)
      n = n - v(i)
    WEND
  NEXT
  FUNCTION = r
END FUNCTION

FUNCTION Digit(BYVAL c AS STRING) AS LONG
  SELECT CASE INSTR("IVXLCDM", c)
    CASE 1 : FUNCTION = 1
    CASE 2 : FUNCTION = 5
    CASE 3 : FUNCTION = 10
    CASE 4 : FUNCTION = 50
    CASE 5 : FUNCTION = 100
    CASE 6 : FUNCTION = 500
    CASE 7 : FUNCTION = 1000
  END SELECT
END FUNCTION

FUNCTION FromRoman(BYVAL r AS STRING) AS LONG
  LOCAL i AS LONG, total AS LONG, cur AS LONG, nxt AS LONG
  FOR i = 1 TO LEN(r)
    cur = Digit(MID$(r, i, 1))
    nxt = 0
    IF i < LEN(r) THEN nxt = Digit(MID$(r, i + 1, 1))
    IF cur < nxt THEN total = total - cur ELSE total = total + cur
  NEXT
  FUNCTION = total
END FUNCTION

FUNCTION Caesar(BYVAL t AS STRING, BYVAL k AS LONG) AS STRING
  LOCAL i AS LONG, c AS LONG, o AS STRING
  FOR i = 1 TO LEN(t)
    c = ASC(t, i)
    SELECT CASE c
      CASE 65 TO 90
        c = (c - 65 + k + 26) MOD 26 + 65
      CASE 97 TO 122
        c = (c - 97 + k + 26) MOD 26 + 97
    END SELECT
    o = o + CHR$(c)
  NEXT
  FUNCTION = o
END FUNCTION

FUNCTION Rle(BYVAL t AS STRING) AS STRING
  LOCAL i AS LONG, n AS LONG, o AS STRING, c AS STRING
  i = 1
  DO WHILE i <= LEN(t)
    c = MID$(t, i, 1)
    n = 1
    DO WHILE i + n <= LEN(t) AND MID$(t, i + n, 1) = c
      INCR n
    LOOP
    IF n > 1 THEN o = o + FORMAT$(n)
    o = o + c
    i = i + n
  LOOP
  FUNCTION = o
END FUNCTION

FUNCTION Unrle(BYVAL t AS STRING) AS STRING
  LOCAL i AS LONG, n AS LONG, o AS STRING, c AS STRING
  FOR i = 1 TO LEN(t)
    c = MID$(t, i, 1)
    IF c >= "0" AND c <= "9" THEN
      n = n * 10 + VAL(c)
    ELSE
      IF n = 0 THEN n = 1
      o = o + STRING$(n, c)
      n = 0
    END IF
  NEXT
  FUNCTION = o
END FUNCTION

FUNCTION IsPalindrome(BYVAL t AS STRING) AS LONG
  LOCAL clean AS STRING
  LOCAL i AS LONG, c AS STRING
  FOR i = 1 TO LEN(t)
    c = UCASE$(MID$(t, i, 1))
    IF c >= "A" AND c <= "Z" THEN clean = clean + c
  NEXT
  FUNCTION = (clean = STRREVERSE$(clean))
END FUNCTION

FUNCTION ToBase(BYVAL n AS QUAD, BYVAL b AS LONG) AS STRING
  IF n < b THEN
    FUNCTION = MID$("0123456789ABCDEF", n + 1, 1)
  ELSE
    FUNCTION = ToBase(n / b, b) + MID$("0123456789ABCDEF", n MOD b + 1, 1)
  END IF
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL i AS LONG, r AS STRING, bad AS LONG
  FOR i = 1 TO 3999
    r = Roman(i)
    IF FromRoman(r) <> i THEN INCR bad
  NEXT
  PRINT Roman(1994); " "; Roman(2026); " "; Roman(3888); " bad"; bad
  PRINT Caesar("Hello, World!", 3); " | "; Caesar(Caesar("Hello, World!", 3), -3)
  PRINT Rle("aaabccddddde"); " | "; Unrle(Rle("aaabccddddde")); " | "; Unrle("12x3y")
  PRINT IsPalindrome("A man, a plan, a canal: Panama"); IsPalindrome("Not one")
  PRINT ToBase(255, 2); " "; ToBase(255, 16); " "; ToBase(1000000, 8); " "; OCT$(1000000); " "; BIN$(255)
END FUNCTION
