' VARPTR of a BYREF parameter addresses the caller's place, for fixed texts
' as for numbers: a `STRING * n` place gives the address of its n
' characters (the bytes SIZEOF counts, as STRPTR gives them), a `STRINGZ *
' n` its n-byte buffer, whether the caller lends a LOCAL, a GLOBAL or a
' record field. MEMORY COPY of SIZEOF bytes from VARPTR(p) reads the
' caller's text and into VARPTR(p) writes it, and PEEK and POKE of BYTE
' there read and write one character; the place keeps its own text (a
' copy never shares it). An array element lent BYREF is a copy stored
' back on return, so a write through VARPTR(p) reaches the element all the
' same. PEEK(STRING, VARPTR(p)) of a BYREF STRING reads the handle the
' caller's place holds: its STRPTR.
TYPE Rec
  id AS LONG
  f AS STRING * 4
  z AS STRINGZ * 4
END TYPE
GLOBAL gf AS STRING * 4, gz AS STRINGZ * 4, gs AS STRING
GLOBAL outf AS STRING * 4, outz AS STRINGZ * 4

FUNCTION Same(BYVAL a AS QUAD, BYVAL b AS QUAD) AS STRING
  IF a = b THEN FUNCTION = "same" ELSE FUNCTION = "other"
END FUNCTION

SUB ReadFixed(BYREF p AS STRING * 4, BYVAL caller AS QUAD, BYVAL what AS STRING)
  MEMORY COPY VARPTR(p), VARPTR(outf), SIZEOF(p)
  PRINT what; " fixed: "; Same(VARPTR(p), caller); " address, "; Same(VARPTR(p), STRPTR(p)); " as STRPTR, size ";
  PRINT SIZEOF(p); ", copy ["; outf; "], first byte "; PEEK(BYTE, VARPTR(p))
END SUB

SUB ReadZ(BYREF p AS STRINGZ * 4, BYVAL caller AS QUAD, BYVAL what AS STRING)
  outz = ""
  MEMORY COPY VARPTR(p), VARPTR(outz), SIZEOF(p)
  PRINT what; " z: "; Same(VARPTR(p), caller); " address, size "; SIZEOF(p); ", copy ["; outz; "] of "; LEN(outz)
END SUB

SUB WriteFixed(BYREF p AS STRING * 4)
  LOCAL src AS STRING * 4
  src = "wxyz"
  MEMORY COPY VARPTR(src), VARPTR(p), SIZEOF(p)
  POKE BYTE, VARPTR(p) + 3, 33
END SUB

SUB WriteZ(BYREF p AS STRINGZ * 4)
  LOCAL src AS STRINGZ * 4
  src = "uv"
  MEMORY COPY VARPTR(src), VARPTR(p), SIZEOF(p)
END SUB

SUB Handle(BYREF p AS STRING, BYVAL what AS STRING)
  PRINT what; " handle: "; Same(PEEK(STRING, VARPTR(p)), STRPTR(p)); ", text ["; p; "]"
END SUB

FUNCTION PBMAIN() AS LONG
  LOCAL f AS STRING * 4, z AS STRINGZ * 4, r AS Rec, s AS STRING, copy AS STRING * 4
  DIM af(2) AS STRING * 4
  f = "ab" : z = "ab" : gf = "cdefg" : gz = "cdefg" : r.f = "hi" : r.z = "hi" : af(1) = "jk"
  ReadFixed f, VARPTR(f), "local"
  ReadFixed gf, VARPTR(gf), "global"
  ReadFixed r.f, VARPTR(r.f), "field"
  ReadZ z, VARPTR(z), "local"
  ReadZ gz, VARPTR(gz), "global"
  ReadZ r.z, VARPTR(r.z), "field"
  WriteFixed f : WriteFixed gf : WriteFixed r.f : WriteFixed af(1)
  PRINT "written fixed ["; f; "] ["; gf; "] ["; r.f; "] ["; af(1); "] of "; LEN(f); " and "; LEN(af(1))
  WriteZ z : WriteZ gz : WriteZ r.z
  PRINT "written z ["; z; "] ["; gz; "] ["; r.z; "] of "; LEN(z); " "; LEN(gz); " "; LEN(r.z)
  ' A copy of the characters, not of the handle: each place keeps its own.
  MEMORY COPY VARPTR(f), VARPTR(copy), SIZEOF(f)
  f = "lmno"
  PRINT "copied ["; copy; "] then ["; f; "]"
  ' SIZEOF bytes of a long fixed text stay within its characters.
  LOCAL before AS QUAD, big AS STRING * 32, big2 AS STRING * 32, after AS QUAD
  before = 11 : after = 22 : big = "a long fixed text"
  MEMORY COPY VARPTR(big), VARPTR(big2), SIZEOF(big)
  PRINT "big ["; RTRIM$(big2); "] of "; LEN(big2); ", neighbours "; before; " "; after
  s = "text" : gs = "more"
  Handle s, "local"
  Handle gs, "global"
  PRINT "local handle: "; Same(PEEK(STRING, VARPTR(s)), STRPTR(s)); ", global handle: ";
  PRINT Same(PEEK(STRING, VARPTR(gs)), STRPTR(gs))
END FUNCTION
