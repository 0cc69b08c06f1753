// Random instruction lines over every mnemonic and many operand shapes: each
// line this assembler accepts is also accepted by llvm-mc (apart from `pop`
// of an unsized memory operand, 8 bytes by the instruction as GNU as reads
// it), and both encode it to the same bytes or to the same disassembly; each
// line it refuses for a memory operand that nothing sizes llvm-mc refuses
// for the same reason.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "assembler/asm_fixture.h"
#include "test_util.h"

namespace korvex::test {
namespace {

// Turns each line of spaced hex bytes into one input line of 0x-prefixed bytes, so "48 89 C8" is
// passed as "0x48 0x89 0xC8". The texts come back in input order, one per decoded instruction, and
// the caller pairs them by index after checking the count.
std::vector<std::string> disassemble_lines(const std::vector<std::string>& hex_lines) {
  std::string input;
  for (const std::string& h : hex_lines) {
    std::istringstream bytes(h);
    std::string b;
    while (bytes >> b) input += "0x" + b + " ";
    input += "\n";
  }
  // Variant 1 of the x86 printer is Intel syntax, which the prefix checks and the comma test below
  // rely on.
  command_result r = run_command({"llvm-mc", "--disassemble", "-triple=x86_64", "--output-asm-variant=1"}, input);
  std::vector<std::string> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    // The .text directive and blank lines are no instructions; keeping them would shift each later
    // index.
    if (line.find(".text") != std::string::npos || line.empty()) continue;
    size_t first = line.find_first_not_of(" \t");
    line = line.substr(first);
    // A 64-bit immediate load prints as movabs in its ten-byte form and as mov in the shorter one.
    // Both mean the same, so the name is made equal before the texts are compared.
    if (line.rfind("movabs", 0) == 0) line.replace(0, 6, "mov");
    static const char* const shifts[] = {"shl\t", "shr\t", "sar\t", "rol\t", "ror\t", "rcl\t", "rcr\t"};
    for (const char* op : shifts) {
      // The D1 form of a shift by one prints no count while the C1 form prints ", 1". A text
      // without a comma has no count: "shl\trax" becomes "shl\trax, 1", and "shl\trax, cl" stays
      // as it is.
      if (line.rfind(op, 0) == 0 && line.find(',') == std::string::npos) line += ", 1";
    }
    out.push_back(line);
  }
  return out;
}

TEST(Differential, AcceptedRandomLinesAgreeWithLlvmMc) {
  if (find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  const char* const mnemonics[] = {
      "push", "pop", "mov", "lea", "add", "sub", "cmp", "and", "or", "xor", "test", "imul", "idiv", "call",
      "jmp", "inc", "dec", "not", "neg", "shl", "shr", "sar", "movsd", "addsd", "subsd", "mulsd", "divsd",
      "cvtsi2sd", "seta", "setpo", "sete", "bswap", "xchg", "cmpxchg", "mul", "div", "adc", "sbb", "rol",
      "ror", "rcl", "rcr", "bsf", "bsr", "movzx", "movsx", "movsxd", "movss", "addss", "subss", "mulss",
      "divss", "minss", "maxss", "sqrtss", "minsd", "maxsd", "sqrtsd", "cvtss2sd", "cvtsd2ss", "cvttsd2si",
      "cvtsd2si", "movaps", "movups", "addps", "mulps", "subps", "divps", "pand", "por", "pxor", "pandn",
      "movd", "movq", "ret"};
  // The numbers sit on both sides of the 8-, 16- and 32-bit limits (127 and 128, -129, 0x7fffffff
  // and 0x80000000). The registers include ah and bh, which cannot be used with a REX prefix, and
  // sil and dil, which need one. The bases include rbp and r13, which need a displacement, and rsp
  // and r12, which need a SIB byte.
  const char* const operands[] = {
      "rax", "eax", "ax", "al", "ah", "bh", "sil", "dil", "r8", "r9d", "r10w", "r11b", "rsp", "rbp", "r12",
      "r13", "r15d", "cl", "dx", "xmm0", "xmm9", "xmm15", "0", "1", "-1", "127", "128", "255", "-129", "65535",
      "0x7fffffff", "0x80000000", "0xffffffff", "-2147483648", "[rax]", "[rbp]", "[r13]", "[rsp + 8]",
      "[r12 + rax*8 - 4]", "[rax + r12*4]", "[r13 + r12*2 + 8]", "[r12*8 + 16]", "[rip + sym]", "[rbx*2 + 4]", "[rsi + rdi]", "[r15 + r14*4 + 0x12345]",
      "byte ptr [rax]", "word ptr [rcx]", "dword ptr [rip + sym]", "qword ptr [r8 + r9]", "dword ptr [rsp]",
      "qword ptr [rip + sym + 8]", "byte ptr [rip + sym - 3]", "word ptr [rbp - 2]",
      // a number term written with its own sign, first or after '+'
      "[rax + -8]", "dword ptr [-8 + rbx]", "qword ptr [r12 + -0x80 + rax*2]"};
  const size_t nm = sizeof mnemonics / sizeof mnemonics[0];
  const size_t no = sizeof operands / sizeof operands[0];
  // The seed is fixed and the draws use the raw generator with %, so each run makes the same
  // lines. Adding a mnemonic or an operand changes the whole sequence, and with it the counts that
  // the limits below check.
  std::mt19937 random(4242);
  std::set<std::string> seen;
  std::vector<std::string> lines, ours, unsized;
  for (int round = 0; round < 20000; ++round) {
    std::string line = mnemonics[random() % nm];
    // One to three operands, whatever the mnemonic takes; wrong counts are left to encode_line to
    // refuse.
    int count = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) line += std::string(i == 0 ? " " : ", ") + operands[random() % no];
    if (!seen.insert(line).second) continue;
    encoded_instruction e = encode_line(line);
    // Refusals for other reasons are dropped here without being compared with llvm-mc.
    if (!e.ok && e.error.find("ambiguous operand size") != std::string::npos) unsized.push_back(line);
    if (!e.ok) continue;
    lines.push_back(line);
    ours.push_back(hex_bytes(e.bytes));
  }
  // Without a lower limit the test would pass with next to nothing to compare if encode_line came
  // to refuse most lines.
  ASSERT_GT(lines.size(), 600u);

  std::string source = ".intel_syntax noprefix\n";
  for (const std::string& l : lines) source += l + "\n";
  command_result r = run_command({"llvm-mc", "-triple=x86_64-pc-windows-msvc", "-show-encoding"}, source);
  // "<stdin>:LINE:COL: error: TEXT" lines, and "encoding: [0x48,A,...]".
  std::map<size_t, std::string> errors;  // by index into lines
  std::istringstream error_lines(r.err);
  std::string line;
  while (std::getline(error_lines, line)) {
    const std::string prefix = "<stdin>:";
    size_t marker = line.find(": error: ");
    if (line.rfind(prefix, 0) != 0 || marker == std::string::npos) continue;
    // stoul stops at the colon after the line number, and taking off 2 gives the index into lines:
    // "<stdin>:2:5: error: ..." belongs to lines[0]. The 9 is the length of ": error: ".
    errors[std::stoul(line.substr(prefix.size())) - 2] = line.substr(marker + 9);
  }
  std::vector<std::string> theirs;
  std::istringstream output_lines(r.out);
  while (std::getline(output_lines, line)) {
    size_t open = line.find("encoding: [");
    if (open == std::string::npos) continue;
    std::string list = line.substr(open + 11, line.find(']', open) - open - 11);
    std::vector<u8> bytes;
    std::istringstream parts(list);
    std::string piece;
    // A piece that is not a 0x number marks a byte that a fixup fills in. It counts as 0, so
    // "0x05,A,A,A,A" reads as 05 00 00 00 00.
    while (std::getline(parts, piece, ','))
      bytes.push_back(piece.rfind("0x", 0) == 0 ? static_cast<u8>(std::stoul(piece, nullptr, 16)) : 0);
    theirs.push_back(hex_bytes(bytes));
  }

  std::vector<std::string> differing_ours, differing_theirs, differing_lines;
  // k indexes theirs, which has no entry for a line llvm-mc refused, so it falls behind i by one
  // at each error. If only lines[3] is refused, lines[4] is paired with theirs[3].
  size_t k = 0, compared = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto err = errors.find(i);
    if (err != errors.end()) {
      EXPECT_NE(err->second.find("ambiguous operand size"), std::string::npos) << lines[i] << ": " << err->second;
      EXPECT_EQ(lines[i].rfind("pop ", 0), 0u) << lines[i] << " is taken here with a size llvm-mc does not see";
      continue;
    }
    ASSERT_LT(k, theirs.size());
    ++compared;
    // Different bytes are no failure yet. They are gathered so that two llvm-mc runs can
    // disassemble them together.
    if (ours[i] != theirs[k]) {
      differing_lines.push_back(lines[i]);
      differing_ours.push_back(ours[i]);
      differing_theirs.push_back(theirs[k]);
    }
    ++k;
  }
  EXPECT_GT(compared, 500u);
  std::vector<std::string> a = disassemble_lines(differing_ours);
  std::vector<std::string> b = disassemble_lines(differing_theirs);
  // Each differing encoding has to decode to exactly one text, or the index pairing below would
  // compare unrelated lines.
  ASSERT_EQ(a.size(), differing_lines.size());
  ASSERT_EQ(b.size(), differing_lines.size());
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i], b[i]) << differing_lines[i] << ": ours " << differing_ours[i] << ", llvm-mc " << differing_theirs[i];

  // The lines refused here for want of a size: llvm-mc encodes none of them
  // (it says "ambiguous operand size" too, or refuses an operand first).
  ASSERT_GT(unsized.size(), 100u);
  std::string refused = ".intel_syntax noprefix\n";
  for (const std::string& l : unsized) refused += l + "\n";
  r = run_command({"llvm-mc", "-triple=x86_64-pc-windows-msvc", "-show-encoding"}, refused);
  // A set, because one source line may draw more than one error.
  std::set<size_t> refused_there;
  size_t ambiguous_there = 0;
  std::istringstream refused_lines(r.err);
  while (std::getline(refused_lines, line)) {
    const std::string prefix = "<stdin>:";
    if (line.rfind(prefix, 0) != 0 || line.find(": error: ") == std::string::npos) continue;
    refused_there.insert(std::stoul(line.substr(prefix.size())) - 2);
    if (line.find(": error: ambiguous operand size") != std::string::npos) ++ambiguous_there;
  }
  for (size_t i = 0; i < unsized.size(); ++i)
    EXPECT_TRUE(refused_there.count(i)) << unsized[i] << " is refused here for its size, and llvm-mc sizes it";
  // The quotient is rounded down and has to be exceeded: 402 unsized lines need at least 101 such
  // errors.
  EXPECT_GT(ambiguous_there, unsized.size() / 4);
}

}  // namespace
}  // namespace korvex::test
