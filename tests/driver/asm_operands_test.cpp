// Assembly operands mean what they say: a size word before a register, an
// operand given to an instruction that takes none, a "[" whose "]" is not on
// its line, a directive missing its name and the operand forms of other
// assemblers are each refused at their place with one message, never
// assembled into other code.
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

// Forms of other assemblers get one message each naming what is not
// supported, and a fault in an operand names that operand.
TEST(AsmOperands, ForeignFormsAndFaultyOperandsAreNamed) {
  const std::string real = "floating-point numbers are not supported: write the value's bits as an integer '1.5'";
  const std::string numbered = "numeric labels are not supported: give the label a name";
  const refusal cases[] = {
      {"dd_real.asm", "section .data\nx: dd 1.5\n", "2:7: error: " + real},
      {"imm_real.asm", "main:\n  mov eax, 1.5\n  ret\n", "2:12: error: " + real},
      {"fs.asm", "main:\n  mov rax, fs:[0]\n  ret\n",
       "2:12: error: segment overrides are not supported: addresses are flat in 64-bit code 'fs:'"},
      {"gs_sized.asm", "main:\n  mov rax, qword ptr gs:[0x30]\n  ret\n",
       "2:22: error: segment overrides are not supported: addresses are flat in 64-bit code 'gs:'"},
      {"gs_inside.asm", "main:\n  mov rax, [gs:0x30]\n  ret\n",
       "2:13: error: segment overrides are not supported: addresses are flat in 64-bit code 'gs:'"},
      {"bare_ptr.asm", "main:\n  mov rax, ptr [rbx]\n  ret\n",
       "2:12: error: ptr without a size word is not supported: write byte, word, dword or qword ptr 'ptr'"},
      {"offset.asm", "main:\n  mov rax, offset x\n  ret\nx: ret\n",
       "2:12: error: offset is not supported: a name alone stands for its address 'offset x'"},
      {"rel.asm", "main:\n  lea rax, [rel x]\n  ret\nx: ret\n",
       "2:13: error: rel is not supported: an address by name is relative to rip already, write [name] 'rel x'"},
      {"numbered.asm", "main:\n1:\n  ret\n", "2:1: error: " + numbered + " '1'"},
      {"numbered_ref.asm", "main:\n  jmp 1f\n  ret\n", "2:7: error: " + numbered + " '1f'"},
      {"equals.asm", "N = 5\nmain:\n  ret\n",
       "1:3: error: named constants are not supported: write the number itself 'N = 5'"},
      // A register as written, a control byte readable, the value at fault.
      {"high_byte.asm", "main:\n  imul ax, ah\n  ret\n",
       "2:3: error: operand size mismatch: a 16-bit and a 8-bit operand 'ax, ah'"},
      {"control.asm", "main:\n  mov rax,\x01 rbx\n  ret\n",
       "2:11: error: unexpected character in assembly input '\\x01'"},
      {"wide_al.asm", "main:\n  mov al, 256\n  ret\n",
       "2:3: error: immediate value does not fit the operand size '256'"},
      {"wide_add.asm", "main:\n  add byte ptr [rax], -129\n  ret\n",
       "2:3: error: immediate value does not fit the operand size '-129'"},
      {"imm_first.asm", "main:\n  mov 1, eax\n  ret\n", "2:7: error: an immediate cannot be the first operand '1'"},
      {"imm_cmp.asm", "main:\n  cmp 0x10, rax\n  ret\n",
       "2:7: error: an immediate cannot be the first operand '0x10'"},
      {"two_memory.asm", "main:\n  mov [rax], [rbx + 8]\n  ret\n",
       "2:14: error: only one operand can be in memory '[rbx + 8]'"},
  };
  expect_refusals(std::begin(cases), std::end(cases));

  // The words refused above are still names where a name is meant.
  const std::string dir = scratch_dir();
  write_file(dir + "/names.asm",
             "global main\nmain:\n  mov rax, ptr\n  lea rax, [rel]\n  mov rax, offset\n  mov rax, fs\n  ret\n"
             "ptr: ret\nrel: ret\noffset: ret\nfs: ret\n");
  command_result r = run_korvex({"-c", "names.asm", "-o", "names.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// Operands read as they are written: a memory operand that nothing sizes,
// a label's address in 32 bits, a data value that does not fit, a
// character constant and section flags of another kind are refused at
// their place, naming what they concern; nothing is taken in silence.
TEST(AsmOperands, WhatNothingSizesOrFitsIsRefusedAtItsPlace) {
  const std::string ambiguous =
      "error: ambiguous operand size for instruction (give the memory operand a size: byte, word, dword or qword "
      "ptr) ";
  const std::string narrow = "error: a label's address takes 64 bits, as the image lies above 4 GiB: write ";
  const refusal cases[] = {
      {"inc.asm", "main:\n  inc [rax]\n  ret\n", "2:7: " + ambiguous + "'inc'"},
      {"count.asm", ".data\ncount: dd 0, 0\n.text\nmain:\n  inc [count]\n  ret\n", "5:7: " + ambiguous + "'inc'"},
      {"neg.asm", "main:\n  neg [rcx]\n  ret\n", "2:7: " + ambiguous + "'neg'"},
      {"shr.asm", "main:\n  shr [rax + 8], 3\n  ret\n", "2:7: " + ambiguous + "'shr'"},
      {"store.asm", "main:\n  mov [rax], 1\n  ret\n", "2:7: " + ambiguous + "'mov'"},
      {"convert.asm", "main:\n  cvtsi2sd xmm0, [rax]\n  ret\n", "2:18: " + ambiguous + "'cvtsi2sd'"},
      {"label32.asm", "main:\n  mov eax, msg\n  ret\nmsg: db 0\n",
       "2:12: " + narrow + "mov rax, msg or lea rax, [msg] 'msg'"},
      {"table32.asm", "main:\n  ret\n.data\ntable: dd main\n", "4:11: " + narrow + "it with dq 'main'"},
      {"byte.asm", ".data\nv: db 1, 256\n",
       "2:10: error: data value does not fit the directive's size (db takes -128 to 255) '256'"},
      {"char.asm", "main:\n  mov al, 'A'\n  ret\n",
       "2:11: error: a character constant is not taken: write the character's code as a number, 65 for 'A'"},
      {"flags.asm", ".section .mycode, \"xs\"\nmain:\n  ret\n",
       "1:19: error: section flags other than x (code), d (data), b (uninitialized data), r (read-only) and w "
       "(writable) are not supported 'xs'"},
  };
  expect_refusals(std::begin(cases), std::end(cases));

  // What sizes the operand is taken, and code in a section marked "xr" runs.
  const std::string dir = scratch_dir();
  write_file(dir + "/sized.asm",
             ".global main\n.section .mycode, \"xr\"\nmain:\n  lea rax, [rip + v]\n  inc dword ptr [rax]\n"
             "  push [rax]\n  pop rcx\n  and ecx, 255\n  mov eax, dword ptr [rax + 4*rcx - 4]\n"
             "  lea rdx, [rip + v]\n  movsx cx, [rdx + 4]\n  movzx dx, [rdx + 5]\n  add cx, dx\n  movzx ecx, cx\n  add eax, ecx\n  ret\n"
             ".data\nv: dd 1, 7\n");
  command_result r = run_korvex({"sized.asm", "-o", "sized.exe"}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 7 read as a dword, then the bytes at v + 4 (7) and v + 5 (0) widened
  // from one byte each: a 16-bit register widens nothing else.
  EXPECT_EQ(run_wine(dir + "/sized.exe").exit_code, 14);
}

// An escape GNU as and llvm-mc read otherwise is a warning at it, shown
// whether the run succeeds or fails; the bytes are this assembler's.
TEST(AsmOperands, ForeignStringEscapesWarnAtTheirPlace) {
  const std::string dir = scratch_dir();
  write_file(dir + "/text.asm", ".global main\nmain:\n  xor eax, eax\n  ret\n.data\ns: db \"[\\101\\b]\", 0\n");
  command_result r = run_korvex({"-c", "text.asm", "-o", "text.obj"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "text.asm:6:9: warning: a backslash before a digit gives that digit here (\\0 alone is byte 0); GNU as "
            "and llvm-mc read octal digits '\\101'\n"
            "text.asm:6:13: warning: a backslash before a letter other than n, r, t and x gives that letter here; GNU "
            "as and llvm-mc read it otherwise or refuse it '\\b'\n");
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
