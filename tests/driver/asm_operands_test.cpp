// Assembly operands mean what they say: a size word before a register, an
// operand given to an instruction that takes none, a "[" whose "]" is not on
// its line and a directive missing its name are each refused at their place
// with one message, never assembled into other code.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace korvex::test {
namespace {

struct refusal {
  const char* file;
  std::string source;
  std::string error;  // the one message, after "file:"
};

void expect_refusals(const refusal* begin, const refusal* end) {
  const std::string dir = scratch_dir();
  for (const refusal* c = begin; c != end; ++c) expect_only_error(dir, c->file, c->source, c->error);
}

TEST(AsmOperands, WrongCodeIsRefusedInstead) {
  const refusal cases[] = {
      // A size word before a register: "cmp cl, 0" and "mov eax, 5" were made.
      {"size_cmp.asm", "main:\n  cmp byte ptr rcx, 0\n  ret\n",
       "2:7: error: a size word sizes a memory operand only, not the register 'rcx'"},
      {"size_mov.asm", "main:\n  mov dword ptr rax, 5\n  ret\n",
       "2:7: error: a size word sizes a memory operand only, not the register 'rax'"},
      {"size_inc.asm", "main:\n  inc word ptr rax\n  ret\n",
       "2:7: error: a size word sizes a memory operand only, not the register 'rax'"},
      {"size_source.asm", "main:\n  add rax, qword rbx\n  ret\n",
       "2:12: error: a size word sizes a memory operand only, not the register 'rbx'"},
      // Instructions of fixed bytes take no operand: one byte was made.
      {"nop_register.asm", "main:\n  nop r11\n  ret\n", "2:3: error: nop takes no operands"},
      {"nop_memory.asm", "main:\n  nop dword ptr [rax + rax*1]\n  ret\n", "2:3: error: nop takes no operands"},
      {"leave.asm", "main:\n  leave rax, [rbx]\n  ret\n", "2:3: error: leave takes no operands"},
      {"cdqe.asm", "main:\n  cdqe rax\n  ret\n", "2:3: error: cdqe takes no operands"},
      // A "[" is closed on its own line, never by the next one.
      {"open_bracket.asm", "main:\n  mov rax, [rax\n  ret\n",
       "2:12: error: missing ']' at the end of the memory operand '[rax'"},
      {"open_scaled.asm", "main:\n  lea rax, [rbx + rcx*\n  ret\n",
       "2:22: error: expected integer literal"},
      // A directive about names needs one.
      {"global.asm", ".global\nmain:\n  ret\n", "1:1: error: .global/.extern requires a symbol name"},
      {"extern.asm", "extern\nmain:\n  ret\n", "1:1: error: .global/.extern requires a symbol name"},
  };
  expect_refusals(std::begin(cases), std::end(cases));
}

TEST(AsmOperands, DirectivesOfOtherAssemblersSayWhatIsNotSupported) {
  const std::string binding =
      "unknown assembler directive (a symbol is local, or made visible with global or extern: no other binding is "
      "supported)";
  const refusal cases[] = {
      {"weak.asm", "main:\n  .weak main\n  ret\n", "2:3: error: " + binding + " '.weak'"},
      {"hidden.asm", ".hidden main\nmain:\n  ret\n", "1:1: error: " + binding + " '.hidden'"},
      {"org.asm", ".org 0x100\nmain:\n  ret\n",
       "1:1: error: unknown assembler directive (a set origin is not supported: code and data follow one another) "
       "'.org'"},
      {"incbin.asm", "section .data\n  .incbin \"x.bin\"\n",
       "2:3: error: unknown assembler directive (files are not included: write the bytes with db) '.incbin'"},
      {"loc.asm", "main:\n  .loc 1 2 0\n  ret\n",
       "2:3: error: unknown assembler directive (symbol and file information is not supported and not needed: leave "
       "the line out) '.loc'"},
  };
  expect_refusals(std::begin(cases), std::end(cases));
}

// The line after an unclosed "[" is read as its own statement, and a
// correct program with the forms nearby still assembles.
TEST(AsmOperands, TheLineAfterAnUnclosedBracketStandsAlone) {
  const std::string dir = scratch_dir();
  write_file(dir + "/joined.asm", "main:\n  mov rax, [rax\n  + 8]\n  ret\n");
  command_result r = run_korvex({"-c", "joined.asm"}, dir);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("joined.asm:2:12: error: missing ']'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("joined.asm:3:"), std::string::npos) << r.err;

  write_file(dir + "/fine.asm",
             "global main\nmain:\n  cmp byte ptr [rcx], 0\n  mov dword ptr [rax + 8], 5\n  nop\n  leave\n  ret\n");
  r = run_korvex({"-c", "fine.asm", "-o", "fine.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(file_exists(dir + "/fine.obj"));
}

}  // namespace
}  // namespace korvex::test
