' A small text adventure driven by commands read from standard input: room
' texts and exits in STRING arrays, exits parsed with PARSE$ and INSTR,
' SELECT CASE on the command word, an inventory kept in a string, GOSUB for
' the room description, and the number of moves as the exit code.
GLOBAL roomName() AS STRING
GLOBAL exits() AS STRING
GLOBAL items() AS STRING

SUB Setup
  REDIM roomName(1 TO 4)
  REDIM exits(1 TO 4)
  REDIM items(1 TO 4)
  roomName(1) = "Hall" : exits(1) = "N2,E3" : items(1) = ""
  roomName(2) = "Library" : exits(2) = "S1" : items(2) = "book"
  roomName(3) = "Kitchen" : exits(3) = "W1,N4" : items(3) = "key"
  roomName(4) = "Vault" : exits(4) = "S3" : items(4) = "gold"
END SUB

FUNCTION Target(BYVAL room AS LONG, BYVAL dir AS STRING) AS LONG
  LOCAL i AS LONG, e AS STRING
  FOR i = 1 TO PARSECOUNT(exits(room), ",")
    e = PARSE$(exits(room), ",", i)
    IF LEFT$(e, 1) = dir THEN
      FUNCTION = VAL(MID$(e, 2))
      EXIT FUNCTION
    END IF
  NEXT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL room AS LONG, cmd AS STRING, verb AS STRING, noun AS STRING
  LOCAL carried AS STRING, moves AS LONG, nxt AS LONG
  Setup
  room = 1
  GOSUB describe
  DO
    LINE INPUT cmd
    cmd = UCASE$(TRIM$(cmd))
    IF LEN(cmd) = 0 THEN EXIT DO
    verb = PARSE$(cmd, " ", 1)
    noun = LCASE$(PARSE$(cmd, " ", 2))
    PRINT "> "; cmd
    SELECT CASE verb
      CASE "N", "S", "E", "W"
        nxt = Target(room, verb)
        IF nxt = 0 THEN
          PRINT "You cannot go that way."
        ELSEIF nxt = 4 AND INSTR(carried, "key") = 0 THEN
          PRINT "The vault is locked."
        ELSE
          room = nxt
          INCR moves
          GOSUB describe
        END IF
      CASE "TAKE"
        IF LEN(noun) > 0 AND items(room) = noun THEN
          carried = carried + noun + " "
          items(room) = ""
          PRINT "Taken: "; noun
        ELSE
          PRINT "No "; noun; " here."
        END IF
      CASE "INV"
        IF LEN(carried) THEN PRINT "You carry: "; RTRIM$(carried) ELSE PRINT "You carry nothing."
      CASE "QUIT"
        EXIT DO
      CASE ELSE
        PRINT "Unknown command "; verb
    END SELECT
  LOOP
  PRINT "Moves:"; moves; " score:"; TALLY(carried, " ") * 10
  FUNCTION = moves
  EXIT FUNCTION

describe:
  PRINT "You are in the "; roomName(room); ". Exits: "; exits(room);
  IF LEN(items(room)) THEN PRINT ". You see a "; items(room); "." ELSE PRINT "."
  RETURN
END FUNCTION
