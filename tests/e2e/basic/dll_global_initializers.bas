' A DLL whose GLOBALs declared outside every routine have initializers: the
' first exported routine the host calls finds them set, whichever it is,
' and later calls keep the values earlier ones stored
' (dll_global_initializers.host).
#COMPILE DLL
GLOBAL prefix AS STRING = "item-"
GLOBAL next_id AS LONG = 100
GLOBAL factor AS DOUBLE = 0.5

FUNCTION Scaled(BYVAL x AS DOUBLE) EXPORT AS DOUBLE
  FUNCTION = x * factor
END FUNCTION

FUNCTION NextName EXPORT AS STRING
  INCR next_id
  FUNCTION = prefix + TRIM$(STR$(next_id))
END FUNCTION

SUB SetPrefix(BYVAL p AS STRING) EXPORT
  prefix = p
END SUB
