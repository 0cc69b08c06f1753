// The emitter's encodings, checked against llvm-mc -show-encoding: every row
// emits one instruction and names the same instruction in Intel syntax.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "runtime_library/rt_emit.h"
#include "test_util.h"

namespace korvex {
namespace {

// Checks the x86-64 instruction emitter in three ways: byte-for-byte against an external
// assembler, by the relocations it records, and by how it resolves or rejects labels and operands.
// In the first, each table row pairs an emit call with assembly text; the texts are assembled in
// one llvm-mc run, and row i is compared with the i-th encoding parsed from its output. The other
// two need no tool, because their expected offsets and bytes are worked out by hand. Every
// scenario starts from its own zero-initialised rt_code, which collects bytes, relocations and a
// misuse flag.
struct encoding_case {
  // Called exactly once, on an empty rt_code, so whatever ends up in its bytes is the encoding of
  // this one instruction.
  std::function<void(rt_code*)> emit;
  // Goes to the assembler as a line of its own, so it must yield exactly one encoding. Immediates
  // are written in decimal, so the row that emits '-' says 45 and the one that emits 0xFFFFFFFF
  // says 4294967295.
  const char* text;
};

// Parses "encoding: [0x48,0x89,A,...]" lines in order; 'A' (a fixup byte)
// reads as 0, which is what the emitter leaves under a relocation.
std::vector<std::vector<u8>> parse_encodings(const std::string& out) {
  // One entry per encoding line, in output order. The caller depends on that order, since nothing
  // else ties an encoding back to its table row.
  std::vector<std::vector<u8>> result;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("encoding: [");
    // Echoed directives and the separate lines describing fixups carry no encoding list, so they
    // are skipped and add no empty entry that would shift the pairing.
    if (at == std::string::npos) continue;
    // The marker "encoding: [" is 11 characters long, so the list starts at at + 11. The search
    // for ']' starts at the marker, so a bracket from a memory operand printed earlier on the same
    // line, as in [rsp + 48], cannot end the list too soon.
    std::string list = line.substr(at + 11, line.find(']', at) - (at + 11));
    std::vector<u8> bytes;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
      // rfind with position 0 is a prefix test. For "0xe8,A,A,A,A" the first item becomes E8 and
      // the four fixup letters fall to the else branch, giving E8 00 00 00 00. The fixup bytes
      // must still be pushed, or the instruction would come out too short.
      if (item.rfind("0x", 0) == 0) bytes.push_back(static_cast<u8>(std::stoul(item, nullptr, 16)));
      else bytes.push_back(0);
    }
    result.push_back(bytes);
  }
  return result;
}

// Turns bytes into text so that a failed comparison prints readable opcodes: {0x48, 0x89, 0xC8}
// becomes "48 89 c8 ", with a trailing space that is harmless because both sides have it.
std::string hex(const std::vector<u8>& bytes) {
  std::string s;
  // Exactly fits one step of the loop: two hex digits, a space and the terminating NUL.
  char buf[4];
  for (u8 b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x ", b);
    s += buf;
  }
  return s;
}

TEST(RtEmit, EncodingsMatchLlvmMc) {
  std::string mc = test::find_tool("llvm-mc");
  // Skips only this test when the assembler is absent; the relocation, label and misuse tests
  // still run.
  if (mc.empty()) GTEST_SKIP() << "llvm-mc not found";
  // Many rows sit where x86 encoding changes shape. A base of rsp or r12 needs a SIB byte, and rbp
  // or r13 needs a displacement even when it is zero. An immediate of 40 fits a signed byte while
  // 200 does not. As a byte register, sil needs a REX prefix but dl does not. Moving 10, -1 and a
  // full 64-bit constant takes three different forms. When adding an emitter function, cover such
  // boundaries as well as a plain case.
  const encoding_case cases[] = {
      {[](rt_code* c) { rt_emit_mov_rr(c, RT_RAX, RT_RCX); }, "mov rax, rcx"},
      {[](rt_code* c) { rt_emit_mov_rr(c, RT_R12, RT_RSP); }, "mov r12, rsp"},
      {[](rt_code* c) { rt_emit_mov_rr(c, RT_RDI, RT_R9); }, "mov rdi, r9"},
      {[](rt_code* c) { rt_emit_mov_rr32(c, RT_R8, RT_RSI); }, "mov r8d, esi"},
      {[](rt_code* c) { rt_emit_mov_rr32(c, RT_RAX, RT_RAX); }, "mov eax, eax"},
      {[](rt_code* c) { rt_emit_mov_ri(c, RT_RCX, 10); }, "mov ecx, 10"},
      {[](rt_code* c) { rt_emit_mov_ri(c, RT_R10, 0xFFFFFFFF); }, "mov r10d, 4294967295"},
      {[](rt_code* c) { rt_emit_mov_ri(c, RT_RAX, -1); }, "mov rax, -1"},
      {[](rt_code* c) { rt_emit_mov_ri(c, RT_R9, -11); }, "mov r9, -11"},
      {[](rt_code* c) { rt_emit_mov_ri(c, RT_RAX, 0x40f86a0000000000ll); }, "movabs rax, 4681608360884174848"},
      {[](rt_code* c) { rt_emit_mov_ri(c, RT_R11, -0x100000000ll); }, "movabs r11, -4294967296"},
      {[](rt_code* c) { rt_emit_load(c, RT_W64, RT_R8, rt_m(RT_RSP, 48)); }, "mov r8, qword ptr [rsp + 48]"},
      {[](rt_code* c) { rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_RBP)); }, "mov rax, qword ptr [rbp]"},
      {[](rt_code* c) { rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_R13, 0)); }, "mov rax, qword ptr [r13]"},
      {[](rt_code* c) { rt_emit_load(c, RT_W64, RT_RDX, rt_m(RT_R12)); }, "mov rdx, qword ptr [r12]"},
      {[](rt_code* c) { rt_emit_load(c, RT_W64, RT_R11, rt_mi(RT_RCX, RT_R10, 8, -8)); },
       "mov r11, qword ptr [rcx + 8*r10 - 8]"},
      {[](rt_code* c) { rt_emit_load(c, RT_W32, RT_RAX, rt_m(RT_RBX, 56)); }, "mov eax, dword ptr [rbx + 56]"},
      {[](rt_code* c) { rt_emit_load(c, RT_W64, RT_RAX, rt_m(RT_RCX, 0x1000)); },
       "mov rax, qword ptr [rcx + 4096]"},
      {[](rt_code* c) { rt_emit_store(c, RT_W64, rt_mi(RT_RBX, RT_RCX, 8, 8), RT_RDX); },
       "mov qword ptr [rbx + 8*rcx + 8], rdx"},
      {[](rt_code* c) { rt_emit_store(c, RT_W32, rt_m(RT_RBX, 56), RT_RDI); }, "mov dword ptr [rbx + 56], edi"},
      {[](rt_code* c) { rt_emit_store(c, RT_W64, rt_m(RT_RSP, 8), RT_RCX); }, "mov qword ptr [rsp + 8], rcx"},
      {[](rt_code* c) { rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 32), 0); }, "mov qword ptr [rsp + 32], 0"},
      {[](rt_code* c) { rt_emit_store_imm(c, RT_W32, rt_m(RT_RSP, 44), 0); }, "mov dword ptr [rsp + 44], 0"},
      {[](rt_code* c) { rt_emit_store_imm(c, RT_W64, rt_m(RT_RSP, 40), 0x80); }, "mov qword ptr [rsp + 40], 128"},
      {[](rt_code* c) { rt_emit_load_u8(c, RT_R10, rt_mi(RT_RDX, RT_R9, 1)); },
       "movzx r10d, byte ptr [rdx + r9]"},
      {[](rt_code* c) { rt_emit_load_u8(c, RT_RAX, rt_m(RT_RCX)); }, "movzx eax, byte ptr [rcx]"},
      {[](rt_code* c) { rt_emit_load_u16(c, RT_RAX, rt_m(RT_RCX)); }, "movzx eax, word ptr [rcx]"},
      {[](rt_code* c) { rt_emit_store_u8(c, rt_mi(RT_RCX, RT_R9, 1), RT_R10); }, "mov byte ptr [rcx + r9], r10b"},
      {[](rt_code* c) { rt_emit_store_u8(c, rt_m(RT_RAX), RT_RSI); }, "mov byte ptr [rax], sil"},
      {[](rt_code* c) { rt_emit_store_u8(c, rt_m(RT_RCX), RT_RDX); }, "mov byte ptr [rcx], dl"},
      {[](rt_code* c) { rt_emit_store_u8_imm(c, rt_mi(RT_RBX, RT_RDI, 1), 0); }, "mov byte ptr [rbx + rdi], 0"},
      {[](rt_code* c) { rt_emit_store_u8_imm(c, rt_m(RT_R9), '-'); }, "mov byte ptr [r9], 45"},
      {[](rt_code* c) { rt_emit_store_u16_imm(c, rt_m(RT_RCX), 5); }, "mov word ptr [rcx], 5"},
      {[](rt_code* c) { rt_emit_movzx_r32_r8(c, RT_RAX, RT_RSI); }, "movzx eax, sil"},
      {[](rt_code* c) { rt_emit_lea(c, RT_RCX, rt_m(RT_RSP, 24)); }, "lea rcx, [rsp + 24]"},
      {[](rt_code* c) { rt_emit_lea(c, RT_RBX, rt_mi(RT_R12, RT_R13, 1, 1)); }, "lea rbx, [r12 + r13 + 1]"},
      {[](rt_code* c) { rt_emit_lea(c, RT_RBX, rt_m(RT_RDI, 1)); }, "lea rbx, [rdi + 1]"},
      {[](rt_code* c) { rt_emit_lea_sym(c, RT_RCX, "sym"); }, "lea rcx, [rip + sym]"},
      {[](rt_code* c) { rt_emit_load_sym(c, RT_W64, RT_RAX, "sym"); }, "mov rax, qword ptr [rip + sym]"},
      {[](rt_code* c) { rt_emit_load_sym(c, RT_W32, RT_RAX, "sym"); }, "mov eax, dword ptr [rip + sym]"},
      {[](rt_code* c) { rt_emit_store_sym(c, RT_W64, "sym", RT_RCX); }, "mov qword ptr [rip + sym], rcx"},
      {[](rt_code* c) { rt_emit_store_sym(c, RT_W32, "sym", RT_R9); }, "mov dword ptr [rip + sym], r9d"},
      {[](rt_code* c) { rt_emit_add_rr(c, RT_RAX, RT_R8); }, "add rax, r8"},
      {[](rt_code* c) { rt_emit_sub_rr(c, RT_RCX, RT_RAX); }, "sub rcx, rax"},
      {[](rt_code* c) { rt_emit_cmp_rr(c, RT_R9, RT_R8); }, "cmp r9, r8"},
      {[](rt_code* c) { rt_emit_alu_rr(c, RT_CMP, RT_W32, RT_RAX, RT_R8); }, "cmp eax, r8d"},
      {[](rt_code* c) { rt_emit_alu_rr(c, RT_AND, RT_W32, RT_RAX, RT_RCX); }, "and eax, ecx"},
      {[](rt_code* c) { rt_emit_alu_rr(c, RT_OR, RT_W32, RT_RAX, RT_RCX); }, "or eax, ecx"},
      {[](rt_code* c) { rt_emit_zero(c, RT_R9); }, "xor r9d, r9d"},
      {[](rt_code* c) { rt_emit_add_ri(c, RT_RSP, 40); }, "add rsp, 40"},
      {[](rt_code* c) { rt_emit_sub_ri(c, RT_RSP, 200); }, "sub rsp, 200"},
      {[](rt_code* c) { rt_emit_sub_ri(c, RT_RAX, 4096); }, "sub rax, 4096"},
      {[](rt_code* c) { rt_emit_cmp_ri(c, RT_R8, -1); }, "cmp r8, -1"},
      {[](rt_code* c) { rt_emit_alu_ri(c, RT_CMP, RT_W32, RT_RAX, 1000); }, "cmp eax, 1000"},
      {[](rt_code* c) { rt_emit_alu_ri(c, RT_AND, RT_W64, RT_RCX, 0x12345); }, "and rcx, 74565"},
      {[](rt_code* c) { rt_emit_alu_ri(c, RT_SUB, RT_W32, RT_R8, 'a'); }, "sub r8d, 97"},
      {[](rt_code* c) { rt_emit_alu_ri(c, RT_ADD, RT_W32, RT_RDX, -32); }, "add edx, -32"},
      {[](rt_code* c) { rt_emit_test(c, RT_R12); }, "test r12, r12"},
      {[](rt_code* c) { rt_emit_test_rr(c, RT_W32, RT_RCX, RT_RCX); }, "test ecx, ecx"},
      {[](rt_code* c) { rt_emit_test_mr(c, rt_m(RT_RAX), RT_RAX); }, "test qword ptr [rax], rax"},
      {[](rt_code* c) { rt_emit_cmp_m8_imm(c, rt_mi(RT_RCX, RT_RAX, 1), 0); }, "cmp byte ptr [rcx + rax], 0"},
      {[](rt_code* c) { rt_emit_inc(c, RT_R9); }, "inc r9"},
      {[](rt_code* c) { rt_emit_dec(c, RT_RCX); }, "dec rcx"},
      {[](rt_code* c) { rt_emit_neg(c, RT_RAX); }, "neg rax"},
      {[](rt_code* c) { rt_emit_shr_ri(c, RT_RAX, 32); }, "shr rax, 32"},
      {[](rt_code* c) { rt_emit_shl_ri(c, RT_R10, 3); }, "shl r10, 3"},
      {[](rt_code* c) { rt_emit_cqo(c); }, "cqo"},
      {[](rt_code* c) { rt_emit_idiv(c, RT_R8); }, "idiv r8"},
      {[](rt_code* c) { rt_emit_div(c, RT_RCX); }, "div rcx"},
      {[](rt_code* c) { rt_emit_setcc(c, RT_CC_NE, RT_RAX); }, "setne al"},
      {[](rt_code* c) { rt_emit_setcc(c, RT_CC_NP, RT_RCX); }, "setnp cl"},
      {[](rt_code* c) { rt_emit_setcc(c, RT_CC_A, RT_RSI); }, "seta sil"},
      {[](rt_code* c) { rt_emit_cmov(c, RT_CC_L, RT_RAX, RT_RDX); }, "cmovl rax, rdx"},
      {[](rt_code* c) { rt_emit_cmov(c, RT_CC_E, RT_RDX, RT_R11); }, "cmove rdx, r11"},
      {[](rt_code* c) { rt_emit_push(c, RT_RBX); }, "push rbx"},
      {[](rt_code* c) { rt_emit_push(c, RT_R13); }, "push r13"},
      {[](rt_code* c) { rt_emit_pop(c, RT_R12); }, "pop r12"},
      {[](rt_code* c) { rt_emit_ret(c); }, "ret"},
      {[](rt_code* c) { rt_emit_call_sym(c, "sym"); }, "call sym"},
      {[](rt_code* c) { rt_emit_call_import(c, "WriteFile"); }, "call qword ptr [rip + __imp_WriteFile]"},
      {[](rt_code* c) { rt_emit_jmp_indirect_sym(c, "__imp_Sleep"); }, "jmp qword ptr [rip + __imp_Sleep]"},
      {[](rt_code* c) { rt_emit_call_reg(c, RT_RAX); }, "call rax"},
      {[](rt_code* c) { rt_emit_call_reg(c, RT_R11); }, "call r11"},
      {[](rt_code* c) { rt_emit_jmp_reg(c, RT_RDX); }, "jmp rdx"},
      {[](rt_code* c) { rt_emit_jmp_reg(c, RT_R10); }, "jmp r10"},
      {[](rt_code* c) { rt_emit_movups_mx(c, rt_m(RT_RAX, 80), RT_XMM6); }, "movups xmmword ptr [rax + 80], xmm6"},
      {[](rt_code* c) { rt_emit_movups_mx(c, rt_m(RT_R8, 224), RT_XMM15); }, "movups xmmword ptr [r8 + 224], xmm15"},
      {[](rt_code* c) { rt_emit_movups_xm(c, RT_XMM9, rt_m(RT_RCX, 128)); }, "movups xmm9, xmmword ptr [rcx + 128]"},
      {[](rt_code* c) { rt_emit_load_u8(c, RT_R9, rt_mi(RT_RDX, RT_R10, 1)); }, "movzx r9d, byte ptr [rdx + r10]"},
      {[](rt_code* c) { rt_emit_movq_xr(c, RT_XMM1, RT_RDX); }, "movq xmm1, rdx"},
      {[](rt_code* c) { rt_emit_movq_rx(c, RT_RAX, RT_XMM0); }, "movq rax, xmm0"},
      {[](rt_code* c) { rt_emit_movsd_mx(c, rt_m(RT_RSP, 8), RT_XMM0); }, "movsd qword ptr [rsp + 8], xmm0"},
      {[](rt_code* c) { rt_emit_movsd_xm(c, RT_XMM0, rt_m(RT_RSP, 8)); }, "movsd xmm0, qword ptr [rsp + 8]"},
      {[](rt_code* c) { rt_emit_sse_rr(c, RT_ADDSD, RT_XMM0, RT_XMM1); }, "addsd xmm0, xmm1"},
      {[](rt_code* c) { rt_emit_sse_rr(c, RT_SUBSD, RT_XMM0, RT_XMM1); }, "subsd xmm0, xmm1"},
      {[](rt_code* c) { rt_emit_sse_rr(c, RT_MULSD, RT_XMM2, RT_XMM7); }, "mulsd xmm2, xmm7"},
      {[](rt_code* c) { rt_emit_sse_rr(c, RT_DIVSD, RT_XMM0, RT_XMM1); }, "divsd xmm0, xmm1"},
      {[](rt_code* c) { rt_emit_ucomisd(c, RT_XMM1, RT_XMM0); }, "ucomisd xmm1, xmm0"},
      {[](rt_code* c) { rt_emit_cvtsi2sd(c, RT_XMM0, RT_RCX); }, "cvtsi2sd xmm0, rcx"},
      {[](rt_code* c) { rt_emit_cvttsd2si(c, RT_RAX, RT_XMM0); }, "cvttsd2si rax, xmm0"},
      {[](rt_code* c) { rt_emit_fld_m64(c, rt_m(RT_RSP, 8)); }, "fld qword ptr [rsp + 8]"},
      {[](rt_code* c) { rt_emit_fstp_m64(c, rt_m(RT_RSP, 8)); }, "fstp qword ptr [rsp + 8]"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FSIN); }, "fsin"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FCOS); }, "fcos"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FSQRT); }, "fsqrt"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FPTAN); }, "fptan"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FPATAN); }, "fpatan"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FLD1); }, "fld1"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FLDL2E); }, "fldl2e"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FLDLN2); }, "fldln2"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FYL2X); }, "fyl2x"},
      {[](rt_code* c) { rt_emit_x87(c, RT_F2XM1); }, "f2xm1"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FSCALE); }, "fscale"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FRNDINT); }, "frndint"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FXCH_ST1); }, "fxch st(1)"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FLD_ST0); }, "fld st(0)"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FSTP_ST1); }, "fstp st(1)"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FSTP_ST0); }, "fstp st(0)"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FMULP); }, "fmulp"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FADDP); }, "faddp"},
      {[](rt_code* c) { rt_emit_x87(c, RT_FSUB_ST1); }, "fsub st, st(1)"},
  };
  // The assembler reads AT&T syntax by default; this directive makes it accept destination-first
  // operands and register names without a % sign.
  std::string source = ".intel_syntax noprefix\n";
  for (const encoding_case& c : cases) source += std::string(c.text) + "\n";
  // All rows share a single run, so the tool starts once rather than once per row. The triple
  // selects 64-bit x86, and -show-encoding adds the byte lists that parse_encodings looks for.
  test::command_result r =
      test::run_command({mc, "-triple=x86_64-pc-windows-msvc", "-show-encoding", "-output-asm-variant=1"}, source);
  // Fatal, because a rejected row would leave a gap in the output; the tool's own error text is
  // shown to help find the bad row.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::vector<u8>> expected = parse_encodings(r.out);
  // Guards the indexing below. If a row's text gave no encoding or two, every later row would be
  // compared with the wrong instruction, or the loop would read past the end of expected.
  ASSERT_EQ(expected.size(), std::size(cases)) << r.out;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A new buffer per row keeps one row's bytes or misuse flag from leaking into the next.
    rt_code code{};
    cases[i].emit(&code);
    // The flag is read directly because these rows never call rt_emit_finish, where the last test
    // sees misuse reported.
    EXPECT_FALSE(code.misuse) << cases[i].text;
    // The match is on exact bytes, not on meaning. A register move such as mov rax, rcx can be
    // encoded with opcode 89 or 8B, so the emitter has to choose the same form as llvm-mc.
    // Non-fatal, so one run lists every mismatching row.
    EXPECT_EQ(hex(code.bytes), hex(expected[i])) << cases[i].text;
  }
}

// A relocation's offset must point at the four displacement bytes, not at the start of the
// instruction. The leading mov makes the first symbol reference start at 3, so an offset counted
// from the instruction instead of the buffer would show up.
TEST(RtEmit, SymbolReferencesRecordRelocationAtTheDisplacement) {
  rt_code code{};
  rt_emit_mov_rr(&code, RT_RAX, RT_RCX);      // 3 bytes
  rt_emit_call_import(&code, "HeapAlloc");    // FF 15 disp32
  rt_emit_lea_sym(&code, RT_R8, "target");    // 4C 8D 05 disp32
  rt_emit_jmp_sym(&code, "next");             // E9 rel32
  // Fatal, since the checks below index the first three entries.
  ASSERT_EQ(code.relocs.size(), 3u);
  // The call starts at 3 and has two opcode bytes, so its displacement is at 3 + 2 = 5 and it ends
  // at 9.
  EXPECT_EQ(code.relocs[0].offset, 5u);
  // rt_emit_call_import adds the __imp_ prefix itself, whereas the table passes
  // rt_emit_jmp_indirect_sym a name that already has it.
  EXPECT_EQ(code.relocs[0].target, "__imp_HeapAlloc");
  // The lea starts at 9 with three bytes before its displacement: 9 + 3 = 12. It ends at 16, so
  // the jmp's displacement follows its one-byte opcode at 17.
  EXPECT_EQ(code.relocs[1].offset, 12u);
  EXPECT_EQ(code.relocs[1].target, "target");
  EXPECT_EQ(code.relocs[2].offset, 17u);
  EXPECT_EQ(code.relocs[2].target, "next");
}

TEST(RtEmit, LabelsPatchForwardAndBackwardJumps) {
  rt_code code{};
  // Creating a label does not place it, so forward can be the target of a jump before its position
  // is known.
  rt_label back = rt_emit_new_label(&code);
  rt_label forward = rt_emit_new_label(&code);
  rt_emit_bind(&code, back);                  // offset 0
  rt_emit_jcc(&code, RT_CC_E, forward);       // 0F 84 rel32, ends at 6
  rt_emit_jmp(&code, back);                   // E9 rel32, ends at 11
  rt_emit_bind(&code, forward);               // offset 11
  rt_emit_ret(&code);
  comp_status status;
  // Jump displacements are only compared once finish has reported success, shown here by code 0.
  ASSERT_EQ(rt_emit_finish(&status, &code).code, 0u);
  // Displacements count from the end of the jump. Forward: 11 - 6 = 5. Backward: 0 - 11 = -11,
  // which is F5 FF FF FF in little-endian. Both distances would fit in one byte, yet the four-byte
  // forms are expected, so switching to short jumps would change these bytes and the offsets noted
  // above.
  std::vector<u8> expected = {0x0F, 0x84, 5, 0, 0, 0, 0xE9, 0xF5, 0xFF, 0xFF, 0xFF, 0xC3};
  EXPECT_EQ(code.bytes, expected);
}

// The emit calls give no error at the point of misuse; it surfaces as code 9 from rt_emit_finish.
// Each mistake gets its own rt_code, so one cannot hide that another went undetected.
TEST(RtEmit, MisuseIsReportedByFinish) {
  comp_status status;
  rt_code unbound{};
  // The label is created but never bound, so the jump has no position from which a displacement
  // could be computed.
  rt_emit_jmp(&unbound, rt_emit_new_label(&unbound));
  EXPECT_EQ(rt_emit_finish(&status, &unbound).code, 9u);

  rt_code twice{};
  rt_label l = rt_emit_new_label(&twice);
  rt_emit_bind(&twice, l);
  // No bytes were emitted between the two binds, so both name offset 0. Binding twice counts as
  // misuse even when the position is the same.
  rt_emit_bind(&twice, l);
  EXPECT_EQ(rt_emit_finish(&status, &twice).code, 9u);

  rt_code bad_index{};
  // In a SIB byte, the index value that would stand for rsp means "no index", so encoding it
  // anyway would quietly address [rcx] alone.
  rt_emit_load(&bad_index, RT_W64, RT_RAX, rt_mi(RT_RCX, RT_RSP, 1));  // rsp cannot be an index
  EXPECT_EQ(rt_emit_finish(&status, &bad_index).code, 9u);
}

}  // namespace
}  // namespace korvex
