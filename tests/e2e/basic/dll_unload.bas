' A BASIC DLL that a C host loads and unloads 1,200 times
' (dll_unload.host). Each load fills its GLOBAL and STATIC texts, arrays, a
' VARIANT and a record's text field; unloading gives all of it back, and
' the run time's state of every thread (its thread-local slot among it), so
' the host does not grow and TRY still works after more loads than a
' process has thread-local slots.
#COMPILE DLL

TYPE Named
  id AS LONG
  label AS STRING
END TYPE

GLOBAL big AS STRING
GLOBAL lines() AS STRING
GLOBAL fixed(9) AS STRING
GLOBAL holder AS VARIANT
GLOBAL record AS Named
GLOBAL counts() AS QUAD

SUB Fill(BYVAL n AS LONG) EXPORT
  STATIC kept AS STRING
  STATIC pieces() AS STRING
  LOCAL i AS LONG
  big = STRING$(n, "g")
  kept = STRING$(n, "k")
  REDIM lines(99)
  REDIM pieces(49)
  REDIM counts(999)
  FOR i = 0 TO 99
    lines(i) = STRING$(n \ 100, "l")
  NEXT
  FOR i = 0 TO 49
    pieces(i) = STRING$(n \ 50, "p")
  NEXT
  FOR i = 0 TO 9
    fixed(i) = STRING$(n \ 10, "f")
  NEXT
  holder = STRING$(n, "v")
  record.label = STRING$(n, "r")
END SUB

FUNCTION Caught(BYVAL n AS LONG) EXPORT AS LONG
  TRY
    ERROR n
  CATCH
    FUNCTION = ERR
  END TRY
END FUNCTION

FUNCTION Held EXPORT AS LONG
  FUNCTION = LEN(big) + LEN(lines(99)) + LEN(fixed(9)) + LEN(holder) + LEN(record.label)
END FUNCTION
