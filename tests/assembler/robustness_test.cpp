// Random token soup through the whole assembler: every input ends in a
// status, never a crash (the suite also runs under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "assembler/asm_fixture.h"

namespace korvex::test {
namespace {

// A refused text must come with a non-zero status code, and an accepted one is held to nothing
// more. A crash ends the test program itself, so the calls need no check of their own for it.
TEST(Robustness, RandomTokenSequences) {
  // The plain newline is listed three times, so it is drawn three times as often as another entry
  // and breaks the soup into several lines. The entry with the unclosed quote leaves a string open
  // in the middle of the text.
  const char* const vocabulary[] = {
      "mov", "add", "imul", "shl", "push", "pop", "call", "jne", "lea", "movzx", "movsd", "cvtsi2sd", "xchg",
      "setne", "bswap", "ret", "test", "movq", "movd", "cmpxchg", "rax", "eax", "ax", "al", "ah", "sil", "r8",
      "r12d", "r15b", "rip", "rsp", "xmm0", "xmm15", "ymm2", "mm1", "st", "byte", "word", "dword", "qword",
      "ptr", "short", "[", "]", "+", "-", "*", ",", ":", "1", "2", "4", "8", "0x7fffffff", "-1", "300",
      "0xFFFFFFFFFFFFFFFF", "lbl", "other", ".text", ".data", ".section", ".global", ".extern", ".align",
      ".byte", ".dq", ".dd", ".dw", "\"s\\x41\"", "'c'", "\n", "\n", "\n", ";c\n", "?", "/", "\"open",
  };
  const size_t n = sizeof vocabulary / sizeof vocabulary[0];
  // The seed is fixed and the draws are reduced with a plain remainder, not a library
  // distribution, so every platform builds the same texts. Adding a vocabulary entry changes n and
  // with it the texts drawn.
  std::mt19937 random(12345);
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      text += vocabulary[random() % n];
      // The space keeps neighbours apart: "mov" then "ax" stays two tokens and does not become
      // "movax".
      text += ' ';
    }
    assembled_object o = assemble_to_object(text);
    if (!o.ok) {
      EXPECT_NE(o.status_code, 0u) << text;
    }
  }
}

// Well-formed lines of every mnemonic with random operands: each line is
// either encoded or refused with an encoder message.
TEST(Robustness, RandomOperandsForEveryMnemonic) {
  const char* const mnemonics[] = {
      "nop", "ret", "cqo", "cdq", "push", "pop", "mov", "lea", "add", "sub", "cmp", "and", "or", "xor", "test",
      "imul", "idiv", "call", "jmp", "je", "jnbe", "inc", "dec", "not", "neg", "shl", "shr", "sar", "movsd",
      "addsd", "subsd", "mulsd", "divsd", "cvtsi2sd", "seta", "setpo", "leave", "cbw", "cwde", "cdqe", "bswap",
      "xchg", "cmpxchg", "mul", "div", "adc", "sbb", "rol", "ror", "rcl", "rcr", "bsf", "bsr", "movzx", "movsx",
      "movsxd", "movss", "addss", "sqrtss", "minsd", "cvtss2sd", "cvtsd2ss", "cvttsd2si", "cvtsd2si", "movaps",
      "movups", "addps", "pand", "pxor", "movd", "movq", "mfence", "cpuid", "rdtsc", "int3", "pause", "ud2"};
  // Numbers come in pairs around the limits of 8, 16 and 32 bits, such as 127 and 128 or
  // 0xffffffff and 0x100000000, where the choice of immediate size changes.
  const char* const operands[] = {
      "rax", "eax", "ax", "al", "ah", "bh", "sil", "r8", "r9d", "r10w", "r11b", "rsp", "rbp", "r12", "r13", "cl",
      "rip", "xmm0", "xmm9", "ymm3", "mm2", "st", "0", "1", "-1", "127", "128", "255", "256", "65535", "65536",
      "0x7fffffff", "0x80000000", "0xffffffff", "0x100000000", "-2147483648", "sym", "[rax]", "[rbp]", "[r13]",
      "[rsp + 8]", "[r12 + rax*8 - 4]", "[rip + sym]", "[sym + 8]", "[0x1000]", "[rbx*2 + 4]", "byte ptr [rax]",
      "word ptr [rcx]", "dword ptr [rip + sym]", "qword ptr [r8 + r9]", "qword sym", "byte ptr al",
      "dword ptr rax", "[rax + sym]", "[rax + xmm1]", "[rax + r12]"};
  const size_t nm = sizeof mnemonics / sizeof mnemonics[0];
  const size_t no = sizeof operands / sizeof operands[0];
  std::mt19937 random(777);
  int encoded = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string line = mnemonics[random() % nm];
    // Zero to three operands, drawn without regard to what the mnemonic takes, so many lines have
    // the wrong count.
    int count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) line += std::string(i == 0 ? " " : ", ") + operands[random() % no];
    encoded_instruction e = encode_line(line);
    if (e.ok) {
      ++encoded;
      EXPECT_FALSE(e.bytes.empty()) << line;
      // An x86 instruction may be at most 15 bytes long.
      EXPECT_LE(e.bytes.size(), 15u) << line;
    } else {
      EXPECT_FALSE(e.error.empty()) << line;
    }
  }
  // Without this floor the test would also pass if encode_line refused every line with a message.
  EXPECT_GT(encoded, 400);
}

}  // namespace
}  // namespace korvex::test
