' The BASIC part of basic_part_imports.c: its DECLAREs name wordlib.dll.
DECLARE FUNCTION count_words LIB "wordlib.dll" (BYVAL text AS ASCIIZ) AS QUAD
DECLARE FUNCTION upper_copy LIB "wordlib.dll" ALIAS "to_upper" (BYVAL text AS ASCIIZ) AS STRING

FUNCTION WordCount(BYVAL text AS ASCIIZ) AS QUAD
  FUNCTION = count_words(text)
END FUNCTION

FUNCTION Shouted(BYVAL text AS ASCIIZ) AS ASCIIZ
  FUNCTION = upper_copy(text) + "!"
END FUNCTION
