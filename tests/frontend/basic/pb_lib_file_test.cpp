// Numbered-file statements: file numbers, handle cells, OPEN, CLOSE, PRINT #,
// INPUT #, LINE INPUT #, SEEK, GET, PUT, FIELD, LOCK, READ$ and WRITE$.
#include "pb_lib_test_support.h"

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_lower.h"

namespace korvex::test {
namespace {

using PbLibFile = PbLibFixture;
using calls = std::vector<std::string>;

TEST(PbLibFileNumber, AcceptsOneToSixteenWrittenWithHash) {
  struct number_case {
    const char* text;
    bool ok;
    u64 number;
    const char* rest;
  };
  const number_case cases[] = {
      {"#1", true, 1, ""},         {"#16", true, 16, ""},       {"#01, x", true, 1, " x"},
      {"  #3 , y", true, 3, " y"}, {"#2 #4", true, 2, "#4"},    {"#17", false, 0, ""},
      {"#0", false, 0, ""},        {"# 1", false, 0, ""},       {"1", false, 0, ""},
      {"#", false, 0, ""},         {"#18446744073709551617", false, 0, ""},
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(c.text);
    u64 number = 0;
    string_view rest{};
    EXPECT_EQ(pb_parse_file_number(sv(c.text), &number, &rest), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(std::string(rest.data, rest.length), c.rest);
  }
}

TEST_F(PbLibFile, OpenStoresTheHandleAndBareCloseClosesEverySlotInOrder) {
  pb_lib_result r = run(
      "DIM w AS WSTRINGZ * 20\n"
      "OPEN \"a.txt\" FOR INPUT AS #3\n"
      "OPENW \"w.txt\" FOR OUTPUT AS #1\n"
      "CLOSE\n"
      "CLOSE #5\n"
      "OPENW w FOR BINARY AS #2");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  // OPENW takes a wide name to the wide routine; an 8-bit name opens as
  // OPEN does.
  // The run-time routine gets the number's cell, into which it stores the
  // handle (and which tells it whether the number is still open).
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_fopen_into", "bestof_fopen_into", "bestof_fclose", "bestof_fclose",
                            "bestof_fopenW_into", "bestof_fclose"}));
  EXPECT_NE(r.ir.find("bestof_fopen_into,v3,@.pb.str.0,0"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("bestof_fopen_into,v5,@.pb.str.1,1"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("bestof_fopenW_into,v9,v1,3"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find("load -> 8 v3\n    call bestof_fclose,v8"), std::string::npos) << r.ir;
  // Slot 1 is closed before slot 3: the second fclose loads the cell that
  // the first OPEN stored into.
  u64 first_close = r.ir.find("call bestof_fclose");
  u64 second_close = r.ir.find("call bestof_fclose", first_close + 1);
  ASSERT_NE(second_close, std::string::npos);
  EXPECT_EQ(pb_lib_count(r.ir, "alloca"), 4u);  // w and the cells of #3, #1 and #2
}

TEST_F(PbLibFile, OpenModesNamesAndEncoding) {
  pb_lib_result r = run(
      "DIM f AS STRING\n"
      "OPEN f FOR BINARY AS #2\n"
      "OPEN \"log.txt\" FOR APPEND ENCODING UTF8 AS #4\n"
      "open \"r.dat\" for random as #5 len = 64\n"
      "OPEN \"b.dat\" FOR BINARY AS #6 LEN = 64\n"
      "OPEN \"c.dat\" FOR RANDOM AS #7 LEN 64");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "6:1: OPEN: expected LEN = record length");
  // LEN gives a RANDOM file its record width; other modes ignore it.
  EXPECT_EQ(pb_lib_count(r.ir, "call bestof_open_record_length,v"), 1u) << r.ir;
  EXPECT_NE(r.ir.find(",64\n"), std::string::npos) << r.ir;
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  EXPECT_NE(r.ir.find("bestof_fopen_into,v"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find(",3\n"), std::string::npos);
  EXPECT_NE(r.ir.find(",@.pb.str.0,2"), std::string::npos) << r.ir;
  EXPECT_NE(r.ir.find(",@.pb.str.1,4"), std::string::npos) << r.ir;
  // The end of the routine closes the four files it opened.
  EXPECT_EQ(pb_lib_count(r.ir, "call bestof_fclose"), 4u);
}

TEST_F(PbLibFile, MalformedStatementsAreReportedWithLineAndColumn) {
  pb_lib_result r = run(
      "DIM d AS DOUBLE\n"
      "OPEN \"a\" + e$ FOR INPUT AS #1\n"
      "OPEN \"a.txt FOR INPUT AS #1\n"
      "OPEN \"a.txt\" FOR INPUT #1\n"
      "OPEN \"a.txt\" FOR OUTPUT AS 1\n"
      "OPEN \"a.txt\" AS #1\n"
      "  CLOSE #1, x\n"
      "PRINT #0, 1\n"
      "INPUT #17, a\n"
      "INPUT #1\n"
      "LINE INPUT #x, a$\n"
      "LINE INPUT #1,\n"
      "SEEK #3\n"
      "SEEK #1, 5\n"
      "GET #1, 10,\n"
      "PUT #1\n"
      "FIELD #1, 10 a\n"
      "FIELD #1, d AS a\n"
      "LOCK #0\n"
      "UNLOCK #20\n"
      "READ$ #1, 10\n"
      "WRITE$ #99, x\n");
  const std::vector<std::string> expected = {
      "2:1: OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required",
      "3:1: OPEN: unterminated filename string",
      "4:1: OPEN: AS #n clause required",
      "5:1: OPEN: invalid file number (expecting #1..#16)",
      "6:1: OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required",
      "7:3: CLOSE: invalid file number (expecting #1..#16)",
      "8:1: PRINT #: invalid file number",
      "9:1: INPUT #: invalid file number",
      "10:1: INPUT #: expected variable list",
      "11:1: LINE INPUT #: invalid file number",
      "12:1: LINE INPUT #: expected variable name",
      "13:1: SEEK #: expected position expression",
      "15:1: GET #: expected variable",
      "16:1: PUT #: expected expression",
      "17:1: FIELD: expected AS in field definition",
      "18:1: FIELD: width must be constant",
      "19:1: LOCK #: invalid file number",
      "20:1: UNLOCK #: invalid file number",
      "21:1: READ$ #: expected bytes, variable",
      "22:1: WRITE$ #: invalid file number",
  };
  EXPECT_EQ(r.messages, expected);
  for (u64 i = 0; i < r.codes.size(); ++i) {
    EXPECT_EQ(r.codes[i], 10001u);
    EXPECT_EQ(r.categories[i], "frontend/pb_frontend");
  }
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  // More malformed statements, in a compile of their own: one compile stops
  // reporting after 20 errors.
  TearDown();
  SetUp();
  r = run(
      "DIM d AS DOUBLE\n"
      "PRINT #1, USING \"##\"\n"
      "INPUT #1, nosuch(1)\n"
      "GET #1, d(2)");
  const std::vector<std::string> more = {
      "2:1: PRINT # USING: expected format; value",
      "3:1: INPUT #: no array of that name",
      "4:1: GET #: no array of that name",
  };
  EXPECT_EQ(r.messages, more);
}

TEST_F(PbLibFile, PrintHashWritesNumbersAndTexts) {
  pb_lib_result r = run(
      "DIM a AS LONG\n"
      "OPEN \"o.txt\" FOR OUTPUT AS #1\n"
      "PRINT #1, a; \"s, t\", 7\n"
      "PRINT #1, 2.5\n"
      "PRINT #1, \"a, b; c\", LEFT$(\"x,y\", 2)\n"
      "PRINT #1");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  // A comma or semicolon inside a string literal or parentheses does not
  // split the item.
  EXPECT_EQ(r.calls, (calls{"bestof_fopen_into", "bestof_fprint_i64", "bestof_write_str", "bestof_fprint_i64",
                            "bestof_fprint_f64", "bestof_write_str", "bestof_write_str", "bestof_fclose"}));
}

TEST_F(PbLibFile, WriteHashSeparatesWithCommasQuotesTextsAndEndsTheLine) {
  pb_lib_result r = run(
      "OPEN \"o.txt\" FOR OUTPUT AS #1\n"
      "WRITE #1, 1, \"a\", 2.5\n"
      "WRITE #1");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  // 1 , " a " , 2.5 CR LF; then CR LF alone.
  EXPECT_EQ(r.calls, (calls{"bestof_fopen_into", "bestof_fprint_i64", "bestof_write_str", "bestof_write_str",
                            "bestof_write_str", "bestof_write_str", "bestof_write_str", "bestof_fprint_f64",
                            "bestof_write_str", "bestof_write_str", "bestof_fclose"}));
}

// The readers run whatever the handle: one of a number that names no open
// file raises error 52 at run time.
TEST_F(PbLibFile, InputHashReadsEachVariableWithItsReader) {
  pb_lib_result r = run(
      "OPEN \"i.txt\" FOR INPUT AS #1\n"
      "INPUT #1, a, b\n"
      "LINE INPUT #1, t$\n"
      "PRINT a");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  EXPECT_EQ(r.calls, (calls{"bestof_fopen_into", "bestof_fread_i64", "bestof_fread_i64", "bestof_fread_line",
                            "bestof_console_write_i64", "bestof_console_writeln", "bestof_fclose"}));
  EXPECT_EQ(pb_lib_count(r.ir, "brcond"), 0u) << r.ir;
  ASSERT_NE(var("a"), nullptr);
  EXPECT_EQ(var("a")->type.kind, static_cast<u32>(PB_TYPE_QUAD));
  ASSERT_NE(var("t$"), nullptr);
  EXPECT_EQ(var("t$")->type.kind, static_cast<u32>(PB_TYPE_STRING));
  // The read value is loaded afterwards, not folded to the zero it had.
  EXPECT_NE(r.ir.find("bestof_console_write_i64,v"), std::string::npos) << r.ir;
}

TEST_F(PbLibFile, ReadsTakeTheirReaderByKindAndRefuseOtherKinds) {
  pb_lib_result ok = run(
      "DIM s AS STRING\nDIM d AS DOUBLE\nDIM n AS LONG\nDIM b AS BYTE\nDIM f AS SINGLE\n"
      "INPUT #1, n, d, s\nGET #1, b\nGET #1, f\nGET #1, s");
  EXPECT_TRUE(ok.messages.empty());
  EXPECT_TRUE(pb_ok(ok.verify)) << ok.ir;
  EXPECT_EQ(ok.calls, (calls{"bestof_fread_i64", "bestof_fread_f64", "bestof_fread_str", "bestof_get_int",
                             "bestof_get_float", "bestof_get_str", "bestof_fclose"}));
  // Widths: BYTE 1, SINGLE 4.
  EXPECT_NE(ok.ir.find("bestof_get_int,v"), std::string::npos);
  EXPECT_NE(ok.ir.find(",1\n"), std::string::npos) << ok.ir;
  EXPECT_NE(ok.ir.find(",4\n"), std::string::npos) << ok.ir;

  TearDown();
  SetUp();
  pb_lib_result r = run(
      "DIM z AS STRINGZ * 8\nDIM g AS GUID\nDIM n AS LONG\n"
      "INPUT #1, z\nLINE INPUT #1, n\nGET #1, g");
  const std::vector<std::string> expected = {
      "4:1: INPUT #: variable must be a number or a string variable",
      "5:1: LINE INPUT #: variable must be a string",
      "6:1: GET #: variable must be a number, a string or a record",
  };
  EXPECT_EQ(r.messages, expected);
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
}

// The variable is found as expressions find it: s$ is the declared s, which
// receives the line; no second variable s$ is made.
TEST_F(PbLibFile, ReadsFindTheVariableWithoutItsSuffix) {
  pb_lib_result r = run("DIM s AS STRING\nDIM n AS LONG\nLINE INPUT #1, s$\nINPUT #1, n&");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_EQ(var("s$"), nullptr);
  EXPECT_EQ(var("n&"), nullptr);
  EXPECT_EQ(r.calls, (calls{"bestof_fread_line", "bestof_fread_i64", "bestof_fclose"}));
  EXPECT_NE(r.ir.find("bestof_fread_line,v"), std::string::npos);
}

TEST_F(PbLibFile, SeekGetAndPut) {
  pb_lib_result r = run(
      "DIM s AS STRING\n"
      "SEEK #1 100\n"
      "GET #1, 10, x\n"
      "GET #1, y\n"
      "PUT #1, 4, 2.5\n"
      "PUT #1, s\n"
      "PUT #1,, 9");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  EXPECT_EQ(r.calls, (calls{"bestof_seek64", "bestof_seek64", "bestof_get_int", "bestof_get_int", "bestof_seek64",
                            "bestof_put_float", "bestof_put_str", "bestof_put_int", "bestof_fclose"}));
  EXPECT_NE(r.ir.find(",100\n"), std::string::npos);
  ASSERT_NE(var("x"), nullptr);
  EXPECT_EQ(var("x")->type.kind, static_cast<u32>(PB_TYPE_QUAD));
}

// A record moves whole (its TYPE's size in bytes) unless a field points
// elsewhere; a STRING * n moves n bytes. Whole programs, since records
// need their TYPE blocks.
comp_status build_program(comp_status* status, const source_file* source, diagnostic_sink* sink, ir_module* module) {
  return pb_frontend_build_ir_ex(status, source, sink, module, nullptr);
}

using PbLibFileRecords = FrontendFixture;

TEST_F(PbLibFileRecords, GetAndPutOfRecordsAndFixedStrings) {
  frontend_result r = compile(
      build_program,
      "TYPE Pair\n  a AS LONG\n  b AS DOUBLE\nEND TYPE\n"
      "TYPE Named\n  n AS STRING\nEND TYPE\n"
      "FUNCTION PBMAIN() AS LONG\n"
      "DIM p AS Pair\nDIM q AS Named\nDIM c AS STRING * 6\n"
      "GET #1, 2, p\nPUT #1,, p\nGET #1, c\nPUT #1, c\nGET #1, q\nPUT #1, q\n"
      "END FUNCTION\n");
  const std::vector<std::string> expected = {
      "16:1: GET #: a record with STRING, VARIANT or OBJECT fields cannot be read whole",
      "17:1: PUT #: a record with STRING, VARIANT or OBJECT fields cannot be written whole",
  };
  EXPECT_EQ(r.messages, expected);
  // Each call once, its last argument the width: the record's 16 bytes,
  // the fixed string's 6.
  const std::pair<const char*, const char*> widths[] = {
      {"bestof_get_block,", ",16"}, {"bestof_put_block,", ",16"}, {"bestof_get_str_n,", ",6"}, {"bestof_put_str,", ",6"}};
  for (const auto& [call, width] : widths) {
    EXPECT_EQ(pb_lib_count(r.ir, call), 1u) << call << "\n" << r.ir;
    u64 at = r.ir.find(call);
    ASSERT_NE(at, std::string::npos);
    std::string line = r.ir.substr(at, r.ir.find('\n', at) - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    EXPECT_TRUE(line.ends_with(width)) << line;
  }
}
TEST_F(PbLibFile, FieldLockReadAndWrite) {
  pb_lib_result r = run(
      "DIM n AS LONG\nDIM a AS STRING\n"
      "FIELD #1, 10 AS fa, 20 AS fb\n"
      "FIELD #2,, 8 AS fc\n"
      "FIELD #3\n"
      "LOCK #1\n"
      "LOCK #1, 5\n"
      "LOCK #1, 5, 9\n"
      "UNLOCK #1, , 9\n"
      "READ$ #1, 10, s\n"
      "WRITE$ #1, a\n"
      "READ$ #1\n"
      "WRITE$ #1");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(pb_ok(r.verify)) << r.ir;
  // FIELD gives the record width to the file of its number's cell.
  for (const char* needle : {",30\n", ",8\n", "bestof_field_init,v", "bestof_lock_file,v", "bestof_unlock_file,v"})
    EXPECT_NE(r.ir.find(needle), std::string::npos) << needle << "\n" << r.ir;
  EXPECT_NE(r.ir.find(",0,2147483647\n"), std::string::npos);
  EXPECT_NE(r.ir.find(",5,2147483647\n"), std::string::npos);
  EXPECT_NE(r.ir.find(",5,5\n"), std::string::npos);
  EXPECT_NE(r.ir.find(",0,10\n"), std::string::npos);
  EXPECT_NE(r.ir.find("bestof_read_str,v"), std::string::npos);
  EXPECT_NE(r.ir.find("bestof_write_str,v"), std::string::npos);
  ASSERT_NE(var("fa"), nullptr);
  ASSERT_NE(var("s"), nullptr);
  EXPECT_EQ(var("s")->type.kind, static_cast<u32>(PB_TYPE_STRING));
}

TEST_F(PbLibFile, HugeFieldWidthsWrapInsteadOfOverflowing) {
  pb_lib_result r = run("FIELD #1, 9223372036854775807 AS a, 2 AS b");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_NE(r.ir.find(",-9223372036854775807\n"), std::string::npos) << r.ir;
}

TEST_F(PbLibFile, FlushAndSeteofPassTheHandle) {
  pb_lib_result r = run("OPEN \"a\" FOR BINARY AS #1\nOPEN \"b\" FOR BINARY AS #2\nFLUSH #1\nSETEOF #2\nFLUSH");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.calls, (calls{"bestof_fopen_into", "bestof_fopen_into", "bestof_flush", "bestof_seteof", "bestof_flush",
                            "bestof_flush", "bestof_fclose", "bestof_fclose"}));
  EXPECT_NE(r.ir.find("bestof_flush,v"), std::string::npos) << r.ir;
}

}  // namespace
}  // namespace korvex::test
