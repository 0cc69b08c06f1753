// Console statements lowered to run-time calls.
#include <algorithm>

#include "pb_lib_test_support.h"

namespace korvex::test {
namespace {

using PbLibConsole = PbLibFixture;
using calls = std::vector<std::string>;
using made = std::vector<pb_lib_call>;

struct call_case {
  const char* source;
  calls expected;
};

TEST_F(PbLibConsole, ItemListsSeparatorsAndForms) {
  const call_case cases[] = {
      {"PRINT", {"bestof_console_writeln"}},
      {"STDOUT", {}},
      {"PRINT a;", {"bestof_console_write_i64"}},
      {"PRINT a,", {"bestof_console_write_i64", "bestof_console_write_cstr"}},
      {"PRINT ,a", {"bestof_console_write_cstr", "bestof_console_write_i64", "bestof_console_writeln"}},
      {"PRINT a,,b",
       {"bestof_console_write_i64", "bestof_console_write_cstr", "bestof_console_write_cstr",
        "bestof_console_write_i64", "bestof_console_writeln"}},
      {"PRINT \"x,y;z\"; a", {"bestof_console_write_cstr", "bestof_console_write_i64", "bestof_console_writeln"}},
      {"STDOUT a; b", {"bestof_console_write_i64", "bestof_console_write_i64"}},
      {"PRINT TAB(5); a",
       {"bestof_str_repeat", "bestof_console_write_cstr", "bestof_str_free", "bestof_console_write_i64",
        "bestof_console_writeln"}},
      {"PRINT USING \"##\"; a",
       {"bestof_format_using", "bestof_console_write_cstr", "bestof_str_free", "bestof_console_writeln"}},
      {"WRITE a", {"bestof_console_write_i64", "bestof_console_writeln"}},
      {"SLEEP 10", {"bestof_sleep_ms"}},
      {"WAITKEY$", {"bestof_waitkey"}},
      {"waitkey", {"bestof_waitkey"}},
  };
  for (const call_case& c : cases) {
    SCOPED_TRACE(c.source);
    TearDown();
    SetUp();
    pb_lib_result r = run(std::string("DIM a AS LONG\nDIM b AS LONG\n") + c.source);
    EXPECT_TRUE(comp_status_is_ok(r.status));
    EXPECT_TRUE(comp_status_is_ok(r.verify)) << std::string(r.verify.message.data, r.verify.message.length) << r.ir;
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.calls, c.expected) << r.ir;
  }
}

// A text made for the PRINT alone (a builtin's result, a VARIANT that an
// operation made) is released once written; a variable's text is not.
TEST_F(PbLibConsole, TextsMadeForThePrintAreReleased) {
  pb_lib_result r = run("DIM a AS LONG\nDIM v AS VARIANT\nDIM s AS STRING\nPRINT STR$(a); v & \"x\"; v; s");
  EXPECT_TRUE(comp_status_is_ok(r.status));
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  EXPECT_TRUE(r.messages.empty());
  auto count = [&](const char* callee) { return std::count(r.calls.begin(), r.calls.end(), std::string(callee)); };
  EXPECT_EQ(count("bestof_str_free"), 1) << r.ir;
  EXPECT_EQ(count("bestof_variant_clear"), 1) << r.ir;
  auto written = std::find(r.calls.begin(), r.calls.end(), std::string("bestof_console_write_cstr"));
  auto freed = std::find(r.calls.begin(), r.calls.end(), std::string("bestof_str_free"));
  EXPECT_LT(written - r.calls.begin(), freed - r.calls.begin()) << r.ir;
}

TEST(PbLibConsoleText, SeparatorSearchSkipsStringsAndParentheses) {
  struct sep_case {
    const char* text;
    u64 index;
    char separator;
  };
  const sep_case cases[] = {
      {"a; b", 1, ';'},           {"\"x,\"\";y\", 2", 8, ','}, {"F(a, b); c", 7, ';'},
      {"(a;b", PB_NPOS, 0},       {"a) , b", 3, ','},           {"[a, b]", 2, ','},
      {"\"open, string", PB_NPOS, 0},
  };
  for (const sep_case& c : cases) {
    SCOPED_TRACE(c.text);
    char separator = 'z';
    EXPECT_EQ(pb_find_console_separator(sv(c.text), &separator), c.index);
    EXPECT_EQ(separator, c.separator);
  }
}

TEST(PbLibConsoleText, TabFormNeedsNameParenthesisAndArgument) {
  string_view argument{};
  EXPECT_TRUE(pb_extract_call_argument(sv(" tab(5) "), "TAB", &argument));
  EXPECT_EQ(std::string(argument.data, argument.length), "5");
  EXPECT_TRUE(pb_extract_call_argument(sv("TAB(f(1)) "), "TAB", &argument));
  EXPECT_EQ(std::string(argument.data, argument.length), "f(1)");
  EXPECT_FALSE(pb_extract_call_argument(sv("TAB()"), "TAB", &argument));
  EXPECT_FALSE(pb_extract_call_argument(sv("TAB (5)"), "TAB", &argument));
  EXPECT_FALSE(pb_extract_call_argument(sv("TABLE(5)"), "TAB", &argument));
}

TEST_F(PbLibConsole, FloatConstantsAreWrittenWithTheirFraction) {
  // A float constant is written as its folded text, a comparison gives 1,
  // SLEEP takes a whole number of milliseconds.
  pb_lib_result r = run("PRINT 3.7\nPRINT 2 > 1\nSLEEP 0.5");
  EXPECT_TRUE(r.messages.empty());
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  ASSERT_EQ(e.calls.size(), 5u);
  ASSERT_EQ(e.calls[0].callee, "bestof_console_write_cstr");
  EXPECT_STREQ(reinterpret_cast<const char*>(&e.machine->memory[e.calls[0].args[0]]), "3.7");
  EXPECT_EQ(made(e.calls.begin() + 1, e.calls.end()),
            (made{{"bestof_console_writeln", {}}, {"bestof_console_write_i64", {1}}, {"bestof_console_writeln", {}},
                  {"bestof_sleep_ms", {0}}}));
}

TEST_F(PbLibConsole, FloatVariablesAreWrittenThroughTheirText) {
  // A DOUBLE in 15 digits, a SINGLE in 7, a CUR amount exactly; each text
  // is freed once written.
  pb_lib_result r = run("DIM d AS DOUBLE\nDIM s AS SINGLE\nDIM c AS CUR\nPRINT d; s; c");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"bestof_float_text", "bestof_console_write_cstr", "bestof_str_free",
                                               "bestof_float_text", "bestof_console_write_cstr", "bestof_str_free",
                                               "bestof_currency_text", "bestof_console_write_cstr", "bestof_str_free",
                                               "bestof_console_writeln"}));
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(e.calls[0].args[1], 15u);
  EXPECT_EQ(e.calls[3].args[1], 7u);
}

TEST_F(PbLibConsole, UsingTakesEachKindOfNumber) {
  // Variables go to the routine of their kind; constants fold, a float
  // rounded half away from zero from its exact value.
  pb_lib_result r = run(
      "DIM n AS LONG\nDIM d AS DOUBLE\nDIM c AS CUR\n"
      "PRINT USING \"#.#\"; n\nPRINT USING \"#.#\"; d\nPRINT USING \"#.#\"; c\n"
      "PRINT USING \"#.##\"; 0.125\nPRINT USING \"#.##\"; 2.675\nPRINT USING \"##\"; CCUR(-2.5)");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  std::vector<std::string> formats;
  for (const std::string& callee : r.calls)
    if (callee.rfind("bestof_format_using", 0) == 0) formats.push_back(callee);
  EXPECT_EQ(formats, (std::vector<std::string>{"bestof_format_using", "bestof_format_using_f64",
                                               "bestof_format_using_cur"}));
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  std::vector<std::string> folded;
  for (u64 i = e.calls.size() - 6; i < e.calls.size(); i += 2)
    folded.emplace_back(reinterpret_cast<const char*>(&e.machine->memory[e.calls[i].args[0]]));
  // 2.675 is 2.67499999999999982236431605997495353221893310546875.
  EXPECT_EQ(folded, (std::vector<std::string>{"0.13", "2.67", "-03"}));
}

TEST_F(PbLibConsole, CommaWritesEightBlanksFromItsOwnLiteral) {
  pb_lib_result r = run("PRINT 1, 2, 3");
  int blanks = 0;
  for (u64 i = 0; i < ir_module_global_count(&module_); ++i) {
    ir_global* g = ir_module_global_at(&module_, i);
    if (g->is_string_literal && std::string(g->string_bytes.data) == "        ") ++blanks;
  }
  EXPECT_EQ(blanks, 2);
}

TEST_F(PbLibConsole, SleepWithoutOperandIsReportedAtItsLine) {
  pb_lib_result r = run("PRINT 1\n  SLEEP\nPRINT 2");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "2:3: SLEEP requires a millisecond expression");
  EXPECT_EQ(r.codes[0], 10001u);
  EXPECT_EQ(r.categories[0], "frontend/pb_frontend");
  // Lowering goes on with the next line.
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(e.calls, (made{{"bestof_console_write_i64", {1}}, {"bestof_console_writeln", {}},
                           {"bestof_console_write_i64", {2}}, {"bestof_console_writeln", {}}}));
}

// PRINT USING without its separator or its value would print nothing at
// all: refused at its line, with the text after USING.
TEST_F(PbLibConsole, UsingWithoutItsValueIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"PRINT USING \"##\"", "1:1: PRINT USING requires format; value '\"##\"'"},
      {"PRINT USING \"##\";", "1:1: PRINT USING requires format; value '\"##\";'"},
      {"PRINT USING ; 5", "1:1: PRINT USING requires format; value '; 5'"},
      {"PRINT #1, USING \"##\",", "1:1: PRINT # USING requires format; value '\"##\",'"},
  };
  for (const auto& [source, message] : cases) {
    SCOPED_TRACE(source);
    TearDown();
    SetUp();
    pb_lib_result r = run(source);
    EXPECT_EQ(r.messages, std::vector<std::string>{message});
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), std::string("bestof_format_using")), 0) << r.ir;
  }
}

TEST_F(PbLibConsole, EveryFaultyItemOfAPrintIsReported) {
  pb_lib_result r = run("PRINT 1 +, 2, 3 *");
  EXPECT_EQ(r.messages, (std::vector<std::string>{"1:1: a value is missing at the end of the expression '+'",
                                                  "1:1: a value is missing at the end of the expression '*'"}));
  EXPECT_TRUE(comp_status_is_ok(r.verify));
  // The sound item between them is still written.
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(pb_lib_calls_to(e, "bestof_console_write_i64"), (made{{"bestof_console_write_i64", {2}}})) << r.ir;
}

TEST_F(PbLibConsole, StatementsAfterAJumpGetAFreshBlock) {
  pb_lib_result r = run(
      "DIM a AS LONG\n@ret\nPRINT a\n@ret\nSLEEP a\n@ret\nWAITKEY\n@ret\nPRINT #1, a\n@ret\n"
      "MEMORY FILL a, 8, 0\n@ret\nKILL \"x\"\n@ret\nOPEN \"f\" FOR INPUT AS #2");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << std::string(r.verify.message.data, r.verify.message.length) << "\n"
                                           << r.ir;
  // Every statement is lowered, into a block of its own that nothing
  // reaches: the routine returns before any of them runs. (The routine's
  // file cells are cleared in its entry block and closed at its end.)
  EXPECT_EQ(r.calls, (calls{"memset", "bestof_console_write_i64", "bestof_console_writeln", "bestof_sleep_ms",
                            "bestof_waitkey", "bestof_fprint_i64", "bestof_write_str", "bestof_memory_fill",
                            "bestof_kill", "bestof_fopen_into", "bestof_close_files"}))
      << r.ir;
  pb_lib_execution e = execute();
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(e.returned, 0u);
  ASSERT_EQ(e.calls.size(), 1u);
  EXPECT_EQ(e.calls[0].callee, "memset");
}

TEST_F(PbLibConsole, LineInputStoresTheLineIntoAStringVariable) {
  pb_lib_result r = run("LINE INPUT name$");
  EXPECT_TRUE(r.messages.empty());
  // The line replaces the variable's text, which is freed.
  EXPECT_EQ(r.calls, (calls{"bestof_console_read_line", "bestof_str_free"}));
  pb_var* v = var("name$");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type.kind, static_cast<u32>(PB_TYPE_STRING));
  EXPECT_EQ(v->has_const_text, 0);
  EXPECT_TRUE(comp_status_is_ok(r.verify));
  // Run with a line of its own: the variable holds exactly that line, and
  // the text it held before (none) is what is freed.
  const u64 line = 0x5000;
  pb_lib_execution e = execute([&](ir_interpreter&, const pb_lib_call& call) -> u64 {
    return call.callee == "bestof_console_read_line" ? line : 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(e.calls, (made{{"bestof_console_read_line", {}}, {"bestof_str_free", {0}}})) << r.ir;
  EXPECT_EQ(e.machine->read(storage_of(e, "name$"), ir_type_ptr()), line);
}

// A prompt before the variable is written before the line is read; a
// prompt with no variable after it is reported.
TEST_F(PbLibConsole, LineInputWritesItsPromptFirst) {
  pb_lib_result r = run("LINE INPUT \"Name; age? \"; who$\nLINE INPUT \"Again\", who\nLINE INPUT \"no target\"");
  EXPECT_EQ(r.calls, (calls{"bestof_console_write_cstr", "bestof_console_read_line", "bestof_str_free",
                            "bestof_console_write_cstr", "bestof_console_read_line", "bestof_str_free"}))
      << r.ir;
  ASSERT_NE(var("who"), nullptr);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "3:1: LINE INPUT: expected ; and a variable after the prompt");
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
}

TEST_F(PbLibConsole, LineInputFitsAFixedLengthString) {
  pb_lib_result r = run("DIM s AS STRING * 10\nLINE INPUT s");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.calls, (calls{"bestof_console_read_line", "bestof_str_fixed_store", "bestof_str_free"})) << r.ir;
  // The line read is copied, as ten characters, into the buffer the
  // variable keeps for its life (at its slot), and then freed.
  const u64 line = 0x5000;
  pb_lib_execution e = execute([&](ir_interpreter&, const pb_lib_call& call) -> u64 {
    return call.callee == "bestof_console_read_line" ? line : 0;
  });
  ASSERT_TRUE(e.ok) << e.error << r.ir;
  EXPECT_EQ(pb_lib_calls_to(e, "bestof_str_fixed_store"),
            (made{{"bestof_str_fixed_store", {storage_of(e, "s"), line, 10, 0}}}))
      << r.ir;
  std::vector<pb_lib_call> frees = pb_lib_calls_to(e, "bestof_str_free");
  ASSERT_EQ(frees.size(), 1u);
  EXPECT_EQ(frees[0].args, std::vector<u64>{line});
}

TEST_F(PbLibConsole, LineInputAloneDoesNothingAndAnIntegerTargetIsRefused) {
  pb_lib_result r = run("LINE INPUT\nDIM n AS LONG\nLINE INPUT n");
  EXPECT_TRUE(r.calls.empty());
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "3:1: LINE INPUT reads into string places, not LONG 'n'");
}

}  // namespace
}  // namespace korvex::test
