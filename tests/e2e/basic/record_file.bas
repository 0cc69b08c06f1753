' A stock file of fixed-size binary records, as a program keeps one: each
' record is MKL$(id) & MKD$(price) & MKI$(count) & the name cut or padded
' with zero bytes to 10, written with WRITE$, one record rewritten in place
' after SEEK, and read back by record number with READ$ and taken apart
' with CVL, CVD, CVI (a count of 0 to 65535) and MID$. Ids such as 256
' start with a zero byte.
FUNCTION StockRecord(BYVAL id AS LONG, BYVAL price AS DOUBLE, BYVAL count AS LONG, BYVAL label AS STRING) AS STRING
  FUNCTION = MKL$(id) & MKD$(price) & MKI$(count) & LEFT$(label & STRING$(10, 0), 10)
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL rec AS STRING, label AS STRING, i AS LONG, cut AS LONG, total AS DOUBLE

  OPEN "stock.bin" FOR BINARY AS #1
  WRITE$ #1, StockRecord(1, 2.5, 10, "bolt")
  WRITE$ #1, StockRecord(256, 0.125, 0, "washer")
  WRITE$ #1, StockRecord(65536, 1234.75, 65533, "long bracket name")
  PRINT "bytes"; LOF(1)
  ' Record 2 is replaced where it stands.
  SEEK #1, 1 + 24
  WRITE$ #1, StockRecord(512, 0.5, 7, "nut")
  PRINT "bytes"; LOF(1)
  CLOSE #1

  OPEN "stock.bin" FOR BINARY AS #1
  FOR i = 3 TO 1 STEP -1
    SEEK #1, 1 + (i - 1) * 24
    READ$ #1, 24, rec
    label = MID$(rec, 15)
    cut = INSTR(label, CHR$(0))
    IF cut THEN label = LEFT$(label, cut - 1)
    PRINT "record"; i; ": len="; LEN(rec); " id="; CVL(rec); " price="; FORMAT$(CVD(MID$(rec, 5, 8))); _
          " count="; CVI(MID$(rec, 13, 2)); " name="; label
    total = total + CVD(MID$(rec, 5, 8)) * CVI(MID$(rec, 13, 2))
  NEXT i
  CLOSE #1
  PRINT "stock value="; FORMAT$(total)
  KILL "stock.bin"
END FUNCTION
