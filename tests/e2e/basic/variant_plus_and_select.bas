' + with a VARIANT works by what each side holds: two texts are joined,
' two numbers added; a text with a number raises error 13 (Type mismatch)
' and gives an empty VARIANT, whichever side holds which and whether the
' other side is a VARIANT or a plain value. An empty VARIANT joins as the
' empty text and adds as 0.
' SELECT CASE on a VARIANT compares by what it holds, as every comparison
' with a VARIANT does: number labels with a number, text labels with a
' text (byte order), and a text against a number by the number VAL reads
' from the text (no error). The selector is taken at the SELECT line.
SUB Classify(BYVAL v AS VARIANT)
  ERRCLEAR
  SELECT CASE v
    CASE 1, 2
      PRINT "one or two";
    CASE 3 TO 9.5
      PRINT "3 to 9.5";
    CASE IS > 100
      PRINT "above 100";
    CASE ELSE
      PRINT "else";
  END SELECT
  PRINT " err"; ERR
END SUB

SUB ClassifyText(BYVAL v AS VARIANT)
  ERRCLEAR
  SELECT CASE v
    CASE "apple"
      PRINT "apple";
    CASE "b" TO "d"
      PRINT "b to d";
    CASE IS > "x"
      PRINT "after x";
    CASE ELSE
      PRINT "else";
  END SELECT
  PRINT " err"; ERR
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL v AS VARIANT, w AS VARIANT, r AS VARIANT, e AS VARIANT
  LOCAL c AS CUR, i AS LONG, hits AS LONG

  v = "ab" : w = "cd"
  r = v + w : PRINT "text+text="; VARIANT$(r); " vt"; VARIANTVT(r)
  v = v + w : PRINT "v=v+w="; VARIANT$(v)
  v = "ab" : r = v + "-" + w : PRINT "chain="; VARIANT$(r)
  r = "<" + v : PRINT "plain text+v="; VARIANT$(r)
  v = 5 : w = 2.5
  r = v + w : PRINT "num+num*10="; VARIANT#(r) * 10; " vt"; VARIANTVT(r)
  r = v + 1 : PRINT "num+1="; VARIANT#(r)
  v = 5 : w = "x"
  ERRCLEAR : r = v + w : PRINT "num+text vt"; VARIANTVT(r); " err"; ERR
  ERRCLEAR : r = w + v : PRINT "text+num vt"; VARIANTVT(r); " err"; ERR
  ERRCLEAR : r = w + 1 : PRINT "text+1 err"; ERR
  ERRCLEAR : r = 2.5 + w : PRINT "2.5+text err"; ERR
  ERRCLEAR : r = v + "y" : PRINT "num+""y"" err"; ERR
  ERRCLEAR : r = "y" + v : PRINT """y""+num err"; ERR
  ERRCLEAR : r = e + w : PRINT "empty+text=["; VARIANT$(r); "] err"; ERR
  r = v + e : PRINT "num+empty="; VARIANT#(r); " err"; ERR
  r = v & "y" : PRINT "num&text="; VARIANT$(r)

  ' A handler takes the error of a + like any other.
  ON ERROR GOTO Mismatch
  v = "a" : w = 1
  r = v + w
  PRINT "after the handler vt"; VARIANTVT(r)
  ON ERROR GOTO 0

  PRINT "numbers: ";
  Classify 2 : Classify 9.5 : Classify 9.6 : Classify 1000
  c = 2 : PRINT "cur: "; : Classify c
  PRINT "text into number labels: "; : Classify "2"
  PRINT "empty into number labels: "; : Classify e
  PRINT "texts: ";
  ClassifyText "apple" : ClassifyText "c" : ClassifyText "z" : ClassifyText "0"
  PRINT "number into text labels: "; : ClassifyText 5
  PRINT "empty into text labels: "; : ClassifyText e

  ' v = 10 takes IS > 9 as a number, and IS > "9" by VAL of the text.
  v = 10
  SELECT CASE v
    CASE IS > 9
      PRINT "10 IS > 9"
  END SELECT
  ERRCLEAR
  SELECT CASE v
    CASE IS > "9"
      PRINT "10 IS > ""9"" taken"
    CASE ELSE
      PRINT "10 IS > ""9"" err"; ERR
  END SELECT
  v = "10" : w = 10
  ERRCLEAR
  SELECT CASE v
    CASE w
      PRINT "number VARIANT label took the text err"; ERR
    CASE "10"
      PRINT "text label after a number label err"; ERR
  END SELECT
  ' The selector is what v held at the SELECT line.
  v = 5
  SELECT CASE v
    v = 99
    CASE 5
      PRINT "selector taken at SELECT, v now"; VARIANT#(v)
    CASE 99
      PRINT "selector read again"
  END SELECT
  ' In a loop, nothing grows.
  FOR i = 1 TO 30000
    v = i MOD 7
    SELECT CASE v
      CASE 3
        hits = hits + 1
    END SELECT
    w = "k" : r = w + "m"
  NEXT
  PRINT "hits"; hits; " "; VARIANT$(r)
  EXIT FUNCTION

Mismatch:
  PRINT "handler err"; ERR
  RESUME NEXT
END FUNCTION
