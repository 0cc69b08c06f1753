// The statement layer on small routines: which statements are reported
// (message, line and column, code and category), which calls and blocks the
// IR gets, and that every routine still passes the verifier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_lower.h"
#include "ir/ir_canonical.h"

namespace korvex {
namespace {

comp_status build_without_info(comp_status* status, const source_file* source, diagnostic_sink* sink,
                               ir_module* module) {
  return pb_frontend_build_ir_ex(status, source, sink, module, nullptr);
}

class PbStmt : public test::FrontendFixture {
 protected:
  // The body lines inside FUNCTION PBMAIN (line 1 is the header).
  test::frontend_result body(const std::string& lines, const std::string& before = "") {
    std::string text = "\n" + before + "FUNCTION PBMAIN() AS LONG\n" + lines + "END FUNCTION\n";
    auto r = compile(build_without_info, text);
    if (std::getenv("PB_DUMP")) std::fprintf(stderr, "%s\n", r.ir.c_str());
    return r;
  }
  // Whether the IR holds the piece, up to the numbering of the temporaries
  // the piece defines.
  static bool has(const std::string& ir, const std::string& piece) { return test::ir_contains(ir, piece); }
};

std::string text_of(const comp_status& s) { return std::string(s.message.data, s.message.length); }

TEST_F(PbStmt, UserErrorsAreReportedAtTheirLineAndLoweringGoesOn) {
  struct row {
    const char* lines;
    const char* message;  // "line:column: text", the header being line 2
    // The routine's lowering stops (status 5): a place of a kind the
    // statement does not change, a block statement that opened no block, or
    // a word that closes or continues no block open there.
    bool stops = false;
  } rows[] = {
      {"IF 1 THEN\n", "3:1: IF without END IF"},
      {"ELSE\n", "3:1: ELSE without IF", true},
      {"END IF\n", "3:1: END IF without IF", true},
      {"ELSEIF 1 THEN\n", "3:1: ELSEIF without IF", true},
      {"IF 1\n", "3:1: IF requires THEN", true},
      {"WEND\n", "3:1: WEND without WHILE", true},
      {"LOOP\n", "3:1: LOOP without DO", true},
      {"EXIT FOR\n", "3:1: EXIT FOR without FOR"},
      {"EXIT DO\n", "3:1: EXIT DO without DO"},
      {"ITERATE DO\n", "3:1: ITERATE DO without DO"},
      {"DO\nEXIT DO 2\nLOOP\n", "4:9: EXIT DO takes nothing after it '2'", true},
      {"NEXT\n", "3:1: NEXT without FOR", true},
      {"FOR i 1 TO 2\n", "3:1: FOR requires '='", true},
      {"FOR i = 1\n", "3:1: FOR requires TO", true},
      {"LOCAL n AS LONG\nFOR i = 1 TO 3 STEP n\nNEXT\n",
       "4:1: FOR STEP must be a constant: a STEP known only at run time is not supported", true},
      {"LOCAL i AS LONG\nFOR i = 1 TO 3 STEP 0.5\nNEXT\n",
       "4:1: FOR with an integer counter takes an integer STEP '0.5'", true},
      {"CASE 1\n", "3:1: CASE without SELECT CASE", true},
      {"END SELECT\n", "3:1: END SELECT without SELECT CASE", true},
      {"CALL\n", "3:1: CALL requires routine name"},
      {"ON 1 X, Y\n", "3:1: ON requires GOTO or GOSUB"},
      {"$IF 1\n", "3:1: metastatements are written with # (#IF, #ELSE, #ENDIF, #DIM), not $ '$IF'"},
      {"CATCH\n", "3:1: CATCH without TRY", true},
      {"INCR nothere\n", "3:1: INCR/DECR: variable not found 'nothere'"},
      {"LOCAL b AS BYTE\nSHIFT SIGNED LEFT b, 1\n", "4:1: SHIFT needs LEFT or RIGHT"},
      {"LOCAL b AS BYTE\nROTATE b, 1\n", "4:1: ROTATE needs LEFT or RIGHT"},
      {"LOCAL b AS BYTE\nSHIFT LEFT b\n", "4:1: SHIFT needs a variable and a count"},
      {"LOCAL a AS LONG\nSWAP a\n", "4:1: SWAP: expected a, b"},
      {"DIM a(3) AS LONG\nLOCAL d AS DOUBLE\nSWAP a(1), d\n",
       "5:1: SWAP: an element is exchanged only with a place of its own kind"},
      {"DIM a(3) AS LONG\nSWAP q(1), a(2)\n", "4:1: SWAP: no array of that name"},
      {"DIM a(3) AS LONG\nSWAP a(1), nothere\n", "4:1: SWAP: variable not found 'nothere'"},
      {"LSET nothere = \"x\"\n", "3:1: LSET: unknown variable"},
      {"FROB\n", "3:1: unknown BASIC statement 'FROB'"},
      {"10 PRINT 1\n", "3:1: line numbers are not supported: a line's number is a label ending in ':' '10'"},
      {"GOTO nowhere\n", "3:1: label is not defined in this routine 'nowhere'"},
      {"#INCLUDE \"/nonexistent/korvex.inc\"\n", "3:1: INCLUDE file not found '/nonexistent/korvex.inc'"},
      {"#INCLUDE \"/tmp\"\n", "3:1: INCLUDE file not found '/tmp'"},  // a directory is no file
      {"#INCLUDE ONCE \"/nonexistent/once.inc\"\n", "3:1: INCLUDE ONCE file not found '/nonexistent/once.inc'"},
      {"RESUME\n", "3:1: RESUME without ON ERROR GOTO"},
      {"TRY\nFINALLY\nCATCH\nEND TRY\n", "5:1: CATCH after the FINALLY at line 4: FINALLY is the last part of a TRY 'CATCH'",
       true},
      {"TRY\nFINALLY\nFINALLY\nEND TRY\n",
       "5:1: FINALLY after the FINALLY at line 4: FINALLY is the last part of a TRY 'FINALLY'", true},
      {"LOCAL s AS ASCIIZ * 536870912\n", "3:1: variable is too large (512 MiB or more)"},
      {"LOCAL w AS WSTRINGZ * 268435456\n", "3:1: variable is too large (512 MiB or more)"},
      {"LOCAL d AS DOUBLE\nSHIFT LEFT d, 1\n", "4:12: SHIFT changes the bits of integer places, not DOUBLE 'd'", true},
      {"LOCAL s AS STRING\nROTATE RIGHT s, 1\n", "4:14: ROTATE changes the bits of integer places, not STRING 's'",
       true},
      {"LOCAL c AS CUR\nROTATE LEFT c, 1\n", "4:13: ROTATE changes the bits of integer places, not CUR 'c'", true},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    auto result = body(r.lines);
    EXPECT_EQ(comp_status_is_ok(&result.status), !r.stops) << r.lines << text_of(result.status);
    ASSERT_FALSE(result.messages.empty()) << r.lines;
    EXPECT_EQ(result.messages[0], r.message) << r.lines;
    EXPECT_EQ(result.categories[0], "frontend/pb_frontend");
    EXPECT_EQ(vector_get<diagnostic>(&sink_.records, 0)->code, 10001u);
  }
}

// Forms that would write outside a variable's storage, or read a value of
// the wrong kind, are refused at their line; the first error ends the
// routine.
TEST_F(PbStmt, UnsoundFormsAreRefused) {
  struct row {
    const char* before;
    const char* lines;
    const char* message;  // "line:column: text", the header being line 2 after `before`
  } rows[] = {
      {"", "DIM a(5 TO 2) AS LONG\n", "3:1: array lower bound above its upper bound"},
      {"", "DIM m(2, 3) AS LONG\nm(1) = 1\n", "4:1: wrong number of array subscripts 'm'"},
      {"", "DIM a(3) AS LONG\na(1, 1) = 1\n", "4:1: array has one dimension 'a'"},
      {"", "LOCAL n AS LONG\nDIM m(n, 3) AS LONG\n", "4:1: an array of several dimensions needs constant bounds"},
      {"", "DIM m(2, 3) AS LONG\nPRINT UBOUND(m, 3)\n", "4:1: the array has no such dimension"},
      {"", "DIM m(2, 3) AS LONG\nARRAY SORT m()\n", "4:1: ARRAY SORT takes arrays of one dimension 'm'"},
      {"", "DIM a(5) AS LONG\nREDIM a(9)\n",
       "4:1: an array declared with constant bounds keeps them: declare it DIM a() AS LONG to REDIM it 'a'"},
      {"", "LOCAL x AS LONG\nDIM x(3) AS LONG\n", "4:5: the name is already defined by the LOCAL at line 3 'x'"},
      {"", "GLOBAL huge(3000000) AS LONG\n", "3:1: fixed GLOBAL array too large (use a dynamic array)"},
      {"", "DIM a(1099511627776) AS LONG\n", "3:1: array too large"},
      // A negative lower bound shifts a fixed array's subscripts; a bound
      // known only at run time cannot be below 0.
      {"", "DIM a(-2 TO 5) AS LONG\nREDIM a(4)\n", "4:1: an array with a lower bound below 0 keeps its constant bounds 'a'"},
      {"", "DIM a(-2 TO -5) AS LONG\n", "3:1: array lower bound above its upper bound"},
      {"", "LOCAL n AS LONG\nDIM a(-2 TO n) AS LONG\n", "4:1: negative array lower bounds are not supported"},
      {"", "REDIM a(-1 TO 5)\n", "3:1: negative array lower bounds are not supported"},
      {"", "DIM g(3) AS GUID\n", "3:1: arrays of GUID are not supported 'g'"},
      {"TYPE Pt\n  x AS LONG\nEND TYPE\n", "DIM p(3) AS Pt\n", "6:1: arrays of record Pt are not supported 'p'"},
      {"", "REDIM z(3) AS STRINGZ * 8\n", "3:1: arrays of STRINGZ * 8 are not supported 'z'"},
      {"", "REDIM a(3) AS LONG, z(3) AS STRINGZ * 8\n", "3:1: arrays of STRINGZ * 8 are not supported 'z'"},
      {"", "LOCAL n AS LONG\nn += 1\n", "4:1: unknown assignment target"},
      {"", "x y = 3\n", "3:1: unknown assignment target"},
      {"", "DIM s(2) AS STRING\ns(1) = 5\n", "4:1: cannot assign non-string to STRING array element 's'"},
      // A text rewrite of a place that holds no text.
      {"", "LOCAL n AS LONG\nRSET n = \"x\"\n", "4:6: RSET changes string variables, elements and fields, not LONG 'n'"},
      {"", "DIM a(3) AS LONG\nLSET a(1) = \"x\"\n",
       "4:6: LSET changes string variables, elements and fields, not LONG 'a(1)'"},
      {"", "DIM a(3) AS DOUBLE\nMID$(a(1), 1, 1) = \"x\"\n",
       "4:6: MID$ assignment changes string variables, elements and fields, not DOUBLE 'a(1)'"},
      {"", "DIM n(2) AS LONG\nPRINT JOIN$(n(), \",\")\n", "4:1: JOIN$ requires a STRING array"},
      {"SUB Need(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n", "Need 1\n", "5:1: missing argument in BASIC call 'Need'"},
      // A missing argument names the routine, at the call; a call written
      // as a statement gets that one message.
      {"SUB Need(BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n", "Need(1)\n", "5:1: missing argument in BASIC call 'Need'"},
      {"FUNCTION Two(BYVAL a AS LONG, BYVAL b AS LONG) AS LONG\nEND FUNCTION\n", "LOCAL n AS LONG\nn = 1 + Two(3)\n",
       "6:9: missing argument in BASIC call 'Two'"},
      // A call always lends an array: OPTIONAL before one is refused at
      // the header.
      {"SUB Rev(OPTIONAL a() AS LONG)\nEND SUB\n", "CALL Rev()\n",
       "2:9: an array parameter cannot be OPTIONAL: a call always lends an array 'a()'"},
      {"SUB Need(BYVAL a AS LONG)\nEND SUB\n", "CALL Need\n", "5:1: missing argument in BASIC call 'Need'"},
      {"FUNCTION Need(BYVAL a AS DOUBLE) AS LONG\nEND FUNCTION\n", "PRINT Need()\n",
       "5:7: missing argument in BASIC call 'Need'"},
      {"", "LOCAL s AS STRING, t AS GUID\nSWAP s, t\n", "4:6: SWAP exchanges two numbers, two texts or two records of one TYPE, not a STRING variable and a GUID variable 's, t'"},
      {"TYPE T\n  n AS QUAD\n  z AS STRINGZ * 2\nEND TYPE\n", "LOCAL t AS T\nt.z = 5\n",
       "8:1: cannot assign non-string to STRINGZ/WSTRINGZ field 'z'"},
      {"TYPE T\n  g AS GUID\nEND TYPE\n", "LOCAL t AS T\nt.g = 5\n", "7:7: a GUID takes a GUID or GUID$ of its text, not this value '5'"},
      // A field the record lacks is refused, never read as 0 or dropped;
      // records hold no records, so a field has no fields.
      {"TYPE T\n  n AS QUAD\nEND TYPE\n", "LOCAL t AS T\nt.m = 5\n", "7:1: no field of that name in the record's TYPE 'm'"},
      {"TYPE T\n  n AS QUAD\nEND TYPE\n", "LOCAL t AS T\nPRINT t.m\n",
       "7:1: no field of that name in the record's TYPE 'm'"},
      {"TYPE T\n  n AS QUAD\nEND TYPE\n", "LOCAL t AS T\nt.n.m = 5\n", "7:1: a record field has no fields"},
      {"TYPE T\n  n AS QUAD\nEND TYPE\n", "LOCAL t AS T\nPRINT VARPTR(t.m)\n",
       "7:1: no field of that name in the record's TYPE 'm'"},
      {"TYPE T\n  n AS QUAD\nEND TYPE\n", "LOCAL t AS T\nPRINT t.n.m + 1\n", "7:1: a record field has no fields"},
      {"TYPE I\n  a AS LONG\nEND TYPE\nUNION U\n  i AS I\n  q AS QUAD\nEND UNION\n", "",
       "6:3: a TYPE or UNION field cannot be a record"},
      {"TYPE A\n  x AS BYTE\nEND TYPE\nTYPE B\n  y AS QUAD\nEND TYPE\nSUB Take(BYREF b AS B)\nEND SUB\n",
       "LOCAL a AS A\nTake a\n", "12:6: UDT parameter of Take requires a UDT variable of its TYPE 'b'"},
      {"TYPE A\n  x AS BYTE\nEND TYPE\nTYPE B\n  y AS QUAD\n  z AS QUAD\nEND TYPE\n",
       "LOCAL a AS A, b AS B\nb = a\n", "11:1: cannot assign a record of another TYPE"},
      {"SUB Words(a AS STRING, BYVAL b AS STRING)\nEND SUB\n", "Words (1), \"b\"\n",
       "5:7: STRING parameter of Words requires a text argument 'a'"},
      {"SUB Words(a AS STRING, BYVAL b AS STRING)\nEND SUB\n", "CALL Words(\"a\", 2)\n",
       "5:17: STRING parameter of Words requires a text argument 'b'"},
      {"SUB Rev(a() AS LONG)\nEND SUB\n", "DIM d(2) AS DOUBLE\nRev d()\n",
       "6:5: array argument's element type differs from its parameter's"},
      {"SUB Rev(a() AS LONG)\nEND SUB\n", "LOCAL n AS LONG\nCALL Rev(n)\n",
       "6:10: array parameter requires an array argument written name()"},
      // An argument of a kind its parameter cannot hold, or one the routine
      // does not take, is refused at the argument; a SUB gives no value.
      {"SUB Show(BYVAL n AS LONG)\nEND SUB\n", "Show \"abc\"\n",
       "5:6: numeric parameter of Show requires a numeric argument 'n'"},
      {"FUNCTION Half(BYVAL x AS DOUBLE) AS DOUBLE\nEND FUNCTION\n", "PRINT Half(1, \"2\" & \"3\")\n",
       "5:15: extra argument in BASIC call 'Half'"},
      {"FUNCTION Half(BYVAL x AS DOUBLE) AS DOUBLE\nEND FUNCTION\n", "PRINT 1 + Half(\"2\")\n",
       "5:16: numeric parameter of Half requires a numeric argument 'x'"},
      {"SUB Pay(c AS CUR, BYVAL q AS QUAD)\nEND SUB\n", "LOCAL s AS STRING\nPay 1, s & \"1\"\n",
       "6:8: numeric parameter of Pay requires a numeric argument 'q'"},
      {"SUB Pay(c AS CUR, BYVAL q AS QUAD)\nEND SUB\n", "LOCAL s AS STRING\nCALL Pay(s, 1)\n",
       "6:10: numeric parameter of Pay requires a numeric argument 'c'"},
      {"SUB Show(BYVAL n AS LONG)\nEND SUB\n", "Show 1, 2, 3\n", "5:9: extra argument in BASIC call 'Show'"},
      {"SUB Show(BYVAL n AS LONG)\nEND SUB\n", "CALL Show(1, 2)\n", "5:14: extra argument in BASIC call 'Show'"},
      {"DECLARE FUNCTION Beep LIB \"kernel32.dll\" (BYVAL f AS DWORD, BYVAL d AS DWORD) AS LONG\n",
       "PRINT Beep(1, 2, 3)\n", "4:18: extra argument in BASIC call 'Beep'"},
      {"TYPE B\n  y AS QUAD\nEND TYPE\nSUB Take(BYVAL b AS B)\nEND SUB\n", "Take 5\n",
       "8:6: UDT parameter of Take requires a UDT variable of its TYPE 'b'"},
      {"TYPE B\n  y AS QUAD\nEND TYPE\nFUNCTION Take(b AS B) AS LONG\nEND FUNCTION\n", "PRINT Take(1 + 2)\n",
       "8:12: UDT parameter of Take requires a UDT variable of its TYPE 'b'"},
      {"SUB Tick(BYVAL n AS LONG)\nEND SUB\n", "LOCAL x AS LONG\nx = Tick(1)\n", "6:5: a SUB has no value to use"},
      {"SUB Tick\nEND SUB\n", "PRINT 1 + Tick()\n", "5:11: a SUB has no value to use"},
      {"SUB Rev(a() AS LONG)\nEND SUB\n", "CALL Rev()\n", "5:1: missing argument in BASIC call 'Rev'"},
      {"", "LOCAL n AS LONG\nERASE n\n", "4:1: ERASE expects array names"},
      {"", "LOCAL n AS LONG\nDATA 1, (n + 1)\n", "4:1: DATA item must be a constant"},
      // A constant the stored form of a CUR (amount x 10000) cannot hold.
      {"", "LOCAL c AS CUR\nc = 1000000000000000\n", "4:5: value out of range for CUR '1000000000000000'"},
      {"", "LOCAL c AS CUR\nc = -12345678901234567.5\n", "4:5: value out of range for CUR '-12345678901234567.5'"},
      {"TYPE T\n  n AS QUAD\nEND TYPE\n", "LOCAL t AS T\nREAD t\nDATA 1\n",
       "7:6: READ reads DATA items into number and text places, not a record 't'"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    auto result = body(r.lines, r.before);
    ASSERT_FALSE(result.messages.empty()) << r.lines;
    EXPECT_EQ(result.messages[0], r.message) << r.lines;
    EXPECT_EQ(result.messages.size(), 1u) << r.lines << result.messages.back();
  }
}

// A constant subscript outside a fixed array's bounds is no refusal: the
// access takes the checked way, which raises error 9 when it runs, and the
// line gets one warning naming the array and its bounds as declared (a
// negative lower bound and every dimension of several).
TEST_F(PbStmt, ConstantSubscriptsOutsideTheBoundsWarnAndRaiseErrorNine) {
  struct row {
    const char* lines;
    const char* warning;
  } rows[] = {
      {"DIM a(5) AS LONG\na(6) = 1\n", "4:1: subscript (6) is outside the array's bounds (0 TO 5): error 9 is raised when it runs 'a'"},
      {"DIM a(5) AS LONG\nPRINT a(-1)\n", "4:1: subscript (-1) is outside the array's bounds (0 TO 5): error 9 is raised when it runs 'a'"},
      {"DIM a(2 TO 5) AS LONG\na(1) = 1\n", "4:1: subscript (1) is outside the array's bounds (2 TO 5): error 9 is raised when it runs 'a'"},
      {"DIM a(-3 TO 4) AS STRING\nPRINT a(-4)\n", "4:1: subscript (-4) is outside the array's bounds (-3 TO 4): error 9 is raised when it runs 'a'"},
      {"DIM m(2, 3) AS LONG\nPRINT m(1, 4)\n", "4:1: subscript (1, 4) is outside the array's bounds (0 TO 2, 0 TO 3): error 9 is raised when it runs 'm'"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    auto result = body(r.lines);
    EXPECT_EQ(result.messages, std::vector<std::string>{r.warning}) << r.lines;
    EXPECT_TRUE(comp_status_is_ok(result.status)) << r.lines;
    EXPECT_TRUE(has(result.ir, "bestof_throw,9")) << result.ir;
  }
}

// An ASMDATA block is refused at its line; one never closed takes the rest
// of the routine, which is said too.
TEST_F(PbStmt, AsmdataBlockIsRefusedAndAnOpenOneSaysSo) {
  auto result = body("ASMDATA t\ndb 1\nEND ASM DATA\nPRINT 1\n");
  EXPECT_EQ(result.messages,
            (std::vector<std::string>{"3:1: ASMDATA is not supported: nothing in the program can reach its bytes 't'",
                                      "3:1: ASMDATA block without END ASMDATA"}));
}

// Texts that would nest the compiler's recursion without bound, or fold a
// constant without bound, are reported at their line.
TEST_F(PbStmt, LimitsAreReportedInsteadOfExhaustingTheCompiler) {
  auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct row {
    std::string lines;
    const char* message;
  } rows[] = {
      // An expression too deep is reported at the token where the limit is reached.
      {"PRINT " + repeat("(", 3000) + "1" + repeat(")", 3000) + "\n", "3:263: expression nested too deeply"},
      {"PRINT " + repeat("-", 3000) + "1\n", "3:263: expression nested too deeply"},
      {"PRINT " + repeat("ABS(", 3000) + "1" + repeat(")", 3000) + "\n", "3:1031: expression nested too deeply"},
      {"#IF " + repeat("(", 3000) + "1" + repeat(")", 3000) + "\n#ENDIF\n", "3:1: #IF condition nested too deeply"},
      {"#IF " + repeat("NOT ", 3000) + "1\n#ENDIF\n", "3:1: #IF condition nested too deeply"},
      {repeat("IF 1 THEN ", 3000) + "PRINT 1\n", "3:1: statement nested too deeply"},
      {"PRINT LEN(REPLACE$(SPACE$(100000), \" \", SPACE$(100000)))\n",
       "3:1: string constant longer than 1 MiB"},
      {"LOCAL s AS STRING\nPRINT REPEAT$(3, s)\n", "4:1: REPEAT$ of a text known only at run time is not supported: the text must be a constant"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    auto result = body(r.lines);
    ASSERT_FALSE(result.messages.empty()) << r.message;
    EXPECT_EQ(result.messages[0], r.message);
    EXPECT_EQ(result.messages.size(), 1u) << result.messages.back();
  }
  // Below the limits the same forms compile; a SPACE$, REPEAT$ or join too
  // long to fold is built at run time.
  TearDown();
  SetUp();
  auto fine = body("PRINT " + repeat("(", 200) + "1" + repeat(")", 200) + "\n" + repeat("IF 1 THEN ", 200) +
                   "PRINT 1\nPRINT LEN(SPACE$(2000000))\nPRINT LEN(REPEAT$(10000, REPEAT$(10000, \"x\")))\n"
                   "PRINT LEN(SPACE$(600000) + SPACE$(600000))\n");
  EXPECT_TRUE(fine.messages.empty()) << fine.messages[0];
  EXPECT_TRUE(has(fine.ir, "bestof_str_repeat,2000000,32")) << fine.ir;
  EXPECT_TRUE(has(fine.ir, "bestof_str_repeat_text,10000,")) << fine.ir;
  EXPECT_TRUE(has(fine.ir, "bestof_str_concat")) << fine.ir;
}

// A TYPE whose size the IR cannot describe is reported once, at the TYPE;
// its variables go on with a small block.
TEST_F(PbStmt, TooLargeTypeIsReportedOnce) {
  auto r = body("LOCAL b AS Big\nLOCAL c AS Big\n",
                "TYPE Big\n  a AS ASCIIZ * 300000000\n  b AS ASCIIZ * 300000000\nEND TYPE\n");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "2:1: TYPE is too large (512 MiB or more)");
  // Just below the limit a fixed-length string is fine.
  TearDown();
  SetUp();
  auto fits = body("LOCAL s AS ASCIIZ * 536870911\n");
  EXPECT_TRUE(fits.messages.empty()) << fits.messages[0];
}

TEST_F(PbStmt, ValidStatementsLowerToVerifiedIr) {
  // Statement texts that must lower without any report into IR the verifier
  // accepts, with the pieces of IR they must produce.
  struct row {
    const char* lines;
    const char* ir_piece;
  } rows[] = {
      {"LOCAL a AS LONG\na = 1 : a = a + 1\n", "store"},
      {"TRY\nERROR 5\nCATCH\nFINALLY\nEND TRY\n", "call bestof_throw"},
      {"ON ERROR GOTO handler\nERROR 7\nhandler:\nRESUME NEXT\n", "bestof_try_enter,0,0\n"},
      {"ON ERROR GOTO 0\nON ERROR RESUME NEXT\n", "ret"},
      // A routine with a handler drops it on its way out, and the TRY
      // handlers armed since its entry with it.
      {"ON ERROR GOTO h\nEXIT FUNCTION\nh:\nRESUME NEXT\n", "call bestof_on_error_off\n"},
      {"TRY\nEXIT FUNCTION\nEND TRY\n", "call bestof_try_restore,"},
      {"TRY\nERROR 5\nEND TRY\n", "call bestof_try_leave,1\n"},
      {"OPEN \"x.txt\" FOR OUTPUT AS #3\n", "bestof_close_files"},  // closed at the routine's end
      {"RETURN 5\nPRINT 1\n", "ret 5"},
      {"RANDOMIZE 5\n", "bestof_randomize_seed,5\n"},
      {"RANDOMIZE\n", "bestof_randomize,0\n"},
      {"ASSERT\n", "call bestof_assert"},
      {"END\n", "call ExitProcess,0"},
      {"BEEP\n", "bestof_message_beep,0\n"},
      {"MSGBOX \"hi\"\n", "bestof_message_box,0,@.pb.str.0,@.pb.str.1,0"},
      {"DISPLAY\n", "bestof_display_openfile\n"},
      {"MENU NEW POPUP\n", "bestof_menu_new_popup\n"},
      {"FONT\n", "bestof_font_end\n"},
      {"LOCAL p AS LONG\nPROCESS GET PRIORITY TO p\n", "bestof_process_get_priority"},
      {"DEFINT A-Z\nOPTION EXPLICIT\nSHELL \"x\"\n", "ret"},
      {"REDIM a(9)\nREDIM PRESERVE a(20)\nERASE a()\n", "bestof_reallocate"},
      // A number target reads a field as the number it holds (an integer
      // as VALI reads it, a floating one as VAL); a string target a line.
      {"LOCAL x AS LONG\nINPUT x\n", "bestof_console_read_field\n"},
      {"LOCAL x AS LONG\nINPUT x\n", "bestof_val,"},
      {"LOCAL s AS STRING\nINPUT s\n", "bestof_console_read_line\n"},
      {"LOCAL d AS DOUBLE\nINPUT \"d? \"; d\n", "bestof_val_number,"},
      // READ takes the next item of the routine's table at run time.
      {"LOCAL s AS STRING\nDATA 7\nREAD s\n", "bestof_data_next,@.pb.data.PBMAIN,@.pb.data.PBMAIN.pos"},
      {"LOCAL s AS STRING\nREAD s\nRESTORE\nDATA 7\n", "bestof_data_str"},
      {"LOCAL s AS STRING\nMID$(s, 1, 1) = \"x\"\n", "bestof_str_mid_assign"},
      {"LOCAL s AS STRING\nLOCAL t AS LONG : MID$(s, 2, 3) = \"x\"\n", "bestof_str_mid_assign"},
      {"LOCAL x AS LONG\nIF x THEN x = 1 ELSE x = 2\n", "brcond"},
      {"LOCAL x AS LONG\nSELECT CASE AS LONG x\nCASE IS < 0\nCASE 1 TO 5\nEXIT SELECT\nEND SELECT\n", "and"},
      {"LOCAL k AS LONG\nON k GOSUB a1, b1\nGOTO z\na1:\nRETURN\nb1:\nRETURN\nz:\n", "cmp_eq"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    auto result = body(r.lines);
    EXPECT_TRUE(comp_status_is_ok(&result.status)) << r.lines << text_of(result.status);
    EXPECT_TRUE(result.messages.empty()) << r.lines << result.messages[0];
    EXPECT_TRUE(comp_status_is_ok(&result.verify)) << r.lines << text_of(result.verify) << result.ir;
    EXPECT_TRUE(has(result.ir, r.ir_piece)) << r.lines << result.ir;
  }
}

TEST_F(PbStmt, BareSubCallsCallTheSymbolAndImportsGoThroughTheirSlot) {
  // A DLL routine is called through the import slot of its ALIAS (the name
  // the DLL exports); one declared without LIB by its ALIAS or name itself.
  auto r = body("Foo\nfoo\nBar\nCALL Baz\nQux\n",
                "DECLARE SUB Bar LIB \"user32.dll\" ALIAS \"MessageBeep\" ()\n"
                "DECLARE SUB Baz ALIAS \"asm_baz\" ()\nDECLARE SUB Qux ()\nSUB Foo\nEND SUB\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << text_of(r.verify);
  EXPECT_TRUE(has(r.ir, "Foo\n    call -> 3 Foo\n    call -> 4 __imp_MessageBeep\n    call -> 5 asm_baz\n"
                        "    call -> 6 Qux\n"))
      << r.ir;
}

// A VARIANT that an operation made for one use is cleared once a text
// store, a builtin, PRINT, PRINT # or a routine's text parameter has taken
// its text; a VARIANT variable is not.
TEST_F(PbStmt, VariantsMadeForOneUseAreCleared) {
  // The routine clears its VARIANT variable on the way out: counted once
  // without the line.
  auto clears_with = [&](const std::string& line) {
    TearDown();
    SetUp();
    auto r = body("LOCAL w AS VARIANT, s AS STRING, n AS LONG\nw = \"abc\"\ns = w\n" + line,
                  "FUNCTION Measure(BYVAL t AS STRING) AS LONG\nFUNCTION = LEN(t)\nEND FUNCTION\n");
    EXPECT_TRUE(r.messages.empty()) << r.messages[0];
    EXPECT_TRUE(comp_status_is_ok(&r.verify)) << text_of(r.verify);
    u64 clears = 0;
    for (u64 at = r.ir.find("bestof_variant_clear"); at != std::string::npos; at = r.ir.find("bestof_variant_clear", at + 1))
      ++clears;
    return clears;
  };
  const u64 without = clears_with("");
  const char* lines[] = {"s = w & \"x\"", "n = LEN(w & \"x\")", "s = UCASE$(w & \"x\")", "PRINT w & \"x\"",
                         "n = Measure(w & \"x\")", "OPEN \"f\" FOR OUTPUT AS #1 : PRINT #1, w & \"x\"",
                         "OPEN \"f\" FOR OUTPUT AS #1 : WRITE #1, w & \"x\""};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(clears_with(std::string(line) + "\n"), without + 1);
  }
}

TEST_F(PbStmt, AFunctionNamedAsAStatementIsCalledAndItsValueDropped) {
  auto r = body("Twice\nTwice 4\n", "FUNCTION Twice(OPTIONAL BYVAL n AS LONG) AS LONG\nEND FUNCTION\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << text_of(r.verify);
  // Each call tells the routine which OPTIONAL parameters it leaves out.
  EXPECT_TRUE(has(r.ir, "call bestof_arguments_missing,1\n    call -> 2 Twice,0\n"
                        "    call bestof_arguments_missing,0\n    call -> 3 Twice,4\n"))
      << r.ir;
}

TEST_F(PbStmt, ConditionalCompilationDropsSkippedLinesButSeesNestedLevels) {
  auto r = body("#IF 0\nPRINT 1\n#IF 1\nPRINT 2\n#ENDIF\n#ELSE\nPRINT 3\n#ENDIF\n#IF 1\nPRINT 4\n#ELSEIF 1\nPRINT 5\n"
                "#ELSE\nPRINT 6\n#ENDIF\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_FALSE(has(r.ir, "write_i64,1\n")) << r.ir;
  EXPECT_FALSE(has(r.ir, "write_i64,2\n")) << r.ir;
  EXPECT_TRUE(has(r.ir, "write_i64,3\n")) << r.ir;
  EXPECT_TRUE(has(r.ir, "write_i64,4\n")) << r.ir;
  EXPECT_FALSE(has(r.ir, "write_i64,5\n")) << r.ir;
  EXPECT_FALSE(has(r.ir, "write_i64,6\n")) << r.ir;
}

TEST_F(PbStmt, SelfCallingMacroIsStoppedWithAReport) {
  auto r = body("Again(1)\n", "MACRO Again(x)\n  Again(x)\nEND MACRO\n");
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages[0], "6:1: macro expansion too deep");
  EXPECT_EQ(r.messages.size(), 1u);
}

TEST_F(PbStmt, SelfIncludingFileIsStoppedWithAReport) {
  std::string path = std::string(KORVEX_TEST_TMP) + "/pb_self_include.inc";
  std::ofstream(path) << "#INCLUDE \"" << path << "\"\r\nPRINT 9\r\n";
  auto r = body("#INCLUDE \"" + path + "\"\n");
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages[0], "3:1: INCLUDE nesting too deep");
}

TEST_F(PbStmt, IncludeAboveTheSizeLimitIsReported) {
  std::string path = std::string(KORVEX_TEST_TMP) + "/pb_large.inc";
  std::ofstream(path) << std::string(0x100000, '\'');
  auto r = body("#INCLUDE \"" + path + "\"\n");
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages[0], "3:1: INCLUDE file too large");
}

// ONCE knows a file by the file its name reaches: a name with "./" in it,
// or with backslashes, is the same file.
TEST_F(PbStmt, IncludeOnceReadsAFileOnceWhateverItsSpelling) {
  std::string dir = std::string(KORVEX_TEST_TMP);
  std::string path = dir + "/pb_once.inc";
  std::ofstream(path) << "PRINT 41\r\n\r\nPRINT 42";
  std::string dotted = dir + "/./pb_once.inc", backslashed = dir + "\\pb_once.inc";
  auto r = body("#INCLUDE ONCE \"" + path + "\"\n#INCLUDE ONCE \"" + dotted + "\"\n#INCLUDE ONCE \"" + backslashed +
                "\"\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  size_t first = r.ir.find("write_i64,42");
  ASSERT_NE(first, std::string::npos) << r.ir;
  EXPECT_EQ(r.ir.find("write_i64,42", first + 1), std::string::npos);
  EXPECT_TRUE(has(r.ir, "write_i64,41")) << r.ir;
}

TEST_F(PbStmt, MalformedMidAssignmentFailsTheBuildWithStatusSix) {
  struct row {
    const char* lines;
    const char* message;
  } rows[] = {
      {"LOCAL a$\nMID$(a$, 2) = \"x\"\n", "MID$ assignment requires MID$(var, start, count) = value"},
      {"MID$(nope$, 1, 1) = \"x\"\n", "MID$ assignment: target variable not found"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    auto result = body(r.lines);
    EXPECT_EQ(result.status.code, 6u) << r.lines;
    EXPECT_EQ(text_of(result.status), r.message);
    // The message also stands on the line, with its position.
    ASSERT_FALSE(result.messages.empty()) << r.lines;
    EXPECT_NE(result.messages.back().find(std::string(":1: ") + r.message), std::string::npos) << result.messages.back();
  }
}

TEST_F(PbStmt, BodyLinesSplitAtTopLevelColonsOnly) {
  auto r = body("LOCAL a AS LONG, s AS STRING\na = 1: a = 2\ns = \"x:y\" : PRINT LEN(\"a:b\")\nfinish:\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << text_of(r.verify);
  EXPECT_TRUE(std::regex_search(r.ir, std::regex(R"(store (v\d+),1\n    store \1,2\n)"))) << r.ir;  // a's slot
  EXPECT_TRUE(has(r.ir, "write_i64,3\n")) << r.ir;  // LEN of a text holding a colon
  EXPECT_TRUE(has(r.ir, "block .L_PBMAIN_")) << r.ir;  // the label line made its block
}

TEST_F(PbStmt, HooksRecordedByMetastatementsAreCalledAtTheRoutineExit) {
  // A #HOOK without a handler records nothing; its block ends at #ENDHOOK.
  auto r = body("#DEBUG HOOKS ON\n#HOOK PBMAIN\n#ENDHOOK\n#HOOK PBMAIN OnExit\n#ENDHOOK\n",
                "SUB OnExit(BYVAL e AS LONG, BYVAL a AS LONG, BYVAL b AS LONG)\nEND SUB\n");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(has(r.ir, "call OnExit,4,0,0\n    ret")) << r.ir;
  TearDown();
  SetUp();
  r = body("#DEBUG HOOKS OFF\n#HOOK PBMAIN OnExit\n#ENDHOOK\n", "SUB OnExit(BYVAL e AS LONG)\nEND SUB\n");
  EXPECT_FALSE(has(r.ir, "call OnExit")) << r.ir;
}

TEST_F(PbStmt, MalformedStatementsNeverCrashOrHang) {
  // Every fragment alone, and every pair of fragments, in one routine: the
  // build may fail or report, but it ends and leaves a module behind.
  const char* fragments[] = {
      "IF", "IF THEN", "IF 1 THEN ELSE", "ELSEIF", "ELSE", "END IF", "FOR", "FOR =", "FOR i = TO", "FOR i = 1 TO",
      "NEXT", "WHILE", "WEND", "DO UNTIL", "LOOP WHILE", "EXIT", "ITERATE", "SELECT CASE", "CASE", "CASE IS",
      "CASE TO", "CASE ,", "END SELECT", "EXIT SELECT", "GOTO", "GOSUB", "RETURN", "ON", "ON 1 GOTO", "ON 1 GOTO ,",
      "ON ERROR GOTO", "RESUME", "ERROR ", "TRY", "CATCH x", "FINALLY", "END TRY", "MID$(", "MID$(a", "MID$() = 1",
      "VARIANT#(", "VARIANT%(v) = 1", "VARIANT$(x(1)) = 1", "REDIM", "REDIM a(", "REDIM a()", "ERASE (", "ERASE a()",
      "DATA ,,,", "READ ,", "INPUT ,", "BIT SET ,", "BIT SET x,", "LSET", "LSET =", "INCR ,", "DECR", "SWAP ,",
      "GUI NEW ,,,,", "GUI NEW", "PROCESS GET PRIORITY TO", "SETATTR ,", "MSGBOX ", ":", "::", "x:", "#", "#IF",
      "#ELSEIF", "#ELSE", "#ENDIF", "#INCLUDE", "#INCLUDE ONCE", "#HOOK", "#DEBUG HOOKS", "$", "$IF", "LET", "CALL (",
      "=", "\"", "(", ")", "A(", "PRINT", "Sub1 1,", "M(", "M()", "M(1,(2)",
  };
  const std::string before = "MACRO M(a)\n  a\nEND MACRO\nSUB Sub1(BYVAL n AS LONG)\nEND SUB\n";
  for (const char* a : fragments) {
    for (const char* b : {"", "IF 1 THEN", "DO", "FOR i = 1 TO 2", "SELECT CASE 1", "TRY"}) {
      TearDown();
      SetUp();
      auto r = body(std::string(b) + "\n" + a + "\n", before);
      (void)r;
    }
  }
  SUCCEED();
}

TEST_F(PbStmt, IncrOfAGlobalAndTypedVariantAssignment) {
  auto r = body("LOCAL v AS VARIANT\nINCR g, 2\nVARIANT%(v) = 5\nVARIANT#(v) = 1.5\nVARIANT%(nope) = 1\n",
                "GLOBAL g AS LONG\n");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "8:10: VARIANT typed target must be a VARIANT variable 'nope'");
  EXPECT_TRUE(comp_status_is_ok(&r.verify)) << text_of(r.verify) << r.ir;
  EXPECT_TRUE(has(r.ir, "add")) << r.ir;
  EXPECT_TRUE(has(r.ir, "store @g,")) << r.ir;
  EXPECT_TRUE(has(r.ir, "bestof_variant_init")) << r.ir;
  EXPECT_TRUE(has(r.ir, "bestof_variant_set_i64,")) << r.ir;
  EXPECT_TRUE(has(r.ir, "bitcast")) << r.ir;  // the double travels as its bit pattern
  EXPECT_TRUE(has(r.ir, "bestof_variant_set_double,")) << r.ir;
}

// A VARIANT assigned the new VARIANT of an arithmetic, or a new string,
// copies it and then releases it.
TEST_F(PbStmt, VariantAssignmentReleasesItsTemporaries) {
  auto r = body("LOCAL v AS VARIANT, w AS VARIANT, s AS STRING\nv = v + w\nw = s & \"x\"\nw = s\n", "");
  EXPECT_TRUE(r.messages.empty());
  u64 copy = r.ir.find("bestof_variant_copy,");
  ASSERT_NE(copy, std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("call bestof_variant_clear,", copy), std::string::npos) << r.ir;
  u64 concat = r.ir.find("bestof_str_concat,");
  ASSERT_NE(concat, std::string::npos) << r.ir;
  u64 set = r.ir.find("bestof_variant_set_string,", concat);
  ASSERT_NE(set, std::string::npos) << r.ir;
  u64 freed = r.ir.find("call bestof_str_free,", set);
  EXPECT_NE(freed, std::string::npos) << r.ir;
  // The string variable's own text is copied and stays: nothing is freed
  // after the last assignment before the routine's end releases its locals.
  u64 last = r.ir.find("bestof_variant_set_string,", freed);
  ASSERT_NE(last, std::string::npos) << r.ir;
  u64 cleanup = r.ir.find("call bestof_variant_clear,", last);
  EXPECT_EQ(r.ir.substr(last, cleanup - last).find("bestof_str_free"), std::string::npos) << r.ir;
}

}  // namespace
}  // namespace korvex
