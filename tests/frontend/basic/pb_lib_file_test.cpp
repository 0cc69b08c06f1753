// Numbered-file statements: file numbers, handle cells, OPEN, CLOSE, PRINT #,
// INPUT #, LINE INPUT #, SEEK, GET, PUT, FIELD, LOCK, READ$ and WRITE$.
#include "pb_lib_test_support.h"

#include <algorithm>
#include <set>

#include "../b64/b64_test_support.h"
#include "frontend/basic/pb_lower.h"

namespace korvex::test {
namespace {

using calls = std::vector<std::string>;
using made = std::vector<pb_lib_call>;

// Handles the stand-in's OPEN hands out, and texts its reads give, in order.
constexpr u64 kFirstHandle = 0x101;
constexpr u64 kFirstText = 0x7000;

class PbLibFile : public PbLibFixture {
 protected:
  // The handles held by the cells a bestof_close_files or
  // bestof_flush_files call is given (its 16 cells), in number order: the
  // files it closes or flushes. The cells are left as the stand-in found
  // them.
  // memset(address, byte, count), which the routine's cells are cleared by.
  static void fill(ir_interpreter& m, const pb_lib_call& call) {
    if (call.callee != "memset") return;
    for (u64 i = 0; i < call.args.at(2); ++i) m.write(call.args.at(0) + i, ir_type{IR_TYPE_I8, 8, 0}, call.args.at(1));
  }

  static std::vector<u64> held_handles(ir_interpreter& m, const pb_lib_call& call) {
    std::vector<u64> held;
    for (u64 n = 0; n < call.args.at(1); ++n)
      if (u64 handle = m.read(call.args.at(0) + 8 * n, pb_ir_i64())) held.push_back(handle);
    return held;
  }

  // Runs the routine against a file stand-in: OPEN stores handle 0x101,
  // 0x102, ... into the number's cell (and returns it); INPUT # and LINE
  // INPUT # give the texts kFirstText, kFirstText + 1, ..., which VALI
  // reads as 1000, 1001, ... The handles each close or flush of every file
  // found go to `swept_`.
  pb_lib_execution execute_files() {
    u64 handle = kFirstHandle, text = kFirstText, number = 1000;
    return execute([&](ir_interpreter& m, const pb_lib_call& call) -> u64 {
      fill(m, call);
      if (call.callee.starts_with("bestof_fopen")) {
        m.write(call.args.at(0), pb_ir_i64(), handle);
        return handle++;
      }
      if (call.callee == "bestof_close_files" || call.callee == "bestof_flush_files")
        swept_.push_back(held_handles(m, call));
      if (call.callee == "bestof_finput_text") return text++;
      if (call.callee == "bestof_val") return number++;
      // A seek gives back the position it went to, 0 for a bad one.
      if (call.callee == "bestof_seek64") return static_cast<i64>(call.args.at(1)) >= 1 ? call.args.at(1) : 0;
      return 0;
    });
  }
  std::vector<std::vector<u64>> swept_;
};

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
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // OPENW takes a wide name to the wide routine; an 8-bit name opens as
  // OPEN does.
  // The run-time routine gets the number's cell, into which it stores the
  // handle (and which tells it whether the number is still open). The
  // routine's sixteen cells are cleared in its entry block.
  EXPECT_EQ(r.calls, (calls{"memset", "memset", "bestof_fopen_into", "bestof_fopen_into", "bestof_close_files",
                            "bestof_fclose", "bestof_fopenW_into", "bestof_close_files"}));
  // Run with a stand-in that stores handle 0x101, 0x102, ... into the cell
  // it is given: each close must find the handles the numbers' cells took.
  u64 handles = 0x100;
  std::vector<u64> cells;
  std::vector<std::string> names;
  pb_lib_execution e = execute([&](ir_interpreter& m, const pb_lib_call& call) -> u64 {
    fill(m, call);
    if (call.callee == "bestof_close_files") {
      swept_.push_back(held_handles(m, call));
      for (u64 n = 0; n < 16; ++n) m.write(call.args.at(0) + 8 * n, pb_ir_i64(), 0);
    }
    if (!call.callee.starts_with("bestof_fopen")) return 0;
    cells.push_back(call.args.at(0));
    names.push_back(call.callee == "bestof_fopen_into" ? m.c_string(call.args.at(1)) : "(wide)");
    m.write(call.args.at(0), pb_ir_i64(), ++handles);
    return 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "w.txt", "(wide)"}));
  ASSERT_EQ(cells.size(), 3u);
  // Number n's cell is word n - 1 of the routine's cells.
  const u64 base = cells[1];
  EXPECT_EQ(cells, (std::vector<u64>{base + 16, base, base + 8}));
  const u64 w = storage_of(e, "w");
  EXPECT_EQ(e.calls, (std::vector<pb_lib_call>{
                         {"memset", {w, 0, 40}},
                         {"memset", {base, 0, 128}},
                         {"bestof_fopen_into", {cells[0], e.calls[2].args[1], 0}},  // #3 FOR INPUT
                         {"bestof_fopen_into", {cells[1], e.calls[3].args[1], 1}},  // #1 FOR OUTPUT
                         {"bestof_close_files", {base, 16}},                       // bare CLOSE
                         {"bestof_fclose", {0}},  // #5 holds no file: nothing to close
                         {"bestof_fopenW_into", {cells[2], w, 3}},  // #2 FOR BINARY, the wide name
                         // The routine's way out closes what is still open.
                         {"bestof_close_files", {base, 16}},
                     }))
      << r.ir;
  // Bare CLOSE: #1 and #3 in number order; the way out: #2.
  EXPECT_EQ(swept_, (std::vector<std::vector<u64>>{{0x102, 0x101}, {0x103}}));
  // The slots: w and the sixteen cells.
  EXPECT_EQ(count_instructions(IR_OP_ALLOCA), 2u) << r.ir;
}

TEST_F(PbLibFile, OpenModesAndNames) {
  pb_lib_result r = run(
      "DIM f AS STRING\n"
      "OPEN f FOR BINARY AS #2\n"
      "OPEN \"log.txt\" FOR APPEND AS #4\n"
      "open \"r.dat\" for random as #5 len = 64\n"
      "OPEN \"b.dat\" FOR BINARY AS #6\n"
      "OPEN \"c.dat\" FOR RANDOM AS #7 LEN 64\n"
      "OPEN \"i.dat\" FOR INPUT AS #8 LEN = 2");
  // Only a RANDOM file takes a record width: another mode would ignore it.
  EXPECT_EQ(r.messages, (std::vector<std::string>{"6:1: OPEN: expected LEN = record length",
                                                  "7:1: OPEN takes LEN = n for a RANDOM file only 'LEN = 2'"}));
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // The stand-in opens with handle 0x101, 0x102, ... (stored into the
  // number's cell and returned).
  u64 handles = 0x100;
  std::vector<std::string> names;
  pb_lib_execution e = execute([&](ir_interpreter& m, const pb_lib_call& call) -> u64 {
    if (!call.callee.starts_with("bestof_fopen")) return 0;
    names.push_back(m.c_string(call.args.at(1)));
    m.write(call.args.at(0), pb_ir_i64(), ++handles);
    return handles;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  // A name in a variable (here still empty) and literal names.
  EXPECT_EQ(names, (std::vector<std::string>{"", "log.txt", "r.dat", "b.dat"}));
  std::vector<std::vector<u64>> opened;  // (mode, or a RANDOM file's record width) of each OPEN
  std::vector<pb_lib_call> rest;
  for (const pb_lib_call& call : e.calls) {
    if (call.callee.starts_with("bestof_fopen"))
      opened.push_back({call.args.at(2)});
    else
      rest.push_back(call);
  }
  // LEN opens the RANDOM file with its record width.
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_fopen_into", "bestof_fopen_into", "bestof_fopen_random_into",
                            "bestof_fopen_into", "bestof_close_files"}));
  // BINARY 3, APPEND 2, RANDOM of width 64, BINARY 3.
  EXPECT_EQ(opened, (std::vector<std::vector<u64>>{{3}, {2}, {64}, {3}}));
  ASSERT_EQ(rest.size(), 2u) << r.ir;
  EXPECT_EQ(rest[1].callee, "bestof_close_files");  // the way out closes the files opened
}

TEST_F(PbLibFile, MalformedStatementsAreReportedWithLineAndColumn) {
  pb_lib_result r = run(
      "DIM d AS DOUBLE\n"
      "OPEN FOR INPUT AS #1\n"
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
      "2:1: OPEN: file name required",
      "3:1: OPEN: unterminated filename string",
      "4:1: OPEN needs AS before the file number '#1'",
      "5:1: OPEN writes the file number after AS with its #: AS #n '1'",
      "6:1: OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required",
      "7:3: CLOSE: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, cannot stand for one 'x'",
      "8:1: PRINT #: file numbers are #1 to #16 '#0'",
      "9:1: INPUT #: file numbers are #1 to #16 '#17'",
      "10:1: INPUT #: expected variable list",
      "11:1: LINE INPUT #: file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, cannot stand for one '#x'",
      "12:1: LINE INPUT #: expected variable name",
      "13:1: SEEK #: expected position expression",
      "15:1: GET #: expected variable",
      "16:1: PUT #: expected expression",
      "17:1: FIELD is not supported: declare the record as a TYPE and GET or PUT it whole (OPEN ... LEN = n gives the record width)",
      "18:1: FIELD is not supported: declare the record as a TYPE and GET or PUT it whole (OPEN ... LEN = n gives the record width)",
      "19:1: LOCK #: file numbers are #1 to #16 '#0'",
      "20:1: UNLOCK #: file numbers are #1 to #16 '#20'",
      "21:1: READ$ #: expected bytes, variable",
      "22:1: WRITE$ #: file numbers are #1 to #16 '#99'",
  };
  EXPECT_EQ(r.messages, expected);
  for (u64 i = 0; i < r.codes.size(); ++i) {
    EXPECT_EQ(r.codes[i], 10001u);
    EXPECT_EQ(r.categories[i], "frontend/pb_frontend");
  }
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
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
      "2:1: PRINT # USING requires format; value '\"##\"'",
      "3:1: unknown array assignment target 'nosuch'",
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
      "PRINT #1\n"
      "PRINT #1, 3;\n"
      "PRINT #1, 4,");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // A comma or semicolon inside a string literal or parentheses does not
  // split the item; 2.5 is written as its folded text. A ',' between items
  // writes the gap to the next print zone, as PRINT does (a text). Each line
  // ends with its CR LF (a text written alone), unless a ';' or ',' ends the
  // statement.
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_fopen_into",
                            "bestof_fprint_i64", "bestof_write_str", "bestof_write_str", "bestof_fprint_i64",
                            "bestof_write_str",                                          // a; "s, t", 7
                            "bestof_write_str", "bestof_write_str",                      // 2.5
                            "bestof_write_str", "bestof_write_str", "bestof_write_str",  // "a, b; c", LEFT$(...)
                            "bestof_write_str",
                            "bestof_write_str",                                          // the line end alone
                            "bestof_fprint_i64",                                         // 3;
                            "bestof_fprint_i64", "bestof_write_str",                     // 4,
                            "bestof_close_files"}));
  std::vector<std::string> texts;
  pb_lib_execution e = execute([&](ir_interpreter& m, const pb_lib_call& call) -> u64 {
    if (call.callee == "bestof_write_str") texts.push_back(m.c_string(call.args.at(1)));
    return 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(texts, (std::vector<std::string>{"s, t", "        ", "\r\n", "2.5", "\r\n", "a, b; c", "        ", "x,",
                                             "\r\n", "\r\n", "        "}));
}

TEST_F(PbLibFile, WriteHashSeparatesWithCommasQuotesTextsAndEndsTheLine) {
  pb_lib_result r = run(
      "OPEN \"o.txt\" FOR OUTPUT AS #1\n"
      "WRITE #1, 1, \"a\", 2.5\n"
      "WRITE #1");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // 1 , " a " , 2.5 CR LF; then CR LF alone.
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_fopen_into", "bestof_fprint_i64", "bestof_write_str",
                            "bestof_write_str", "bestof_write_str", "bestof_write_str", "bestof_write_str",
                            "bestof_write_str", "bestof_write_str", "bestof_write_str", "bestof_close_files"}));
}

// The readers run whatever the handle: one of a number that names no open
// file raises error 52 at run time and gives no text, and the place keeps
// its value. A text read goes to its place as an assignment stores it: a
// number place takes the whole number VALI reads in it (the text then
// freed), a text place the text itself.
TEST_F(PbLibFile, InputHashReadsEachPlaceAsItsKindTakesTheText) {
  pb_lib_result r = run(
      "OPEN \"i.txt\" FOR INPUT AS #1\n"
      "INPUT #1, a, b\n"
      "LINE INPUT #1, t$\n"
      "PRINT a");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_fopen_into", "bestof_finput_text", "bestof_val", "bestof_str_free",
                            "bestof_finput_text", "bestof_val", "bestof_str_free", "bestof_finput_text",
                            "bestof_str_free", "bestof_console_write_i64", "bestof_console_writeln",
                            "bestof_close_files"}));
  // One test of "a text was read" per read.
  EXPECT_EQ(count_instructions(IR_OP_BRCOND), 3u) << r.ir;
  ASSERT_NE(var("a"), nullptr);
  EXPECT_EQ(var("a")->type.kind, static_cast<u32>(PB_TYPE_QUAD));
  ASSERT_NE(var("t$"), nullptr);
  EXPECT_EQ(var("t$")->type.kind, static_cast<u32>(PB_TYPE_STRING));
  pb_lib_execution e = execute_files();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  // Each read gets the handle and its form (0 a field, 1 a line); the value
  // read is loaded afterwards, not folded to the zero it had.
  const u64 h = kFirstHandle, t = kFirstText;
  EXPECT_EQ(made(e.calls.begin() + 2, e.calls.end() - 1),
            (made{{"bestof_finput_text", {h, 0}},
                  {"bestof_val", {t}},
                  {"bestof_str_free", {t}},
                  {"bestof_finput_text", {h, 0}},
                  {"bestof_val", {t + 1}},
                  {"bestof_str_free", {t + 1}},
                  {"bestof_finput_text", {h, 1}},
                  {"bestof_str_free", {0}},
                  {"bestof_console_write_i64", {1000}},
                  {"bestof_console_writeln", {}}}))
      << r.ir;
  EXPECT_EQ(swept_, (std::vector<std::vector<u64>>{{h}}));
  EXPECT_EQ(e.machine->read(storage_of(e, "b"), pb_ir_i64()), 1001u);
  EXPECT_EQ(e.machine->read(storage_of(e, "t$"), ir_type_ptr()), t + 2);
}

TEST_F(PbLibFile, ReadsTakeTheirReaderByKindAndRefuseOtherKinds) {
  pb_lib_result ok = run(
      "DIM s AS STRING\nDIM d AS DOUBLE\nDIM n AS LONG\nDIM b AS BYTE\nDIM f AS SINGLE\n"
      "INPUT #1, n, d, s\nGET #1, b\nGET #1, f\nGET #1, s");
  EXPECT_TRUE(ok.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(ok.verify)) << ok.ir;
  // An integer place reads its field as VALI does, a floating one as VAL
  // does; a text place takes the field's text.
  EXPECT_EQ(ok.calls, (calls{"memset", "bestof_finput_text", "bestof_val", "bestof_str_free", "bestof_finput_text",
                             "bestof_val_number", "bestof_str_free", "bestof_finput_text", "bestof_str_free",
                             "bestof_get_int", "bestof_get_float", "bestof_get_str", "bestof_close_files"}));
  // GET gives each reader the variable's address and its width: BYTE 1,
  // SINGLE 4. (#1 was never opened: its handle is 0.)
  pb_lib_execution e = execute_files();
  ASSERT_TRUE(e.ok) << e.error << ok.ir;
  EXPECT_EQ(pb_lib_calls_to(e, "bestof_get_int"), (made{{"bestof_get_int", {0, storage_of(e, "b"), 1}}})) << ok.ir;
  EXPECT_EQ(pb_lib_calls_to(e, "bestof_get_float"), (made{{"bestof_get_float", {0, storage_of(e, "f"), 4}}}));
  EXPECT_EQ(pb_lib_calls_to(e, "bestof_get_str"), (made{{"bestof_get_str", {0, storage_of(e, "s")}}}));

  TearDown();
  SetUp();
  pb_lib_result r = run(
      "DIM v AS VARIANT\nDIM g AS GUID\nDIM n AS LONG\n"
      "INPUT #1, v\nLINE INPUT #1, n\nGET #1, g");
  const std::vector<std::string> expected = {
      "4:1: INPUT # reads into number and string places, not VARIANT 'v'",
      "5:1: LINE INPUT # reads into string places, not LONG 'n'",
      "6:1: GET # reads into number, string and record places, not GUID 'g'",
  };
  EXPECT_EQ(r.messages, expected);
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
}

// The variable is found as expressions find it: s$ is the declared s, which
// receives the line; no second variable s$ is made.
TEST_F(PbLibFile, ReadsFindTheVariableWithoutItsSuffix) {
  pb_lib_result r = run("DIM s AS STRING\nDIM n AS LONG\nLINE INPUT #1, s$\nINPUT #1, n&");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  ASSERT_NE(var("s"), nullptr);
  EXPECT_EQ(var("s$"), var("s"));
  EXPECT_EQ(var("n&"), var("n"));
  EXPECT_EQ(var("s")->type.kind, PB_TYPE_STRING);
  pb_lib_execution e = execute_files();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(e.machine->read(storage_of(e, "s"), ir_type_ptr()), kFirstText) << r.ir;
  EXPECT_EQ(e.machine->read(storage_of(e, "n"), pb_ir_i64()), 1000u) << r.ir;
}

TEST_F(PbLibFile, SeekGetAndPut) {
  pb_lib_result r = run(
      "DIM s AS STRING\n"
      "OPEN \"r.dat\" FOR BINARY AS #1\n"
      "SEEK #1 100\n"
      "GET #1, 10, x\n"
      "GET #1, y\n"
      "PUT #1, 4, 2.5\n"
      "PUT #1, s\n"
      "PUT #1,, 9\n"
      "GET #1, 0, x\n"
      "PUT #1, -1, 7");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  ASSERT_NE(var("x"), nullptr);
  EXPECT_EQ(var("x")->type.kind, static_cast<u32>(PB_TYPE_QUAD));
  // A position seeks first; GET and PUT take the value's address or value
  // and its width (a text's -1: its own length). A seek that fails (a bad
  // record number) moves nothing: no GET or PUT follows it.
  pb_lib_execution e = execute_files();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  const u64 h = kFirstHandle;
  EXPECT_EQ(made(e.calls.begin() + 2, e.calls.end() - 1),
            (made{{"bestof_seek64", {h, 100}},
                  {"bestof_seek64", {h, 10}},
                  {"bestof_get_int", {h, storage_of(e, "x"), 8}},
                  {"bestof_get_int", {h, storage_of(e, "y"), 8}},
                  {"bestof_seek64", {h, 4}},
                  {"bestof_put_float", {h, ir_interpreter::from_double(2.5), 8}},
                  {"bestof_put_str", {h, 0, static_cast<u64>(-1)}},
                  {"bestof_put_int", {h, 9, 8}},
                  {"bestof_seek64", {h, 0}},
                  {"bestof_seek64", {h, static_cast<u64>(-1)}}}))
      << r.ir;
  EXPECT_EQ(swept_, (std::vector<std::vector<u64>>{{h}}));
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
      "DIM p AS Pair\nDIM q AS Named\nDIM c AS STRING * 6\nOPEN \"r\" FOR BINARY AS #1\n"
      "GET #1, 2, p\nPUT #1,, p\nGET #1, c\nPUT #1, c\nGET #1, q\nPUT #1, q\n"
      "END FUNCTION\n");
  const std::vector<std::string> expected = {
      // The field that keeps its value elsewhere is named, with its kind.
      "17:1: GET #: a record is read whole only when its fields lie in it; a STRING field keeps its text elsewhere "
      "(a STRINGZ * n field holds its text in the record) 'n'",
      "18:1: PUT #: a record is written whole only when its fields lie in it; a STRING field keeps its text elsewhere "
      "(a STRINGZ * n field holds its text in the record) 'n'",
  };
  EXPECT_EQ(r.messages, expected);
  // Run PBMAIN: each call once, its last argument the width: the record's
  // 16 bytes, the fixed string's 6.
  string_view main_name = sv("PBMAIN");
  ir_function* main = ir_module_find_function(&module_, &main_name);
  ASSERT_NE(main, nullptr) << r.ir;
  ir_interpreter in(&module_);
  made moves;
  in.on_call = [&](string_view callee, const std::vector<u64>& args) -> u64 {
    std::string name(callee.data, callee.length);
    if (name.starts_with("bestof_get_") || name.starts_with("bestof_put_")) moves.push_back({name, args});
    return name == "bestof_seek64" ? args.at(1) : 0;  // the position sought
  };
  in.run(main);
  ASSERT_TRUE(in.ok) << in.error << r.ir;
  ASSERT_EQ(moves.size(), 4u) << r.ir;
  const std::pair<const char*, u64> widths[] = {
      {"bestof_get_block", 16}, {"bestof_put_block", 16}, {"bestof_get_str_n", 6}, {"bestof_put_str", 6}};
  for (size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].callee, widths[i].first);
    EXPECT_EQ(moves[i].args.back(), widths[i].second) << widths[i].first;
  }
}

TEST_F(PbLibFile, LockReadAndWrite) {
  pb_lib_result r = run(
      "DIM n AS LONG\nDIM a AS STRING\n"
      "OPEN \"1\" FOR BINARY AS #1\nOPEN \"2\" FOR BINARY AS #2\nOPEN \"3\" FOR BINARY AS #3\n"
      "LOCK #1\n"
      "LOCK #1, 5\n"
      "LOCK #1, 5, 9\n"
      "UNLOCK #1, , 9\n"
      "READ$ #1, 10, s\n"
      "WRITE$ #1, a\n"
      "READ$ #1\n"
      "WRITE$ #1");
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  ASSERT_NE(var("s"), nullptr);
  EXPECT_EQ(var("s")->type.kind, static_cast<u32>(PB_TYPE_STRING));
  const u64 h1 = kFirstHandle, h2 = kFirstHandle + 1, h3 = kFirstHandle + 2, text = 0x5000;
  u64 handle = kFirstHandle;
  pb_lib_execution e = execute([&](ir_interpreter& m, const pb_lib_call& call) -> u64 {
    fill(m, call);
    if (call.callee == "bestof_close_files") swept_.push_back(held_handles(m, call));
    if (call.callee == "bestof_fopen_into") {
      m.write(call.args.at(0), pb_ir_i64(), handle);
      return handle++;
    }
    return call.callee == "bestof_read_str" ? text : 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(made(e.calls.begin() + 4, e.calls.end() - 1),
            (made{// LOCK: (first record, count); all of the file, from 5 on, 5 to 9.
                  {"bestof_lock_file", {h1, 0, 2147483647}},
                  {"bestof_lock_file", {h1, 5, 2147483647}},
                  {"bestof_lock_file", {h1, 5, 5}},
                  {"bestof_unlock_file", {h1, 0, 10}},
                  // READ$ replaces s's text with the one read; WRITE$ writes a's.
                  {"bestof_read_str", {h1, 10}},
                  {"bestof_str_free", {0}},
                  {"bestof_write_str", {h1, 0}}}))
      << r.ir;
  EXPECT_EQ(swept_, (std::vector<std::vector<u64>>{{h1, h2, h3}}));
  EXPECT_EQ(e.machine->read(storage_of(e, "s"), pb_ir_ptr()), text);
}

// FIELD would tie its variables to the record, which nothing here does: it
// is refused at its line, whatever its widths, and makes no variable.
TEST_F(PbLibFile, FieldIsRefusedAtItsLine) {
  for (const char* statement : {"FIELD #1, 10 AS fa, 20 AS fb", "FIELD #2,, 8 AS fc", "FIELD #3",
                                "FIELD #1, 9223372036854775807 AS a, 2 AS b"}) {
    SCOPED_TRACE(statement);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("OPEN \"1\" FOR BINARY AS #1\n") + statement);
    EXPECT_EQ(r.messages, std::vector<std::string>{"2:1: FIELD is not supported: declare the record as a TYPE and GET or PUT it whole (OPEN ... LEN = n gives the record width)"});
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), std::string("bestof_field_init")), 0) << r.ir;
    EXPECT_EQ(var("fa"), nullptr);
  }
}

TEST_F(PbLibFile, FlushAndSeteofPassTheHandle) {
  pb_lib_result r = run("OPEN \"a\" FOR BINARY AS #1\nOPEN \"b\" FOR BINARY AS #2\nFLUSH #1\nSETEOF #2\nFLUSH");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_fopen_into", "bestof_fopen_into", "bestof_flush", "bestof_seteof",
                            "bestof_flush_files", "bestof_close_files"}));
  // Each gets its number's handle; FLUSH alone flushes every open file.
  pb_lib_execution e = execute_files();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  const u64 h1 = kFirstHandle, h2 = kFirstHandle + 1;
  EXPECT_EQ(made(e.calls.begin() + 3, e.calls.end() - 2), (made{{"bestof_flush", {h1}}, {"bestof_seteof", {h2}}})) << r.ir;
  EXPECT_EQ(swept_, (std::vector<std::vector<u64>>{{h1, h2}, {h1, h2}}));
}

}  // namespace
}  // namespace korvex::test
