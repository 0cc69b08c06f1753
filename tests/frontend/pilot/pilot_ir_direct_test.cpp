// PILOT front end: lines lowered to IR in pilot_main, checked as IR text, by
// the verifier and by the diagnostic of the first failing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../b64/b64_test_support.h"
#include "frontend/pilot/pilot_frontend.h"

namespace korvex {
namespace {

using strings = std::vector<std::string>;

class Pilot : public test::FrontendFixture {
 protected:
  test::frontend_result build(const std::string& text) { return compile(pilot_frontend_build_ir, text); }

  test::frontend_result build_ok(const std::string& text) { return compile_ok(pilot_frontend_build_ir, text); }

  std::string literal(u64 index) {
    ir_global* g = ir_module_global_at(&module_, index);
    if (!g) return "<none>";
    return std::string(g->string_bytes.data, g->string_bytes.length);
  }
};

TEST_F(Pilot, EmptySourceReturnsZero) {
  for (const char* text : {"", "\r\n\n", "R: only a remark\n"}) {
    TearDown();
    SetUp();
    test::frontend_result r = build_ok(text);
    EXPECT_EQ(r.ir, "function pilot_main\n  block entry\n    alloca -> 1\n    store v1,0\n    ret 0\n") << text;
  }
}

TEST_F(Pilot, TextLinesCallTheRuntimeWithLocalLiterals) {
  test::frontend_result r = build_ok("T:\"Hello\"\r\nt:\"Hello\", \" \" ,\"world\"\nT:\nT:\"a,b\"\n");
  EXPECT_EQ(r.ir,
            "function pilot_main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    call bestof_pilot_text,@.pilot.str.0\n"
            "    call bestof_pilot_text,@.pilot.str.1\n"
            "    call bestof_pilot_text,@.pilot.str.2\n"
            "    call bestof_pilot_text,@.pilot.str.3\n"
            "    ret 0\n");
  EXPECT_EQ(literal(0), "Hello");
  EXPECT_EQ(literal(1), "Hello world");
  EXPECT_EQ(literal(2), "");
  EXPECT_EQ(literal(3), "a,b");
  ir_global* g = ir_module_global_at(&module_, 0);
  EXPECT_EQ(g->is_string_literal, 1u);
  EXPECT_EQ(g->is_constant, 1u);
  EXPECT_EQ(g->is_internal, 1u);
}

TEST_F(Pilot, SixteenTextPartsJoinAndSeventeenFail) {
  std::string sixteen = "T:";
  for (int i = 0; i < 16; ++i) sixteen += std::string(i ? "," : "") + "\"" + std::to_string(i % 10) + "\"";
  build_ok(sixteen);
  EXPECT_EQ(literal(0), "0123456789012345");
  TearDown();
  SetUp();
  test::frontend_result r = build(sixteen + ",\"x\"");
  EXPECT_EQ(r.messages, strings{"1:1: native PILOT T: too many text parts"});
  EXPECT_EQ(r.status.code, static_cast<u32>(STATUS_REPORTED));
}

TEST_F(Pilot, VariablesAssignmentsAndTheMatchFlag) {
  test::frontend_result r = build_ok("C:$s = \"abc\"\nC:$e = \"\"\nC:$t = $s\nC:#n = -12\nC:#z = 0\nC:#b = TrUe\nT:$s\n");
  EXPECT_EQ(r.ir,
            "function pilot_main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    alloca -> 2\n"
            "    store v2,0\n"
            "    store v2,@.pilot.str.0\n"
            "    store v1,1\n"
            "    alloca -> 3\n"
            "    store v3,0\n"
            "    store v3,@.pilot.str.1\n"
            "    store v1,0\n"
            "    alloca -> 4\n"
            "    store v4,0\n"
            "    load -> 5 v2\n"
            "    store v4,v5\n"
            "    store v1,1\n"
            "    alloca -> 6\n"
            "    store v6,0\n"
            "    store v6,-12\n"
            "    cmp_ne -> 7 -12,0\n"
            "    cast -> 8 v7\n"
            "    store v1,v8\n"
            "    alloca -> 9\n"
            "    store v9,0\n"
            "    store v9,0\n"
            "    cmp_ne -> 10 0,0\n"
            "    cast -> 11 v10\n"
            "    store v1,v11\n"
            "    alloca -> 12\n"
            "    store v12,0\n"
            "    store v12,1\n"
            "    cmp_ne -> 13 1,0\n"
            "    cast -> 14 v13\n"
            "    store v1,v14\n"
            "    load -> 15 v2\n"
            "    call bestof_pilot_text,v15\n"
            "    ret 0\n");
}

TEST_F(Pilot, AcceptStoresEmptyValuesAndClearsTheFlag) {
  test::frontend_result r = build_ok("A:$name\nA:#count\n");
  EXPECT_EQ(r.ir,
            "function pilot_main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    alloca -> 2\n"
            "    store v2,0\n"
            "    store v2,@.pilot.str.0\n"
            "    store v1,0\n"
            "    alloca -> 3\n"
            "    store v3,0\n"
            "    store v3,0\n"
            "    store v1,0\n"
            "    ret 0\n");
  EXPECT_EQ(literal(0), "");
}

TEST_F(Pilot, GuardsJumpsAndDeadCode) {
  test::frontend_result r = build_ok(
      "Y:J:top\n"
      "*top\n"
      "N:T:\"no\"\n"
      "Y:\n"
      "R: a remark keeps the guard pending\n"
      "T:\"yes\"\n"
      "M:*done\n"
      "E:\n"
      "T:\"dead\"\n"
      "*done\n"
      "E:\n");
  EXPECT_EQ(r.ir,
            "function pilot_main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    load -> 2 v1\n"
            "    cmp_ne -> 3 v2,0\n"
            "    brcond v3,pilot_yes_0,pilot_guard_end_1\n"
            "  block pilot_yes_0\n"
            "    br *top\n"
            "  block pilot_guard_end_1\n"
            "    br *top\n"
            "  block *top\n"
            "    load -> 4 v1\n"
            "    cmp_eq -> 5 v4,0\n"
            "    brcond v5,pilot_no_2,pilot_guard_end_3\n"
            "  block pilot_no_2\n"
            "    call bestof_pilot_text,@.pilot.str.0\n"
            "    br pilot_guard_end_3\n"
            "  block pilot_guard_end_3\n"
            "    load -> 6 v1\n"
            "    cmp_ne -> 7 v6,0\n"
            "    brcond v7,pilot_yes_4,pilot_guard_end_5\n"
            "  block pilot_yes_4\n"
            "    call bestof_pilot_text,@.pilot.str.1\n"
            "    br pilot_guard_end_5\n"
            "  block pilot_guard_end_5\n"
            "    load -> 8 v1\n"
            "    cmp_ne -> 9 v8,0\n"
            "    brcond v9,*done,pilot_match_cont_6\n"
            "  block *done\n"
            "    ret 0\n"
            "  block pilot_match_cont_6\n"
            "    ret 0\n"
            "  block pilot_dead_7\n"
            "    call bestof_pilot_text,@.pilot.str.2\n"
            "    br *done\n");
}

TEST_F(Pilot, LabelLineCancelsAPendingGuard) {
  test::frontend_result r = build_ok("N:\n*here\nT:\"always\"\n");
  EXPECT_EQ(r.ir,
            "function pilot_main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    br *here\n"
            "  block *here\n"
            "    call bestof_pilot_text,@.pilot.str.0\n"
            "    ret 0\n");
}

TEST_F(Pilot, VariablesFirstNamedLaterAreZeroedAtTheStart) {
  test::frontend_result r = build_ok("J:go\n*go\nT:$late\nC:#x = #y\nC:$x = $late\n");
  // The slots of $late, #y, #x and $x are made in entry ahead of its branch.
  EXPECT_EQ(r.ir,
            "function pilot_main\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    alloca -> 2\n"
            "    store v2,0\n"
            "    alloca -> 4\n"
            "    store v4,0\n"
            "    alloca -> 5\n"
            "    store v5,0\n"
            "    alloca -> 9\n"
            "    store v9,0\n"
            "    br *go\n"
            "  block *go\n"
            "    load -> 3 v2\n"
            "    call bestof_pilot_text,v3\n"
            "    load -> 6 v5\n"
            "    store v4,v6\n"
            "    cmp_ne -> 7 v6,0\n"
            "    cast -> 8 v7\n"
            "    store v1,v8\n"
            "    load -> 10 v2\n"
            "    store v9,v10\n"
            "    store v1,1\n"
            "    ret 0\n");
}

TEST_F(Pilot, FirstFailingLineIsReported) {
  struct row {
    const char* source;
    const char* message;
    u32 code;
  };
  const row rows[] = {
      {"T:Hello", "1:1: native PILOT T: currently supports only quoted strings and $vars", STATUS_REPORTED},
      {"T:\"a\",$b", "1:1: native PILOT T: mixed multi-part text is not implemented yet", STATUS_REPORTED},
      {"T:\"ok\"\nx:\"what\"", "2:1: unsupported native PILOT command", STATUS_REPORTED},
      {"T \"Hello\"", "1:1: unsupported native PILOT syntax", STATUS_REPORTED},
      {"  T", "1:1: unsupported native PILOT syntax", STATUS_REPORTED},
      {"A:name", "1:1: invalid PILOT A: target", STATUS_REPORTED},
      {"A:$", "1:1: invalid PILOT A: target", STATUS_REPORTED},
      {"C:$s \"x\"", "1:1: invalid PILOT C: assignment", STATUS_REPORTED},
      {"C:$ = \"x\"", "1:1: invalid PILOT assignment target", STATUS_REPORTED},
      {"C:xy = 1", "1:1: unsupported PILOT assignment target", STATUS_REPORTED},
      {"C:#n = +5", "1:1: unsupported numeric expression", STATUS_REPORTED},
      {"C:#n = -", "1:1: unsupported numeric expression", STATUS_REPORTED},
      {"C:#n = 1 2", "1:1: unsupported numeric expression", STATUS_REPORTED},
      {"C:#n =", "1:1: empty numeric expression", STATUS_REPORTED},
      {"C:#n = #", "1:1: pilot number var", STATUS_NO_MEMORY},
      {"C:$s = abc", "1:1: unsupported string assignment expression", STATUS_REPORTED},
      // A variable name holds no blanks or operators: these are expressions
      // the dialect does not compute, never variables named "n + 1".
      {"C:#n = 1\nC:#m = #n + 1", "2:1: unsupported numeric expression", STATUS_REPORTED},
      {"C:#m = #n-1", "1:1: unsupported numeric expression", STATUS_REPORTED},
      {"C:#m = #n*#n", "1:1: unsupported numeric expression", STATUS_REPORTED},
      {"C:$s = $a $b", "1:1: unsupported string assignment expression", STATUS_REPORTED},
      {"T:$a + $b", "1:1: native PILOT T: currently supports only quoted strings and $vars", STATUS_REPORTED},
      {"C:#m + 1 = 2", "1:1: invalid PILOT assignment target", STATUS_REPORTED},
      {"A:#n m", "1:1: invalid PILOT A: target", STATUS_REPORTED},
      {"J:nowhere\nE:", "1:1: undefined PILOT label", STATUS_REPORTED},
      {"*a\n*a", "2:1: duplicate PILOT label", STATUS_REPORTED},
      {"Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:"
       "Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:Y:N:T:\"deep\"",
       "1:1: PILOT guards nested too deeply", STATUS_REPORTED},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    test::frontend_result res = build(r.source);
    EXPECT_EQ(res.messages, strings{r.message}) << r.source;
    EXPECT_EQ(res.categories, strings{"frontend/pilot_ir_direct"});
    EXPECT_EQ(res.status.code, r.code) << r.source;
  }
}

TEST_F(Pilot, FailureStopsAtTheLineAndSpansIt) {
  test::frontend_result r = build("T:\"one\"\n  Q:\"two\"  \nT:\"three\"\n");
  ASSERT_EQ(r.messages.size(), 1u);
  const diagnostic* d = vector_get<diagnostic>(&sink_.records, 0);
  EXPECT_EQ(d->span.start, 8u);
  EXPECT_EQ(d->span.end, 19u);
  // Nothing of the third line was lowered.
  EXPECT_EQ(ir_module_global_count(&module_), 1u);
}

TEST_F(Pilot, NullArgumentsAreRefused) {
  comp_status s;
  s = pilot_frontend_build_ir(&s, nullptr, &sink_, &module_);
  EXPECT_EQ(s.code, static_cast<u32>(STATUS_INVALID_ARGUMENT));
  EXPECT_EQ(std::string(s.message.data, s.message.length), "pilot_frontend_build_ir");
  EXPECT_EQ(ir_module_function_count(&module_), 0u);
}

TEST_F(Pilot, NamesAreCaseAndSigilSensitive) {
  build_ok("C:$x = \"a\"\nC:#x = 1\nC:$X = \"b\"\nC:$x = \"c\"\n");
  // Three slots besides the match flag: $x, #x and $X.
  u64 allocas = 0;
  ir_basic_block* entry = ir_function_block_at(ir_module_function_at(&module_, 0), 0);
  for (u64 i = 0; i < ir_block_instruction_count(entry); ++i)
    if (ir_block_instruction_at(entry, i)->opcode == IR_OP_ALLOCA) ++allocas;
  EXPECT_EQ(allocas, 4u);
}

}  // namespace
}  // namespace korvex
