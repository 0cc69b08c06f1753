// PILOT front end: lines lowered to IR in pilot_main, checked by running the
// IR (what it prints, what its slots hold), by the verifier and by the
// diagnostic of the first failing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../b64/b64_test_support.h"
#include "ir/ir_interpreter.h"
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

  struct run_result {
    strings output;        // the texts handed to the run-time routine, in order
    u64 returned = ~u64{0};
    std::vector<u64> slots;  // final values of entry's slots: the match flag, then variables by first naming
  };

  // Runs pilot_main of the module: every call must be the text routine with
  // one text. Fresh slots hold a pattern, so a slot read before the
  // program zeroes it shows.
  run_result run() {
    run_result out;
    ir_function* main = ir_module_function_at(&module_, 0);
    if (!main) {
      ADD_FAILURE() << "no function";
      return out;
    }
    EXPECT_EQ(std::string(main->name.data, main->name.length), "pilot_main");
    test::ir_interpreter in(&module_);
    in.fresh_slot_byte = 0xAB;
    in.on_call = [&](string_view callee, const std::vector<u64>& args) -> u64 {
      EXPECT_EQ(std::string(callee.data, callee.length), "bestof_pilot_text");
      EXPECT_EQ(args.size(), 1u);
      out.output.push_back(args.empty() ? "" : in.c_string(args[0]));
      return 0;
    };
    out.returned = in.run(main);
    EXPECT_TRUE(in.ok) << in.error;
    ir_basic_block* entry = ir_function_block_at(main, 0);
    const ir_type i64 = ir_type_i64();
    for (u64 i = 0; i < ir_block_instruction_count(entry); ++i) {
      const ir_instruction* ins = ir_block_instruction_at(entry, i);
      if (ins->opcode == IR_OP_ALLOCA) out.slots.push_back(in.read(in.temps[ins->result_id], i64));
    }
    return out;
  }

  // Builds `source` on a fresh module and runs it; it must return 0.
  run_result run_of(const std::string& source) {
    TearDown();
    SetUp();
    build_ok(source);
    run_result r = run();
    EXPECT_EQ(r.returned, 0u) << source;
    return r;
  }
  strings output_of(const std::string& source) { return run_of(source).output; }
};

TEST_F(Pilot, EmptySourceReturnsZero) {
  for (const char* text : {"", "\r\n\n", "R: only a remark\n"}) {
    TearDown();
    SetUp();
    build_ok(text);
    EXPECT_EQ(ir_module_function_count(&module_), 1u) << text;
    run_result r = run();
    EXPECT_EQ(r.returned, 0u) << text;
    EXPECT_TRUE(r.output.empty()) << text;
    EXPECT_EQ(r.slots, std::vector<u64>{0}) << text;  // the match flag starts clear
  }
}

TEST_F(Pilot, TextLinesCallTheRuntimeWithLocalLiterals) {
  build_ok("T:\"Hello\"\r\nt:\"Hello\", \" \" ,\"world\"\nT:\nT:\"a,b\"\n");
  EXPECT_EQ(run().output, (strings{"Hello", "Hello world", "", "a,b"}));
  // One literal per line, each a constant string local to the object.
  ASSERT_EQ(ir_module_global_count(&module_), 4u);
  EXPECT_EQ(literal(1), "Hello world");
  for (u64 i = 0; i < 4; ++i) {
    ir_global* g = ir_module_global_at(&module_, i);
    EXPECT_EQ(g->is_string_literal, 1u) << i;
    EXPECT_EQ(g->is_constant, 1u) << i;
    EXPECT_EQ(g->is_internal, 1u) << i;
  }
}

TEST_F(Pilot, SixteenTextPartsJoinAndSeventeenFail) {
  std::string sixteen = "T:";
  for (int i = 0; i < 16; ++i) sixteen += std::string(i ? "," : "") + "\"" + std::to_string(i % 10) + "\"";
  build_ok(sixteen);
  EXPECT_EQ(literal(0), "0123456789012345");
  TearDown();
  SetUp();
  test::frontend_result r = build(sixteen + ",\"x\"");
  EXPECT_EQ(r.messages, strings{"1:1: PILOT T: more than 16 text parts are not supported"});
  EXPECT_EQ(r.status.code, static_cast<u32>(STATUS_REPORTED));
}

// C: stores the value and sets the match flag when it is not empty text or
// zero; Y: and N: lines show the flag.
TEST_F(Pilot, AssignmentsSetTheMatchFlag) {
  const struct {
    const char* assignment;
    bool flag;
  } rows[] = {
      {"C:$s = \"abc\"", true},  {"C:$e = \"\"", false}, {"C:#n = -12", true}, {"C:#z = 0", false},
      {"C:#b = TrUe", true},     {"C:#b = false", false},
      // A copied text sets the flag whatever it holds.
      {"C:$t = $never", true},
      // Copies test the value copied.
      {"C:$s = \"x\"\nC:#z = 0\nC:$t = $s", true}, {"C:#n = 5\nC:$e = \"\"\nC:#m = #n", true},
      {"C:#n = 0\nC:$s = \"x\"\nC:#m = #n", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(output_of(std::string(row.assignment) + "\nY:T:\"set\"\nN:T:\"clear\"\n"),
              strings{row.flag ? "set" : "clear"})
        << row.assignment;
}

TEST_F(Pilot, VariablesHoldWhatWasAssigned) {
  EXPECT_EQ(output_of("C:$s = \"abc\"\nC:$t = $s\nC:$s = \"new\"\nT:$t\nT:$s\nT:$unset\n"),
            (strings{"abc", "new", ""}));
  // Number slots after the run: the flag, then #n, #z and #b in order of first naming.
  EXPECT_EQ(run_of("C:#n = -12\nC:#z = 0\nC:#b = TrUe\nC:#n = #n\n").slots, (std::vector<u64>{1, static_cast<u64>(-12), 0, 1}));
}

TEST_F(Pilot, AcceptStoresEmptyValuesAndClearsTheFlag) {
  EXPECT_EQ(output_of("C:$name = \"x\"\nA:$name\nY:T:\"set\"\nN:T:\"clear\"\nT:$name\n"), (strings{"clear", ""}));
  EXPECT_EQ(output_of("C:#count = 5\nA:#count\nY:T:\"set\"\nC:#copy = #count\nN:T:\"zero\"\n"), strings{"zero"});
  // The accepted text is an empty text, not a null pointer.
  std::vector<u64> slots = run_of("A:$name\n").slots;
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0], 0u);
  EXPECT_NE(slots[1], 0u);
  EXPECT_EQ(literal(0), "");
}

// Each program's output with the flag first set and first cleared.
TEST_F(Pilot, GuardsJumpsAndEndChooseWhatRuns) {
  const struct {
    const char* program;
    strings when_set;
    strings when_clear;
  } rows[] = {
      {"Y:T:\"yes\"\nN:T:\"no\"", {"yes"}, {"no"}},
      {"Y:J:skip\nT:\"not skipped\"\n*skip\nT:\"end\"", {"end"}, {"not skipped", "end"}},
      {"N:J:*skip\nT:\"not skipped\"\n*skip\nT:\"end\"", {"not skipped", "end"}, {"end"}},
      // An empty guard applies to the next line that is not a remark.
      {"Y:\nR: a remark keeps the guard pending\nT:\"guarded\"\nT:\"after\"", {"guarded", "after"}, {"after"}},
      {"N:\n\nT:\"guarded\"", {}, {"guarded"}},
      // A label line cancels a pending guard.
      {"N:\n*here\nT:\"always\"", {"always"}, {"always"}},
      // M: jumps when the flag is set.
      {"M:*done\nT:\"no match\"\nE:\nT:\"dead\"\n*done\nT:\"matched\"\nE:", {"matched"}, {"no match"}},
      // Guards nest within one line.
      {"Y:N:T:\"never\"\nY:Y:T:\"twice\"", {"twice"}, {}},
      // E: ends the program; lines after it run only when jumped to.
      {"E:\nT:\"dead\"", {}, {}},
      {"Y:E:\nT:\"ran on\"", {}, {"ran on"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(output_of(std::string("C:#f = 1\n") + row.program), row.when_set) << row.program;
    EXPECT_EQ(output_of(std::string("C:#f = 0\n") + row.program), row.when_clear) << row.program;
  }
}

TEST_F(Pilot, JumpsGoBackward) {
  // The second pass sees #done set and ends.
  EXPECT_EQ(output_of("*top\nT:\"pass\"\nC:#k = #done\nN:J:again\nE:\n*again\nC:#done = 1\nJ:top\n"),
            (strings{"pass", "pass"}));
}

TEST_F(Pilot, VariablesFirstNamedLaterAreZeroedAtTheStart) {
  // $s is first named on a line that runs after the jump back: its slot
  // must be made and zeroed once, in entry, or the second visit would
  // lose the text assigned in between.
  EXPECT_EQ(output_of("J:later\n*back\nT:$s\nE:\n*later\nC:$s = \"x\"\nJ:back\n"), strings{"x"});
  // A variable read before any assignment is empty text or zero.
  EXPECT_EQ(output_of("J:go\n*go\nT:$late\nC:#x = #y\nN:T:\"zero\"\n"), (strings{"", "zero"}));
  ir_function* main = ir_module_function_at(&module_, 0);
  for (u64 b = 1; b < ir_function_block_count(main); ++b) {
    ir_basic_block* block = ir_function_block_at(main, b);
    for (u64 i = 0; i < ir_block_instruction_count(block); ++i)
      EXPECT_NE(ir_block_instruction_at(block, i)->opcode, IR_OP_ALLOCA) << "a slot outside entry";
  }
}

TEST_F(Pilot, FirstFailingLineIsReported) {
  struct row {
    const char* source;
    std::string message;
    u32 code;
  };
  const std::string kCommandForm =
      "unsupported PILOT command (a command is one letter and ':'; a condition goes before it, as in Y:T:)";
  const row rows[] = {
      {"T:Hello", "1:1: PILOT T: text must be a quoted string or a $ variable", STATUS_REPORTED},
      {"T:\"a\",$b",
       "1:1: PILOT T: text of several parts must be quoted strings only ($ variables are not supported there)",
       STATUS_REPORTED},
      {"T:\"ok\"\nx:\"what\"", "2:1: unsupported PILOT command 'X:'", STATUS_REPORTED},
      {"S:\"ping\"", "1:1: unsupported PILOT command 'S:'", STATUS_REPORTED},
      {"U:", "1:1: PILOT U: needs a label", STATUS_REPORTED},
      {"T:\"a\"\nU:*nowhere\nE:", "2:1: undefined PILOT label 'nowhere'", STATUS_REPORTED},
      // A line that is no one letter and ':' names the letters it starts with.
      {"T \"Hello\"", "1:1: " + kCommandForm + " 'T'", STATUS_REPORTED},
      {"  T", "1:1: " + kCommandForm + " 'T'", STATUS_REPORTED},
      {"TY:\"matched\"", "1:1: " + kCommandForm + " 'TY'", STATUS_REPORTED},
      {"T:\"a\"\n\"quoted\"", "2:1: " + kCommandForm + " '\"'", STATUS_REPORTED},
      {"A:name", "1:1: invalid PILOT A: target", STATUS_REPORTED},
      {"A:$", "1:1: invalid PILOT A: target", STATUS_REPORTED},
      {"C:$s \"x\"", "1:1: PILOT C: missing '=' in assignment '$s \"x\"'", STATUS_REPORTED},
      {"C:$ = \"x\"", "1:1: invalid PILOT assignment target", STATUS_REPORTED},
      {"C:xy = 1", "1:1: PILOT C: a variable is written #xy for a number or $xy for a text 'xy'", STATUS_REPORTED},
      {"C:x y = 1", "1:1: unsupported PILOT assignment target", STATUS_REPORTED},
      {"C:#n = +5", "1:1: unsupported numeric expression '+5'", STATUS_REPORTED},
      {"C:#n = -", "1:1: unsupported numeric expression '-'", STATUS_REPORTED},
      {"C:#n = 1 2", "1:1: unsupported numeric expression '1 2'", STATUS_REPORTED},
      {"C:#n =", "1:1: empty numeric expression", STATUS_REPORTED},
      {"C:#n = #", "1:1: unsupported numeric expression '#'", STATUS_REPORTED},
      {"C:$s = abc", "1:1: PILOT C: text must be in double quotes, or a $ variable 'abc'", STATUS_REPORTED},
      {"C:$s = #n", "1:1: unsupported string assignment expression '#n'", STATUS_REPORTED},
      {"C:$s = \"abc", "1:1: PILOT C: text is missing its closing quote", STATUS_REPORTED},
      {"C:$s = \"abc\" d", "1:1: PILOT text goes on after its closing quote 'd'", STATUS_REPORTED},
      {"T:\"a\" b", "1:1: PILOT text goes on after its closing quote 'b'", STATUS_REPORTED},
      {"T:\"a\", \"b\"c, \"d\"", "1:1: PILOT text goes on after its closing quote 'c'", STATUS_REPORTED},
      {"T:\"a\" \"b\"", "1:1: PILOT text goes on after its closing quote '\"b\"'", STATUS_REPORTED},
      {"T:\"a\", \"b\" \"c\"", "1:1: PILOT text goes on after its closing quote '\"c\"'", STATUS_REPORTED},
      {"C:$s = \"say \"hi\"\"", "1:1: PILOT text goes on after its closing quote 'hi\"\"'", STATUS_REPORTED},
      {"T:\"a\"\n*\nE:", "2:1: PILOT label line names no label", STATUS_REPORTED},
      // A variable name holds no blanks or operators: these are expressions
      // the dialect does not compute, never variables named "n + 1".
      {"C:#n = 1\nC:#m = #n + 1", "2:1: unsupported numeric expression '#n + 1'", STATUS_REPORTED},
      {"C:#m = #n-1", "1:1: unsupported numeric expression '#n-1'", STATUS_REPORTED},
      {"C:#m = #n*#n", "1:1: unsupported numeric expression '#n*#n'", STATUS_REPORTED},
      {"C:$s = $a $b", "1:1: unsupported string assignment expression '$a $b'", STATUS_REPORTED},
      {"T:$a + $b", "1:1: PILOT T: text must be a quoted string or a $ variable", STATUS_REPORTED},
      {"C:#m + 1 = 2", "1:1: invalid PILOT assignment target", STATUS_REPORTED},
      {"A:#n m", "1:1: invalid PILOT A: target", STATUS_REPORTED},
      {"J:nowhere\nE:", "1:1: undefined PILOT label 'nowhere'", STATUS_REPORTED},
      {"J:*\nE:", "1:1: PILOT J: needs a label", STATUS_REPORTED},
      {"M: \nE:", "1:1: PILOT M: needs a word to match", STATUS_REPORTED},
      // An empty guard with no command left after it guards nothing.
      {"T:\"a\"\nY:\n", "2:1: PILOT Y: needs a command after it to guard", STATUS_REPORTED},
      {"n:\nR: a remark is no command\n\n", "1:1: PILOT N: needs a command after it to guard", STATUS_REPORTED},
      {"*a\n*a", "2:1: duplicate PILOT label 'a'", STATUS_REPORTED},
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
