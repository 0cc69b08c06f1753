' Every item of a list of values or places is written: an empty text
' ("") is an item, so DATACOUNT counts it and READ takes it in its turn;
' WRITE # writes it quoted and INPUT # reads it back as an empty field;
' PARSE fills a place for an empty field.
FUNCTION PBMAIN() AS LONG
  LOCAL first AS STRING, middle AS STRING, last AS STRING, n AS LONG
  DATA "Bob", "", "Stone", 7
  PRINT "count "; DATACOUNT
  READ first, middle, last, n
  PRINT "read ["; first; "] ["; middle; "] ["; last; "] "; n
  OPEN "list_items_written.txt" FOR OUTPUT AS #1
  WRITE #1, "a", "", 3
  CLOSE #1
  OPEN "list_items_written.txt" FOR INPUT AS #1
  LINE INPUT #1, first
  PRINT "written "; first
  CLOSE #1
  OPEN "list_items_written.txt" FOR INPUT AS #1
  INPUT #1, first, middle, n
  CLOSE #1
  PRINT "input # ["; first; "] ["; middle; "] "; n
  KILL "list_items_written.txt"
  PARSE "x,,z", ",", first, middle, last
  PRINT "parse ["; first; "] ["; middle; "] ["; last; "]"
END FUNCTION
