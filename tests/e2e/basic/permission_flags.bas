' A permissions table: rights are flag equates written in hex and combined
' with OR, tested with AND, granted with OR and revoked with XOR; a role is
' picked by SELECT CASE on the rights, and an access matrix counts grants.
%P_READ = &H01
%P_WRITE = &H02
%P_DELETE = &H04
%P_ADMIN = &H80
%P_EDITOR = %P_READ OR %P_WRITE
%P_ALL = %P_EDITOR OR %P_DELETE OR %P_ADMIN

FUNCTION RightsText(BYVAL r AS LONG) AS STRING
  LOCAL t AS STRING
  IF r AND %P_READ THEN t = t + "R" ELSE t = t + "-"
  IF r AND %P_WRITE THEN t = t + "W" ELSE t = t + "-"
  IF r AND %P_DELETE THEN t = t + "D" ELSE t = t + "-"
  IF r AND %P_ADMIN THEN t = t + "A" ELSE t = t + "-"
  FUNCTION = t
END FUNCTION

FUNCTION Allowed(BYVAL r AS LONG, BYVAL need AS LONG) AS LONG
  FUNCTION = ((r AND need) = need)
END FUNCTION

FUNCTION Role(BYVAL r AS LONG) AS STRING
  SELECT CASE r
    CASE %P_READ
      FUNCTION = "viewer"
    CASE %P_EDITOR, %P_EDITOR OR %P_DELETE
      FUNCTION = "editor"
    CASE %P_ADMIN TO &HFF
      FUNCTION = "admin"
    CASE ELSE
      FUNCTION = "custom"
  END SELECT
END FUNCTION

FUNCTION PBMAIN() AS LONG
  DIM names(3) AS STRING, rights(3) AS LONG, needs(3) AS LONG
  LOCAL i AS LONG, k AS LONG, grants AS LONG, line AS STRING
  names(0) = "guest" : rights(0) = %P_READ
  names(1) = "author" : rights(1) = %P_EDITOR
  names(2) = "janitor" : rights(2) = %P_READ OR %P_DELETE
  names(3) = "root" : rights(3) = %P_ALL
  needs(0) = %P_READ : needs(1) = %P_EDITOR : needs(2) = %P_DELETE : needs(3) = %P_ADMIN OR %P_DELETE
  PRINT "all="; %P_ALL; " hex="; HEX$(%P_ALL); " editor="; HEX$(%P_EDITOR)
  FOR i = 0 TO 3
    PRINT names(i); ": "; RightsText(rights(i)); " "; Role(rights(i)); " value="; rights(i)
  NEXT
  ' The guest may now write; root gives up delete.
  rights(0) = rights(0) OR %P_WRITE
  rights(3) = rights(3) XOR %P_DELETE
  PRINT "after changes:"
  FOR i = 0 TO 3
    line = names(i) + " "
    FOR k = 0 TO 3
      IF Allowed(rights(i), needs(k)) THEN
        line = line + "Y"
        grants = grants + 1
      ELSE
        line = line + "n"
      END IF
    NEXT
    PRINT line; " "; RightsText(rights(i)); " "; Role(rights(i))
  NEXT
  PRINT "grants="; grants
END FUNCTION
