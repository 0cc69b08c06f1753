// Exact encodings of the forms whose bytes are fixed by this assembler's own
// rules, and the fixups that symbolic operands leave.
#include <gtest/gtest.h>

#include "assembler/asm_fixture.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// Each row pairs a source line with its whole encoding as upper-case hex. Where x86 offers several
// encodings, the row fixes the one chosen here: "mov rax, 1" keeps the ten-byte immediate form,
// "add al, 1" uses 80 /0 and not the accumulator form, and "shl rax, 1" uses C1 with a count byte.
// A change to a shorter form would still be valid code but has to be made here too.
TEST(Encoder, ExactBytes) {
  // Some rows hold rules that are easy to break. "and eax, 0xFFFFFFFF" becomes 83 E0 FF, because
  // at 32 bits that number is -1 and fits a sign-extended byte. "xchg eax, eax" must not become
  // 90, which is a NOP and would leave the upper half of rax uncleared. "mov sil, 1" needs the
  // bare 40 prefix, since register number 6 means dh without it. [rbp] and [r13] carry a zero
  // displacement byte, because their mod 00 form means something else.
  const std::pair<const char*, const char*> cases[] = {
      {"NOP", "90"}, {"Ret", "C3"}, {"CDQE", "48 98"}, {"ret 8", "C2 08 00"}, {"cbtw", "66 98"},
      {"push 5", "6A 05"}, {"push 1000", "68 E8 03 00 00"}, {"push r12", "41 54"}, {"push ax", "66 50"},
      {"push [rax]", "FF 30"}, {"push word 5", "66 6A 05"}, {"push word 1000", "66 68 E8 03"},
      {"push qword 0x7fffffff", "68 FF FF FF 7F"}, {"pop word ptr [rax]", "66 8F 00"},
      {"mov rax, 1", "48 B8 01 00 00 00 00 00 00 00"}, {"mov eax, 1", "B8 01 00 00 00"},
      {"mov byte [rax], 1", "C6 00 01"}, {"mov qword [rax], 1", "48 C7 00 01 00 00 00"},
      {"mov ah, 1", "B4 01"}, {"mov sil, 1", "40 B6 01"}, {"mov al, sil", "40 88 F0"},
      {"mov rax, [rbp]", "48 8B 45 00"}, {"mov rax, [r13]", "49 8B 45 00"}, {"mov rax, [rsp]", "48 8B 04 24"},
      {"mov rax, [r12]", "49 8B 04 24"}, {"mov rax, [rsp + rbx*2]", "48 8B 04 5C"},
      {"mov rax, [rax + 127]", "48 8B 40 7F"}, {"mov rax, [rax + 128]", "48 8B 80 80 00 00 00"},
      {"mov rax, [rax - 129]", "48 8B 80 7F FF FF FF"}, {"mov eax, [0x1000]", "8B 04 25 00 10 00 00"},
      {"mov rax, [rbx*8 + 16]", "48 8B 04 DD 10 00 00 00"}, {"mov rax, [rip + 16]", "48 8B 05 10 00 00 00"},
      {"inc qword [rax]", "48 FF 00"}, {"pop [rax]", "8F 00"}, {"add rax, 1", "48 83 C0 01"}, {"add eax, 1000", "81 C0 E8 03 00 00"},
      {"add al, 1", "80 C0 01"}, {"add rax, rbx", "48 01 D8"}, {"add rax, [rbx]", "48 03 03"},
      {"add al, 255", "80 C0 FF"}, {"and eax, 0xFFFFFFFF", "83 E0 FF"}, {"or ax, 0xFFFF", "66 83 C8 FF"},
      {"imul eax, ecx, 0xFFFFFFFE", "6B C1 FE"},
      {"shl rax, 1", "48 C1 E0 01"}, {"shl rax, cl", "48 D3 E0"},
      {"imul rax, rbx", "48 0F AF C3"}, {"imul rax, 10", "48 6B C0 0A"},
      {"imul rax, [rbx], 1000", "48 69 03 E8 03 00 00"}, {"sete al", "0F 94 C0"}, {"sete sil", "40 0F 94 C6"},
      {"setne ah", "0F 95 C4"}, {"bswap eax", "0F C8"}, {"bswap rax", "48 0F C8"}, {"bswap r9", "49 0F C9"},
      {"xchg rax, rcx", "48 91"}, {"xchg rcx, rdx", "48 87 CA"}, {"xchg eax, eax", "87 C0"},
      {"xchg rax, rax", "48 90"}, {"xchg ah, al", "86 E0"},
      {"movsd xmm0, [rax]", "F2 0F 10 00"}, {"movsd [rax], xmm1", "F2 0F 11 08"},
      {"addsd xmm8, xmm1", "F2 44 0F 58 C1"}, {"cvtsi2sd xmm0, rax", "F2 48 0F 2A C0"},
      {"cvtsi2sd xmm0, eax", "F2 0F 2A C0"}, {"pxor xmm0, xmm0", "66 0F EF C0"}, {"movd eax, xmm0", "66 0F 7E C0"},
      {"mfence", "0F AE F0"}, {"pause", "F3 90"}, {"ud2", "0F 0B"}, {"nop", "90"}, {"leave", "C9"},
      {"movzx eax, bx", "0F B7 C3"}, {"movsx rax, word [rbx]", "48 0F BF 03"}, {"movzx eax, byte [rbx]", "0F B6 03"},
      {"movsx eax, byte [rbx]", "0F BE 03"}, {"movsxd rax, [rbx]", "48 63 03"},
      {"cvtsi2sd xmm0, dword [rax]", "F2 0F 2A 00"}, {"cvtsi2sd xmm0, qword [rax]", "F2 48 0F 2A 00"},
      // The scale may come before its index register, as disassemblers print it.
      {"mov rax, [rax + 8*rbx]", "48 8B 04 D8"}, {"mov rax, [8*rbx + rax + 4]", "48 8B 44 D8 04"},
      {"lea rcx, [2*r12 - 8]", "4A 8D 0C 65 F8 FF FF FF"}, {"mov eax, [rsi + 4*rdi + 0x10]", "8B 44 BE 10"},
      {"call rax", "FF D0"}, {"call r11", "41 FF D3"}, {"jmp [rax]", "FF 20"},
  };
  // The checks are EXPECT, so one bad row does not hide the rows after it, and a refused line
  // reports its error text as well.
  for (const auto& [line, hex] : cases) {
    encoded_instruction e = encode_line(line);
    EXPECT_TRUE(e.ok) << line << ": " << e.error;
    EXPECT_EQ(hex_bytes(e.bytes), hex) << line;
  }
}

// r12 indexes as any other register does (its index field is 100 with
// REX.X, which only rsp's plain 100 is not), with every scale, with and
// without a base, and beside the bases that need a SIB byte or a
// displacement. The bytes are llvm-mc's.
TEST(Encoder, R12AsIndexRegister) {
  // For [rax + r12*4] the SIB byte is scale 10, index 100, base 000, which is A0, and REX.W with
  // REX.X gives 4A. With base rbp, mod 00 would mean no base, so a zero displacement byte is
  // added: 44 A5 00. Without a base, the SIB base field is 101 and a 32-bit displacement follows
  // even when it is 0.
  const std::pair<const char*, const char*> cases[] = {
      {"mov rax, qword ptr [rax + r12]", "4A 8B 04 20"},
      {"mov rax, qword ptr [rax + r12*1]", "4A 8B 04 20"},
      {"mov rax, qword ptr [rax + r12*2]", "4A 8B 04 60"},
      {"mov rax, qword ptr [rax + r12*4]", "4A 8B 04 A0"},
      {"mov rax, qword ptr [rax + r12*8]", "4A 8B 04 E0"},
      {"mov rax, qword ptr [r12*1 + 0]", "4A 8B 04 25 00 00 00 00"},
      {"mov rax, qword ptr [r12*2 + 0]", "4A 8B 04 65 00 00 00 00"},
      {"mov rax, qword ptr [r12*4 + 16]", "4A 8B 04 A5 10 00 00 00"},
      {"mov rax, qword ptr [r12*8 - 8]", "4A 8B 04 E5 F8 FF FF FF"},
      {"mov rax, qword ptr [rbp + r12*4]", "4A 8B 44 A5 00"},
      {"mov rax, qword ptr [r13 + r12*8]", "4B 8B 44 E5 00"},
      {"mov rax, qword ptr [rbp + r12*2 + 0x100]", "4A 8B 84 65 00 01 00 00"},
      {"mov rax, qword ptr [r13 + r12 - 8]", "4B 8B 44 25 F8"},
      {"mov rax, qword ptr [r12 + r12*4]", "4B 8B 04 A4"},
      {"mov rax, qword ptr [rsp + r12*8 + 8]", "4A 8B 44 E4 08"},
      {"mov qword ptr [rax + r12*4], 7", "4A C7 04 A0 07 00 00 00"},
      {"lea r12, [r12 + r12*2]", "4F 8D 24 64"},
      {"movups xmm9, [r15 + r12*8 + 4]", "47 0F 10 4C E7 04"},
      {"mov byte ptr [rbx + r12], sil", "42 88 34 23"},
  };
  for (const auto& [line, hex] : cases) {
    encoded_instruction e = encode_line(line);
    EXPECT_TRUE(e.ok) << line << ": " << e.error;
    EXPECT_EQ(hex_bytes(e.bytes), hex) << line;
  }
}

// The mnemonic is named, as written.
TEST(Encoder, RefusedMnemonics) {
  // The second field is the spelling expected in the message: "MOVX" keeps its capitals. A
  // mnemonic is refused even where a synonym or a related form is known, as sal is although shl is
  // encoded.
  const struct {
    const char* line;
    const char* mnemonic;
  } cases[] = {{"sal rax, 1", "sal"},      {"jo x", "jo"},         {"js x", "js"},
               {"jp x", "jp"},             {"movabs rax, 1", "movabs"}, {"syscall", "syscall"},
               {"int 3", "int"},           {"ucomisd xmm0, xmm1", "ucomisd"}, {"MOVX rax, 1", "MOVX"}};
  for (const auto& c : cases) {
    encoded_instruction e = encode_line(c.line);
    EXPECT_FALSE(e.ok) << c.line;
    // The whole message is compared, so its wording is fixed by this test too.
    EXPECT_EQ(e.error, std::string("unsupported instruction mnemonic '") + c.mnemonic + "'") << c.line;
  }
}

// The single fixup that a line with one symbolic operand is expected to leave.
struct fixup_case {
  const char* line;
  u32 kind;
  // Counted from the first byte of the instruction to the field to be patched: "mov rax, [msg]"
  // has 48 8B 05 before its displacement, so 3.
  u64 offset;
  // The constant written beside the symbol, less the immediate bytes that follow the field. In
  // "mov dword [rip + msg + 8], 5" that is 8 - 4 = 4, and in "cmp word [msg], 1000" it is 0 - 2 =
  // -2.
  i64 addend;
  const char* symbol;
};

TEST(Encoder, FixupsOfSymbolicOperands) {
  // The operand form decides the kind. "lea rax, msg" and "mov rax, [msg]" address the symbol
  // relative to rip, while "mov rax, msg" loads its full address, so the field is the 8-byte
  // immediate after 48 B8, at offset 2.
  const fixup_case cases[] = {
      {"jmp label", ASM_FIXUP_REL32, 1, 0, "label"},
      {"jne label", ASM_FIXUP_REL32, 2, 0, "label"},
      {"call printf", ASM_FIXUP_REL32, 1, 0, "printf"},
      {"mov rax, [msg]", ASM_FIXUP_REL32, 3, 0, "msg"},
      {"mov rax, [rip + msg + 8]", ASM_FIXUP_REL32, 3, 8, "msg"},
      {"lea rax, msg", ASM_FIXUP_REL32, 3, 0, "msg"},
      {"lea r9, [rip + msg]", ASM_FIXUP_REL32, 3, 0, "msg"},
      // A RIP-relative address counts from the end of the instruction, so
      // an immediate after the displacement lowers the addend by its size.
      {"mov dword [rip + msg + 8], 5", ASM_FIXUP_REL32, 2, 4, "msg"},
      {"mov byte [msg], 5", ASM_FIXUP_REL32, 2, -1, "msg"},
      {"cmp word [msg], 1000", ASM_FIXUP_REL32, 3, -2, "msg"},
      {"add qword [msg], 1", ASM_FIXUP_REL32, 3, -1, "msg"},
      {"shl dword [msg], 3", ASM_FIXUP_REL32, 2, -1, "msg"},
      {"test dword [msg], 7", ASM_FIXUP_REL32, 2, -4, "msg"},
      {"imul eax, [msg], 1000", ASM_FIXUP_REL32, 2, -4, "msg"},
      {"mov rax, msg", ASM_FIXUP_ABS64, 2, 0, "msg"},
      {"movsd xmm0, [rip + k]", ASM_FIXUP_REL32, 4, 0, "k"},
  };
  for (const fixup_case& c : cases) {
    encoded_instruction e = encode_line(c.line);
    // These two are ASSERT because the lines below index element 0, which exists only if the line
    // was encoded and left a fixup.
    ASSERT_TRUE(e.ok) << c.line << ": " << e.error;
    ASSERT_EQ(e.fixups.size(), 1u) << c.line;
    EXPECT_EQ(e.fixups[0].kind, c.kind) << c.line;
    EXPECT_EQ(e.fixups[0].offset, c.offset) << c.line;
    EXPECT_EQ(e.fixups[0].addend, c.addend) << c.line;
    // The symbol names are kept in a list of their own, in step with the fixups.
    EXPECT_EQ(e.symbols[0], c.symbol) << c.line;
  }
}

TEST(Encoder, NullArgumentsAndReuseOfBuffers) {
  comp_status s;
  // The status comes back as the return value too, and with null for the encoder and the rest the
  // call has to report an error, not crash.
  s = assembler_encode_instruction(&s, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(s.code, STATUS_INVALID_ARGUMENT);
  // The buffer and table passed in are emptied at every call.
  asm_fixture f("call a\nnop\n");
  ASSERT_TRUE(comp_status_is_ok(&(s = f.parse())));
  assembler_encoder encoder;
  ASSERT_OK(assembler_encoder_init(&s, &encoder, &f.a, nullptr));
  // Both start value-initialised and get no init call; the first encode call has to take them in
  // that state.
  byte_buffer code{};
  fixup_table fixups{};
  // "call a" is E8 and a four-byte field for the symbol, so 5 bytes and one fixup.
  ASSERT_OK(assembler_encode_instruction(&s, &encoder, f.statement(0), &code, &fixups));
  EXPECT_EQ(code.size, 5u);
  EXPECT_EQ(fixups.fixups.count, 1u);
  // The same buffer and table go in again without being cleared. Were the nop appended, the size
  // would be 6 and the old fixup would still be counted.
  ASSERT_OK(assembler_encode_instruction(&s, &encoder, f.statement(1), &code, &fixups));
  EXPECT_EQ(code.size, 1u);
  EXPECT_EQ(fixups.fixups.count, 0u);
  // The caller keeps ownership of both over the calls and releases them once, after the last use.
  byte_buffer_dispose(&code);
  fixup_table_dispose(&fixups);
}

}  // namespace
}  // namespace korvex::test
