// Machine-code emitter: every opcode and operand form against llvm-mc's own
// encoding, label displacements, fixups, refused forms, and a program that
// runs under wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/x64/emitter.h"
#include "mir_test_util.h"
#include "object/coff_writer.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

// Builds machine instructions by hand, runs them through the x64 emitter and compares bytes,
// fixups and statuses with a reference: llvm-mc's encodings, llvm-objdump's reading of the code,
// or byte strings written in the tests. Single instructions go through encode_one, which gives one
// instruction a fresh function and emitter, while llvm_encodings turns assembly text into the same
// spaced hex, so that the two compare as strings. Jump layout goes through emit_and_read_back,
// whose decoded instructions and block offsets expect_jumps_land then checks. Code and fixups have
// to be read before the emitter is disposed, because the fixups' symbol names do not outlive it.
constexpr u32 RAX = X64_REG_RAX, RCX = X64_REG_RCX, RDX = X64_REG_RDX, RBX = X64_REG_RBX, RSP = X64_REG_RSP,
              RBP = X64_REG_RBP, RSI = X64_REG_RSI, RDI = X64_REG_RDI, R8 = X64_REG_R8, R9 = X64_REG_R9,
              R10 = X64_REG_R10, R11 = X64_REG_R11, R12 = X64_REG_R12, R13 = X64_REG_R13, R14 = X64_REG_R14,
              R15 = X64_REG_R15, XMM0 = X64_REG_XMM0, XMM1 = X64_REG_XMM1, XMM2 = X64_REG_XMM2,
              XMM3 = X64_REG_XMM3, XMM7 = X64_REG_XMM7;

// The width in bits picks the access size for memory operands and the part of the register that is
// read. It is given outright in these helpers because the narrow loads and stores below depend on
// it.
machine_operand RW(u32 reg, u32 width) { return machine_operand_make_reg(reg, width); }
machine_operand SW(u32 slot, u32 width) { return machine_operand_make_stack_slot(slot, width); }
machine_operand MW(u32 base, i32 disp, u32 width) { return machine_operand_make_mem_indirect(base, disp, width); }
machine_operand SymW(const char* name, u32 width) { return machine_operand_make_symbol(sv(name), width); }

// Builds the plain base-plus-displacement operand first and then attaches the index. The 0 marks
// the index as a physical register; the refused-forms test passes 1 there and gets the
// virtual-register error.
machine_operand MX(u32 base, u32 index, u8 scale, i32 disp, u32 width) {
  return machine_operand_with_index(MW(base, disp, width), index, 0, scale);
}
// The slot's own frame offset becomes the displacement, so slot 1 (at rbp-8) with index rbx and
// scale 4 has to encode as [rbp + 4*rbx - 8].
machine_operand SX(u32 slot, u32 index, u8 scale, u32 width) {
  return machine_operand_with_index(SW(slot, width), index, 0, scale);
}

// Puts a space between bytes and none after the last, so n bytes give 3n - 1 characters and zero
// bytes give an empty string. Tests below step through the text in threes and recover the byte
// count as size / 3 + 1, so the format must stay as it is.
std::string hex(const u8* data, u64 size) {
  std::string out;
  // Room for the separating space, two digits and the terminator.
  char buf[4];
  for (u64 i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", data[i]);
    out += buf;
  }
  return out;
}

// A function "f" whose stack slots 1, 2 and 3 lie at rbp-8, rbp-288 and rbp+48.
struct function_fixture {
  // The module must live as long as f and b are used: they are plain pointers obtained through it,
  // and the fixture does not free them on its own.
  module_fixture m;
  machine_function* f;
  machine_block* b;
  explicit function_fixture(const char* name = "f") {
    f = m.function(name);
    comp_status s;
    u32 id;
    // The three offsets cover the displacement sizes: -8 and 48 fit a signed byte, while -288
    // needs four bytes (E0 FE FF FF).
    const i32 offsets[] = {-8, -288, 48};
    for (i32 offset : offsets) {
      EXPECT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &id));
      // No frame layout runs in these tests, so the offset is set by hand after the slot is added.
      // Slots are numbered from 1 in the order they are added.
      machine_function_find_stack_slot(f, id)->offset = offset;
    }
    b = block(f, "entry");
  }
};

struct encoding_case {
  // Held as a plain number, not as the enum, so that a case can name an opcode that does not
  // exist, such as 99 in the refused forms.
  u32 opcode;
  // Operands stand in Intel order, destination first. In `test` with a memory operand the register
  // still comes first here, although the assembly text names the memory first.
  std::vector<machine_operand> ops;
  // Its meaning depends on the opcode: a condition code for setcc, cmov and jcc, sign extension
  // for load, the import form for call, and the 32-bit form for cmp and test. 0 asks for the plain
  // form.
  u32 cond;
  const char* llvm;  // Intel-syntax text whose llvm-mc encoding must equal ours (lines apart by '\n')
};

// Emits one instruction on its own and returns its bytes ("" on failure).
std::string encode_one(const encoding_case& c, std::string* error = nullptr, std::vector<emitter_fixup>* fixups = nullptr) {
  // A fresh function and emitter for each call make offsets count from 0, so a fixup's offset is
  // its position inside the instruction itself.
  function_fixture fx;
  machine_instruction instr;
  comp_status s;
  EXPECT_OK(machine_instruction_init(&s, &instr, static_cast<machine_opcode>(c.opcode)));
  instr.cond = c.cond;
  for (const machine_operand& op : c.ops) EXPECT_OK(machine_instruction_add_operand(&s, &instr, &op));
  EXPECT_OK(machine_append_instr(&s, fx.b, &instr));
  // The local instruction is released as soon as it has been appended; from here on the emitter
  // and the size check read the one held by the block.
  machine_instruction_dispose(&instr);
  x64_emitter e;
  EXPECT_OK(x64_emitter_init(&s, &e, nullptr));
  // The result is not asserted here, since a refusal is a valid outcome that the refused-forms
  // test asks for.
  s = x64_emitter_emit_function(&s, &e, fx.f);
  std::string bytes;
  if (comp_status_is_ok(&s)) {
    bytes = hex(e.code.data, e.code.size);
    // The size the emitter measures ahead must equal the size it writes. Label displacements are
    // worked out from measured sizes, so a difference of one byte would send later jumps to the
    // wrong place.
    EXPECT_EQ(emitter_instruction_size(fx.f, instr_at(fx.b, 0)), e.code.size);
  } else if (error) {
    *error = std::string(s.message.data, s.message.length);
    // The status is checked when the caller asked for the message. A caller that passed no error
    // string sees a refusal as an empty result, which then fails its comparison with the expected
    // bytes.
    EXPECT_EQ(s.code, 9u);
  }
  if (fixups) {
    // The records are copied out now because the emitter's vector is gone after the dispose below.
    for (u64 i = 0; i < e.fixups.count; ++i) fixups->push_back(*vector_get<emitter_fixup>(&e.fixups, i));
    // The pointer is cleared and the length kept, so a caller can still compare name lengths but
    // cannot read freed text by mistake.
    for (auto& f : *fixups) f.symbol = string_view{nullptr, f.symbol.length};  // names die with the emitter
  }
  x64_emitter_dispose(&e);
  return bytes;
}

// llvm-mc's encodings of the given lines, fixup bytes read as zero.
std::vector<std::string> llvm_encodings(const std::vector<std::string>& lines) {
  // Puts the whole list in one source file and runs the assembler once for it, since starting a
  // process for each of several hundred lines would be slow. Results come back in input order.
  std::string dir = test::scratch_dir();
  std::string source;
  for (const auto& l : lines) source += l + "\n";
  test::write_file(dir + "/cases.s", source);
  auto r = test::run_command({"llvm-mc", "--triple=x86_64-pc-windows-msvc", "-x86-asm-syntax=intel", "-show-encoding",
                              dir + "/cases.s"});
  // Not fatal here: if the assembler rejects a line, the result comes out shorter than the input,
  // and callers compare the two sizes before they index into it.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> out;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    auto at = line.find("encoding: [");
    // Directives and blank lines in the output carry no encoding and are passed over, so the
    // result has one entry per encoded instruction.
    if (at == std::string::npos) continue;
    // 11 is the length of the text "encoding: [", so the cut starts at the first byte and stops
    // before the closing bracket.
    std::string list = line.substr(at + 11, line.find(']', at) - at - 11);
    std::string bytes;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
      unsigned value = 0;
      // llvm-mc prints the letter A for a byte that a fixup will fill. It stays 0 here, which
      // matches the zero field the emitter leaves for a symbol: `call g` reads as E8 00 00 00 00
      // on both sides.
      if (item != "A") std::sscanf(item.c_str(), "0x%x", &value);
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X", value);
      bytes += (bytes.empty() ? "" : " ") + std::string(buf);
    }
    out.push_back(bytes);
  }
  return out;
}

// The immediate moves pin down three ranges. A value that fits 32 unsigned bits uses the 32-bit
// register form, because writing the low half clears the high half: 1 and 0xFFFFFFFF. A negative
// value that fits 32 signed bits uses the sign-extended form: -2 and INT32_MIN. Anything wider,
// from 0x100000000 up or INT64_MIN, takes the full 64-bit immediate.
std::vector<encoding_case> all_cases() {
  // Some rows have a width that the emitter must treat specially. A byte store of 0x1FF keeps the
  // low byte and so equals a store of -1. Conversions between integers and floats work on 64-bit
  // integers even when the integer operand is marked 32 bits wide, so a 32-bit slot is still read
  // as a qword. In the stack check the jump is written with {disp32}, because a jump to a symbol
  // has the four-byte field.
  return {
      // mov: the shortest immediate form; memory forms are 64-bit accesses.
      {MACHINE_OP_MOV, {R(RAX), I(1)}, 0, "mov eax, 1"},
      {MACHINE_OP_MOV, {R(R12), I(0xFFFFFFFF)}, 0, "mov r12d, 0xffffffff"},
      {MACHINE_OP_MOV, {R(R11), I(-2)}, 0, "mov r11, -2"},
      {MACHINE_OP_MOV, {R(RSI), I(INT32_MIN)}, 0, "mov rsi, -2147483648"},
      {MACHINE_OP_MOV, {R(RDX), I(0x100000000)}, 0, "movabs rdx, 0x100000000"},
      {MACHINE_OP_MOV, {R(R9), I(INT64_MIN)}, 0, "movabs r9, -9223372036854775808"},
      {MACHINE_OP_MOV, {R(RBX), R(R12)}, 0, "mov rbx, r12"},
      {MACHINE_OP_MOV, {R(R9), S(1)}, 0, "mov r9, qword ptr [rbp - 8]"},
      {MACHINE_OP_MOV, {S(2), R(RSI)}, 0, "mov qword ptr [rbp - 288], rsi"},
      {MACHINE_OP_MOV, {S(3), I(7)}, 0, "mov qword ptr [rbp + 48], 7"},
      {MACHINE_OP_MOV, {R(RAX), M(RSP, 0)}, 0, "mov rax, qword ptr [rsp]"},
      {MACHINE_OP_MOV, {M(R13, 16), R(R8)}, 0, "mov qword ptr [r13 + 16], r8"},
      {MACHINE_OP_MOV, {R(RCX), Sym("g")}, 0, "mov rcx, qword ptr [rip + g]"},
      {MACHINE_OP_MOV, {Sym("g"), R(R14)}, 0, "mov qword ptr [rip + g], r14"},
      // load: the memory operand's width, zero- or sign-extended.
      {MACHINE_OP_LOAD, {R(RAX), S(1)}, 0, "mov rax, qword ptr [rbp - 8]"},
      {MACHINE_OP_LOAD, {R(R10), SW(1, 32)}, 0, "mov r10d, dword ptr [rbp - 8]"},
      {MACHINE_OP_LOAD, {R(R10), SW(1, 32)}, EMITTER_LOAD_SIGN_EXTEND, "movsxd r10, dword ptr [rbp - 8]"},
      {MACHINE_OP_LOAD, {R(RDX), SW(2, 16)}, 0, "movzx rdx, word ptr [rbp - 288]"},
      {MACHINE_OP_LOAD, {R(RDX), SW(2, 16)}, EMITTER_LOAD_SIGN_EXTEND, "movsx rdx, word ptr [rbp - 288]"},
      {MACHINE_OP_LOAD, {R(R15), MW(R12, 4, 8)}, 0, "movzx r15, byte ptr [r12 + 4]"},
      {MACHINE_OP_LOAD, {R(RAX), SymW("g", 8)}, EMITTER_LOAD_SIGN_EXTEND, "movsx rax, byte ptr [rip + g]"},
      {MACHINE_OP_LOAD, {R(RSI), SW(3, 1)}, 0, "movzx rsi, byte ptr [rbp + 48]"},
      {MACHINE_OP_LOAD, {R(RAX), M(R12, 0)}, 0, "mov rax, qword ptr [r12]"},
      {MACHINE_OP_LOAD, {R(R9), M(RBP, 0)}, 0, "mov r9, qword ptr [rbp]"},
      {MACHINE_OP_LOAD, {R(RBX), Sym("g")}, 0, "mov rbx, qword ptr [rip + g]"},
      // load from a register: its low part extended in place or into another.
      {MACHINE_OP_LOAD, {R(R12), RW(R12, 32)}, EMITTER_LOAD_SIGN_EXTEND, "movsxd r12, r12d"},
      {MACHINE_OP_LOAD, {R(RAX), RW(RBX, 32)}, EMITTER_LOAD_SIGN_EXTEND, "movsxd rax, ebx"},
      {MACHINE_OP_LOAD, {R(RSI), RW(RDI, 32)}, 0, "mov esi, edi"},
      {MACHINE_OP_LOAD, {R(R9), RW(R9, 32)}, 0, "mov r9d, r9d"},
      {MACHINE_OP_LOAD, {R(RAX), RW(RSI, 8)}, EMITTER_LOAD_SIGN_EXTEND, "movsx rax, sil"},
      {MACHINE_OP_LOAD, {R(R10), RW(RDI, 8)}, 0, "movzx r10, dil"},
      {MACHINE_OP_LOAD, {R(RBX), RW(R13, 16)}, EMITTER_LOAD_SIGN_EXTEND, "movsx rbx, r13w"},
      {MACHINE_OP_LOAD, {R(RDX), RW(RCX, 16)}, 0, "movzx rdx, cx"},
      {MACHINE_OP_LOAD, {R(R8), R(R15)}, 0, "mov r8, r15"},
      // An index register scaled by 1, 2, 4 or 8 (SIB byte, REX.X for r8..r15).
      {MACHINE_OP_LOAD, {R(RAX), MX(RBX, RCX, 4, 8, 64)}, 0, "mov rax, qword ptr [rbx + 4*rcx + 8]"},
      {MACHINE_OP_LOAD, {R(R9), MX(R13, R12, 8, 0, 32)}, EMITTER_LOAD_SIGN_EXTEND,
       "movsxd r9, dword ptr [r13 + 8*r12]"},
      {MACHINE_OP_LOAD, {R(RDX), MX(RSP, R8, 2, -16, 16)}, 0, "movzx rdx, word ptr [rsp + 2*r8 - 16]"},
      {MACHINE_OP_STORE, {MX(RSP, RAX, 1, -4, 8), R(RSI)}, 0, "mov byte ptr [rsp + rax - 4], sil"},
      {MACHINE_OP_STORE, {MX(RBP, R11, 8, 24, 32), I(5)}, 0, "mov dword ptr [rbp + 8*r11 + 24], 5"},
      {MACHINE_OP_LEA, {R(RDX), MX(RDI, R15, 2, 100, 64)}, 0, "lea rdx, [rdi + 2*r15 + 100]"},
      {MACHINE_OP_LOAD, {R(R8), SX(1, RBX, 4, 64)}, 0, "mov r8, qword ptr [rbp + 4*rbx - 8]"},
      {MACHINE_OP_STORE, {SX(2, R11, 8, 32), I(5)}, 0, "mov dword ptr [rbp + 8*r11 - 288], 5"},
      {MACHINE_OP_FMOV, {X(XMM1), MX(R10, R9, 8, 0, 64)}, 0, "movsd xmm1, qword ptr [r10 + 8*r9]"},
      {MACHINE_OP_ADD, {R(R14), MX(R14, R14, 1, 0, 64)}, 0, "add r14, qword ptr [r14 + r14]"},
      // store: exactly the memory operand's width.
      {MACHINE_OP_STORE, {S(1), R(RBX)}, 0, "mov qword ptr [rbp - 8], rbx"},
      {MACHINE_OP_STORE, {SW(1, 32), R(R9)}, 0, "mov dword ptr [rbp - 8], r9d"},
      {MACHINE_OP_STORE, {MW(RDI, 2, 16), R(RSI)}, 0, "mov word ptr [rdi + 2], si"},
      {MACHINE_OP_STORE, {SW(1, 8), R(RSI)}, 0, "mov byte ptr [rbp - 8], sil"},
      {MACHINE_OP_STORE, {SW(1, 8), R(RAX)}, 0, "mov byte ptr [rbp - 8], al"},
      {MACHINE_OP_STORE, {MW(RSP, 8, 8), R(R11)}, 0, "mov byte ptr [rsp + 8], r11b"},
      {MACHINE_OP_STORE, {S(1), I(-1)}, 0, "mov qword ptr [rbp - 8], -1"},
      {MACHINE_OP_STORE, {SW(2, 32), I(0x12345678)}, 0, "mov dword ptr [rbp - 288], 0x12345678"},
      {MACHINE_OP_STORE, {MW(RBX, 4, 16), I(0x1234)}, 0, "mov word ptr [rbx + 4], 0x1234"},
      {MACHINE_OP_STORE, {SW(1, 8), I(0x1FF)}, 0, "mov byte ptr [rbp - 8], -1"},
      {MACHINE_OP_STORE, {MW(R12, 0, 64), I(100000)}, 0, "mov qword ptr [r12], 100000"},
      {MACHINE_OP_STORE, {Sym("g"), R(RAX)}, 0, "mov qword ptr [rip + g], rax"},
      {MACHINE_OP_STORE, {SymW("g", 32), R(RCX)}, 0, "mov dword ptr [rip + g], ecx"},
      {MACHINE_OP_STORE, {SymW("g", 8), R(RDI)}, 0, "mov byte ptr [rip + g], dil"},
      // lea
      {MACHINE_OP_LEA, {R(RCX), S(2)}, 0, "lea rcx, [rbp - 288]"},
      {MACHINE_OP_LEA, {R(R8), Sym("g")}, 0, "lea r8, [rip + g]"},
      {MACHINE_OP_LEA, {R(RAX), M(RSP, 32)}, 0, "lea rax, [rsp + 32]"},
      // arithmetic: 32-bit immediates, register and memory sources.
      {MACHINE_OP_ADD, {R(R12), I(4096)}, 0, "add r12, 4096"},
      {MACHINE_OP_SUB, {R(RSP), I(-200)}, 0, "sub rsp, -200"},
      {MACHINE_OP_AND, {R(RBX), I(0x7FFFFFFF)}, 0, "and rbx, 0x7fffffff"},
      {MACHINE_OP_OR, {R(R10), I(INT32_MIN)}, 0, "or r10, -2147483648"},
      {MACHINE_OP_XOR, {R(RDI), I(1000)}, 0, "xor rdi, 1000"},
      {MACHINE_OP_CMP, {R(R15), I(-1000)}, 0, "cmp r15, -1000"},
      {MACHINE_OP_ADD, {R(RAX), R(RBX)}, 0, "add rax, rbx"},
      {MACHINE_OP_SUB, {R(R8), R(RAX)}, 0, "sub r8, rax"},
      {MACHINE_OP_AND, {R(RCX), R(R15)}, 0, "and rcx, r15"},
      {MACHINE_OP_OR, {R(R11), R(R12)}, 0, "or r11, r12"},
      {MACHINE_OP_XOR, {R(RDX), R(RDX)}, 0, "xor rdx, rdx"},
      {MACHINE_OP_CMP, {R(RSI), R(RDI)}, 0, "cmp rsi, rdi"},
      {MACHINE_OP_ADD, {R(RAX), S(1)}, 0, "add rax, qword ptr [rbp - 8]"},
      {MACHINE_OP_SUB, {R(R9), S(3)}, 0, "sub r9, qword ptr [rbp + 48]"},
      {MACHINE_OP_AND, {R(RBX), M(R12, -4)}, 0, "and rbx, qword ptr [r12 - 4]"},
      {MACHINE_OP_OR, {R(RCX), Sym("g")}, 0, "or rcx, qword ptr [rip + g]"},
      {MACHINE_OP_XOR, {R(R8), S(2)}, 0, "xor r8, qword ptr [rbp - 288]"},
      {MACHINE_OP_CMP, {R(RAX), S(1)}, 0, "cmp rax, qword ptr [rbp - 8]"},
      {MACHINE_OP_TEST, {R(RAX), R(RBX)}, 0, "test rax, rbx"},
      {MACHINE_OP_TEST, {R(R9), S(1)}, 0, "test qword ptr [rbp - 8], r9"},
      {MACHINE_OP_TEST, {R(RDI), I(0x100)}, 0, "test rdi, 0x100"},
      {MACHINE_OP_IMUL, {R(RAX), R(RCX)}, 0, "imul rax, rcx"},
      {MACHINE_OP_IMUL, {R(R13), I(1000)}, 0, "imul r13, r13, 1000"},
      {MACHINE_OP_IMUL, {R(RDX), S(1)}, 0, "imul rdx, qword ptr [rbp - 8]"},
      {MACHINE_OP_CQO, {}, 0, "cqo"},
      {MACHINE_OP_DIV, {R(R11)}, 0, "div r11"},
      {MACHINE_OP_IDIV, {R(RCX)}, 0, "idiv rcx"},
      {MACHINE_OP_IDIV, {S(1)}, 0, "idiv qword ptr [rbp - 8]"},
      {MACHINE_OP_MUL, {R(R11)}, 0, "mul r11"},
      {MACHINE_OP_MUL, {R(RBX)}, 0, "mul rbx"},
      {MACHINE_OP_IMUL_WIDE, {R(R14)}, 0, "imul r14"},
      {MACHINE_OP_IMUL_WIDE, {S(2)}, 0, "imul qword ptr [rbp - 288]"},
      {MACHINE_OP_SHL, {R(RAX), I(3)}, 0, "shl rax, 3"},
      {MACHINE_OP_SHR, {R(R14), R(RCX)}, 0, "shr r14, cl"},
      {MACHINE_OP_SAR, {R(RBX), I(63)}, 0, "sar rbx, 63"},
      {MACHINE_OP_SAR, {R(R10), R(RCX)}, 0, "sar r10, cl"},
      // setcc: REX 40 for spl..dil, 41 for r8b..r15b.
      {MACHINE_OP_SETCC, {R(RAX)}, X64_CC_E, "sete al"},
      {MACHINE_OP_SETCC, {R(RSI)}, X64_CC_L, "setl sil"},
      {MACHINE_OP_SETCC, {R(R9)}, X64_CC_G, "setg r9b"},
      // cmov: REX.W 0F 40+cc, the destination in ModRM.reg.
      {MACHINE_OP_CMOV, {R(RAX), R(RCX)}, X64_CC_L, "cmovl rax, rcx"},
      {MACHINE_OP_CMOV, {R(R12), R(RSI)}, X64_CC_AE, "cmovae r12, rsi"},
      {MACHINE_OP_CMOV, {R(RDX), R(R15)}, X64_CC_NE, "cmovne rdx, r15"},
      {MACHINE_OP_SETCC, {R(RDI)}, X64_CC_B, "setb dil"},
      {MACHINE_OP_SETCC, {R(RBX)}, X64_CC_NP, "setnp bl"},
      // calls, stack and the rest
      {MACHINE_OP_CALL, {R(R11)}, 0, "call r11"},
      {MACHINE_OP_CALL, {R(RAX)}, 0, "call rax"},
      {MACHINE_OP_CALL, {S(1)}, 0, "call qword ptr [rbp - 8]"},
      {MACHINE_OP_CALL, {Sym("g")}, 0, "call g"},
      {MACHINE_OP_CALL, {Sym("__imp_g")}, MACHINE_CALL_IMPORT, "call qword ptr [rip + __imp_g]"},
      // The stack check: the thread's stack bottom raised by the bytes
      // needed, compared with rsp, a jump to the routine when below.
      {MACHINE_OP_STACK_CHECK, {I(65592), Sym("g")}, 0,
       "mov r11, qword ptr gs:[5240]\nadd r11, 65592\ncmp rsp, r11\n{disp32} jb g"},
      {MACHINE_OP_RET, {}, 0, "ret"},
      {MACHINE_OP_PUSH, {R(RBP)}, 0, "push rbp"},
      {MACHINE_OP_PUSH, {R(R12)}, 0, "push r12"},
      {MACHINE_OP_POP, {R(R15)}, 0, "pop r15"},
      {MACHINE_OP_POP, {R(RBX)}, 0, "pop rbx"},
      {MACHINE_OP_NOP, {}, 0, "nop"},
      // SSE moves and arithmetic, double and single precision.
      {MACHINE_OP_FMOV, {X(XMM0), X(XMM1)}, 0, "movapd xmm0, xmm1"},
      {MACHINE_OP_FMOV, {X(XMM2, 32), X(XMM3, 32)}, 0, "movaps xmm2, xmm3"},
      {MACHINE_OP_FMOV, {X(XMM0), S(1)}, 0, "movsd xmm0, qword ptr [rbp - 8]"},
      {MACHINE_OP_FMOV, {X(XMM1, 32), SW(1, 32)}, 0, "movss xmm1, dword ptr [rbp - 8]"},
      {MACHINE_OP_FMOV, {S(2), X(XMM0)}, 0, "movsd qword ptr [rbp - 288], xmm0"},
      {MACHINE_OP_FMOV, {MW(R9, 8, 64), X(XMM7)}, 0, "movsd qword ptr [r9 + 8], xmm7"},
      {MACHINE_OP_FMOV, {MW(RSP, 0, 32), X(XMM2, 32)}, 0, "movss dword ptr [rsp], xmm2"},
      {MACHINE_OP_FMOV, {X(XMM0), Sym("g")}, 0, "movsd xmm0, qword ptr [rip + g]"},
      {MACHINE_OP_FMOV, {X(XMM3), M(R13, 0)}, 0, "movsd xmm3, qword ptr [r13]"},
      {MACHINE_OP_FADD, {X(XMM0), X(XMM1)}, 0, "addsd xmm0, xmm1"},
      {MACHINE_OP_FSUB, {X(XMM0, 32), X(XMM1, 32)}, 0, "subss xmm0, xmm1"},
      {MACHINE_OP_FMUL, {X(XMM7), X(XMM2)}, 0, "mulsd xmm7, xmm2"},
      {MACHINE_OP_FDIV, {X(XMM1, 32), X(XMM0, 32)}, 0, "divss xmm1, xmm0"},
      {MACHINE_OP_FADD, {X(XMM0), S(1)}, 0, "addsd xmm0, qword ptr [rbp - 8]"},
      {MACHINE_OP_FDIV, {X(XMM0), Sym("g")}, 0, "divsd xmm0, qword ptr [rip + g]"},
      {MACHINE_OP_FMUL, {X(XMM1), MW(R12, 8, 64)}, 0, "mulsd xmm1, qword ptr [r12 + 8]"},
      {MACHINE_OP_FCMP, {X(XMM0), X(XMM1)}, 0, "ucomisd xmm0, xmm1"},
      {MACHINE_OP_FCMP, {X(XMM0, 32), X(XMM1, 32)}, 0, "ucomiss xmm0, xmm1"},
      {MACHINE_OP_FCMP, {X(XMM1), S(1)}, 0, "ucomisd xmm1, qword ptr [rbp - 8]"},
      // Conversions: integer to float from a register or from memory, the
      // register cleared first (the conversion would wait for its last
      // writer otherwise).
      {MACHINE_OP_FCVT, {X(XMM0), R(RAX)}, 0, "xorps xmm0, xmm0\ncvtsi2sd xmm0, rax"},
      {MACHINE_OP_FCVT, {X(XMM1, 32), R(R10)}, 0, "xorps xmm1, xmm1\ncvtsi2ss xmm1, r10"},
      {MACHINE_OP_FCVT, {X(XMM0), machine_operand_make_reg(RAX, 32)}, 0, "xorps xmm0, xmm0\ncvtsi2sd xmm0, rax"},
      {MACHINE_OP_FCVT, {X(X64_REG_XMM9), R(R12)}, 0, "xorps xmm9, xmm9\ncvtsi2sd xmm9, r12"},
      {MACHINE_OP_FCVT, {machine_operand_make_reg(RDX, 32), X(XMM1)}, 0, "cvttsd2si rdx, xmm1"},
      {MACHINE_OP_FCVT, {R(RDX), SW(1, 32)}, 0, "cvttss2si rdx, dword ptr [rbp - 8]"},
      {MACHINE_OP_FCVT, {X(XMM0), SW(1, 32)}, 0, "xorps xmm0, xmm0\ncvtsi2sd xmm0, qword ptr [rbp - 8]"},
      {MACHINE_OP_FCVT, {X(XMM0), S(1)}, 0, "xorps xmm0, xmm0\ncvtsi2sd xmm0, qword ptr [rbp - 8]"},
      {MACHINE_OP_FCVT, {X(XMM2, 32), S(2)}, 0, "xorps xmm2, xmm2\ncvtsi2ss xmm2, qword ptr [rbp - 288]"},
      {MACHINE_OP_FCVT, {X(XMM0), Sym("g")}, 0, "xorps xmm0, xmm0\ncvtsi2sd xmm0, qword ptr [rip + g]"},
      {MACHINE_OP_FCVT, {X(XMM1), M(R9, 16)}, 0, "xorps xmm1, xmm1\ncvtsi2sd xmm1, qword ptr [r9 + 16]"},
      {MACHINE_OP_FCVT, {R(R10), X(XMM0)}, 0, "cvttsd2si r10, xmm0"},
      {MACHINE_OP_FCVT, {R(RAX), X(XMM0, 32)}, 0, "cvttss2si rax, xmm0"},
      {MACHINE_OP_FCVT, {R(RCX), S(1)}, 0, "cvttsd2si rcx, qword ptr [rbp - 8]"},
      {MACHINE_OP_FCVT, {X(XMM0), X(XMM1, 32)}, 0, "cvtss2sd xmm0, xmm1"},
      {MACHINE_OP_FCVT, {X(XMM0, 32), X(XMM1)}, 0, "cvtsd2ss xmm0, xmm1"},
      {MACHINE_OP_MOVQ, {X(XMM0), R(RAX)}, 0, "movq xmm0, rax"},
      {MACHINE_OP_MOVQ, {X(XMM1), R(R12)}, 0, "movq xmm1, r12"},
      {MACHINE_OP_MOVQ, {R(RCX), X(XMM1)}, 0, "movq rcx, xmm1"},
      {MACHINE_OP_MOVQ, {R(R11), X(XMM0)}, 0, "movq r11, xmm0"},
      {MACHINE_OP_MOVQ, {X(XMM2), X(XMM3)}, 0, "movq xmm2, xmm3"},
      {MACHINE_OP_MOVQ, {X(XMM0), S(1)}, 0, "movq xmm0, qword ptr [rbp - 8]"},
      {MACHINE_OP_MOVQ, {S(1), X(XMM1)}, 0, "movq qword ptr [rbp - 8], xmm1"},
  };
}

TEST(Emitter, EveryFormMatchesLlvmMc) {
  // The references are produced when the test runs and no bytes are stored in the table, so
  // without the assembler there is nothing to compare against.
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  std::vector<encoding_case> cases = all_cases();
  // A case of several lines is one machine instruction encoded as several:
  // its bytes are theirs one after another.
  std::vector<std::string> lines;
  // Remembers how many encodings belong to each case, since the flat list alone does not show
  // where one case ends: the stack check has four lines, a conversion from integer to float two.
  std::vector<u64> line_counts;
  for (const auto& c : cases) {
    std::istringstream text(c.llvm);
    u64 count = 0;
    for (std::string line; std::getline(text, line); ++count) lines.push_back(line);
    line_counts.push_back(count);
  }
  std::vector<std::string> encodings = llvm_encodings(lines);
  // Fatal, because the loop below reads encodings in step with the lines. One line missing would
  // shift the ones after it and blame the wrong cases.
  ASSERT_EQ(encodings.size(), lines.size());
  u64 next = 0;
  for (u64 i = 0; i < cases.size(); ++i) {
    std::string expected;
    // Takes the next line_counts[i] encodings and joins them with single spaces, which gives the
    // same text hex() would give for the whole sequence.
    for (u64 k = 0; k < line_counts[i]; ++k) expected += (expected.empty() ? "" : " ") + encodings[next++];
    std::string error;
    EXPECT_EQ(encode_one(cases[i], &error), expected) << cases[i].llvm << " " << error;
  }
}

// Every general-purpose register in every position of the register and
// base-plus-displacement forms, so REX bits, SIB bytes and the byte-register
// rule are exercised for all sixteen.
TEST(Emitter, RegisterSweepMatchesLlvmMc) {
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  // The four name tables are indexed by the hardware register number, whose order is rax, rcx,
  // rdx, rbx and not alphabetical. Entry i must stay the same register in all four.
  const char* q[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                     "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
  const char* d[] = {"eax", "ecx", "edx", "ebx", "esp", "ebp", "esi", "edi",
                     "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
  const char* w[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di",
                     "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
  // Entries 4 to 7 are spl, bpl, sil and dil. They need a REX prefix even when none of its bits is
  // set, because without it the same numbers mean ah, ch, dh and bh.
  const char* b[] = {"al", "cl", "dl", "bl", "spl", "bpl", "sil", "dil",
                     "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b"};
  std::vector<encoding_case> cases;
  std::vector<std::string> texts;
  // Keeps cases and texts the same length and in the same order. The text is stored apart from the
  // case because the case holds a bare pointer, which would outlive the temporary string built
  // here.
  auto add = [&](encoding_case c, std::string text) {
    cases.push_back(std::move(c));
    texts.push_back(std::move(text));
  };
  for (u32 i = 0; i < 16; ++i) {
    // Adding i to RAX relies on the register constants being consecutive in hardware order.
    // Pairing i with 15 - i puts one register in the low eight and the other in r8..r15, so the
    // extension bits for the two ModRM fields are tested apart: rax goes with r15, r15 with rax.
    // The two are never the same register.
    u32 r = RAX + i, o = RAX + (15 - i);
    // 256 does not fit a signed byte, so these forms take a four-byte displacement whatever the
    // base register is.
    std::string mem = std::string("[") + q[15 - i] + " + 256]";
    add({MACHINE_OP_MOV, {R(r), R(o)}, 0, ""}, std::string("mov ") + q[i] + ", " + q[15 - i]);
    add({MACHINE_OP_ADD, {R(r), R(o)}, 0, ""}, std::string("add ") + q[i] + ", " + q[15 - i]);
    add({MACHINE_OP_IMUL, {R(r), R(o)}, 0, ""}, std::string("imul ") + q[i] + ", " + q[15 - i]);
    // (llvm-mc has a shorter form for rax with an immediate; the long one is checked elsewhere.)
    if (r != RAX) add({MACHINE_OP_CMP, {R(r), I(1000)}, 0, ""}, std::string("cmp ") + q[i] + ", 1000");
    add({MACHINE_OP_LOAD, {R(r), MW(o, 256, 64)}, 0, ""}, std::string("mov ") + q[i] + ", qword ptr " + mem);
    // The destination is named by its 32-bit form because a 32-bit load clears the upper half,
    // which makes it the zero-extending load.
    add({MACHINE_OP_LOAD, {R(r), MW(o, 256, 32)}, 0, ""}, std::string("mov ") + d[i] + ", dword ptr " + mem);
    add({MACHINE_OP_LOAD, {R(r), MW(o, 256, 16)}, EMITTER_LOAD_SIGN_EXTEND, ""},
        std::string("movsx ") + q[i] + ", word ptr " + mem);
    add({MACHINE_OP_LOAD, {R(r), MW(o, 256, 8)}, 0, ""}, std::string("movzx ") + q[i] + ", byte ptr " + mem);
    add({MACHINE_OP_STORE, {MW(o, 256, 64), R(r)}, 0, ""}, std::string("mov qword ptr ") + mem + ", " + q[i]);
    add({MACHINE_OP_STORE, {MW(o, 256, 32), R(r)}, 0, ""}, std::string("mov dword ptr ") + mem + ", " + d[i]);
    add({MACHINE_OP_STORE, {MW(o, 256, 16), R(r)}, 0, ""}, std::string("mov word ptr ") + mem + ", " + w[i]);
    add({MACHINE_OP_STORE, {MW(o, 256, 8), R(r)}, 0, ""}, std::string("mov byte ptr ") + mem + ", " + b[i]);
    add({MACHINE_OP_STORE, {MW(o, 256, 8), I(5)}, 0, ""}, std::string("mov byte ptr ") + mem + ", 5");
    add({MACHINE_OP_LEA, {R(r), MW(o, 256, 64)}, 0, ""}, std::string("lea ") + q[i] + ", " + mem);
    // Displacements of no byte and of one, with and without an index (rbp
    // and r13 as a base always take one, rsp and r12 a SIB byte).
    add({MACHINE_OP_LOAD, {R(r), MW(o, 0, 64)}, 0, ""}, std::string("mov ") + q[i] + ", qword ptr [" + q[15 - i] + "]");
    // -128 is the lowest displacement that fits one byte; the 127 further down is the highest.
    add({MACHINE_OP_STORE, {MW(o, -128, 32), R(r)}, 0, ""},
        std::string("mov dword ptr [") + q[15 - i] + " - 128], " + d[i]);
    // rsp cannot be an index: its number in the SIB byte means that there is none. r12 has the
    // same low three bits but is told apart by the REX.X bit, so it stays in the sweep.
    if (r != RSP) {
      // With no displacement asked for, base rbp or r13 still has to get a zero byte, since the
      // encoding without one means something else for these two. That happens here when r is r10
      // or rdx.
      add({MACHINE_OP_LEA, {R(o), MX(o, r, 8, 0, 64)}, 0, ""},
          std::string("lea ") + q[15 - i] + ", [" + q[15 - i] + " + 8*" + q[i] + "]");
      add({MACHINE_OP_LOAD, {R(o), MX(o, r, 4, 127, 32)}, EMITTER_LOAD_SIGN_EXTEND, ""},
          std::string("movsxd ") + q[15 - i] + ", dword ptr [" + q[15 - i] + " + 4*" + q[i] + " + 127]");
    }
    add({MACHINE_OP_SETCC, {R(r)}, X64_CC_A, ""}, std::string("seta ") + b[i]);
    add({MACHINE_OP_SAR, {R(r), R(RCX)}, 0, ""}, std::string("sar ") + q[i] + ", cl");
    add({MACHINE_OP_IDIV, {R(r)}, 0, ""}, std::string("idiv ") + q[i]);
    add({MACHINE_OP_CALL, {R(r)}, 0, ""}, std::string("call ") + q[i]);
    add({MACHINE_OP_PUSH, {R(r)}, 0, ""}, std::string("push ") + q[i]);
    add({MACHINE_OP_POP, {R(r)}, 0, ""}, std::string("pop ") + q[i]);
    // The remainder keeps the float register within xmm0..xmm7, so the prefix bits in these rows
    // come from the general-purpose register alone: i = 9 gives xmm1 with r9.
    add({MACHINE_OP_MOVQ, {X(XMM0 + i % 8), R(r)}, 0, ""}, "movq xmm" + std::to_string(i % 8) + ", " + q[i]);
    add({MACHINE_OP_FCVT, {R(r), X(XMM0 + i % 8)}, 0, ""}, std::string("cvttsd2si ") + q[i] + ", xmm" + std::to_string(i % 8));
    add({MACHINE_OP_FMOV, {X(XMM0 + i % 8), MW(o, 256, 64)}, 0, ""}, "movsd xmm" + std::to_string(i % 8) + ", qword ptr " + mem);
  }
  std::vector<std::string> expected = llvm_encodings(texts);
  ASSERT_EQ(expected.size(), cases.size());
  for (u64 i = 0; i < cases.size(); ++i) {
    std::string error;
    EXPECT_EQ(encode_one(cases[i], &error), expected[i]) << texts[i] << " " << error;
  }
}

// The byte comparison runs on any machine; reading the bytes back through the disassembler is an
// added check for when llvm-mc is installed. The first catches a changed encoding, the second a
// wrong entry in the byte column.
TEST(Emitter, ForcedLongFormsStillDecodeRight) {
  // Forms where llvm-mc would pick a shorter encoding: our bytes, and what
  // the disassembler reads from them.
  struct row {
    encoding_case c;
    const char* bytes;
    const char* text;
  };
  // Rows in pairs show where a form changes. `cmp rax, -128` fits a sign-extended byte and takes 4
  // bytes, while 128 does not and takes 7. `add r12` takes one immediate byte for 5 and four for
  // 500, written low byte first as F4 01 00 00. The 32-bit compares drop the 64-bit prefix bit, so
  // `cmp eax, -1` needs no prefix at all.
  const row rows[] = {
      {{MACHINE_OP_ADD, {R(R12), I(5)}, 0, ""}, "49 83 C4 05", "add r12, 5"},
      {{MACHINE_OP_SUB, {R(RSP), I(32)}, 0, ""}, "48 83 EC 20", "sub rsp, 32"},
      {{MACHINE_OP_ADD, {R(R12), I(500)}, 0, ""}, "49 81 C4 F4 01 00 00", "add r12, 500"},
      {{MACHINE_OP_CMP, {R(RAX), I(-128)}, 0, ""}, "48 83 F8 80", "cmp rax, -128"},
      {{MACHINE_OP_CMP, {R(RAX), I(128)}, 0, ""}, "48 81 F8 80 00 00 00", "cmp rax, 128"},
      {{MACHINE_OP_CMP, {R(RSI), R(R8)}, MACHINE_COND_32BIT, ""}, "44 39 C6", "cmp esi, r8d"},
      {{MACHINE_OP_CMP, {R(RAX), I(-1)}, MACHINE_COND_32BIT, ""}, "83 F8 FF", "cmp eax, -1"},
      {{MACHINE_OP_TEST, {R(R9), R(R9)}, MACHINE_COND_32BIT, ""}, "45 85 C9", "test r9d, r9d"},
      {{MACHINE_OP_IMUL, {R(RAX), I(7)}, 0, ""}, "48 6B C0 07", "imul rax, rax, 7"},
      {{MACHINE_OP_IMUL, {R(RSI), R(R13), I(10)}, 0, ""}, "49 6B F5 0A", "imul rsi, r13, 10"},
      {{MACHINE_OP_IMUL, {R(R15), R(RDI), I(1200)}, 0, ""}, "4C 69 FF B0 04 00 00", "imul r15, rdi, 1200"},
      {{MACHINE_OP_LOAD, {R(RAX), S(1)}, 0, ""}, "48 8B 45 F8", "mov rax, qword ptr [rbp - 8]"},
      {{MACHINE_OP_LOAD, {R(R9), S(2)}, 0, ""}, "4C 8B 8D E0 FE FF FF", "mov r9, qword ptr [rbp - 288]"},
      {{MACHINE_OP_LOAD, {R(RAX), M(RSP, 0)}, 0, ""}, "48 8B 04 24", "mov rax, qword ptr [rsp]"},
      {{MACHINE_OP_SETCC, {R(RAX)}, X64_CC_E, ""}, "0F 94 C0", "sete al"},
      {{MACHINE_OP_SETCC, {R(RSI)}, X64_CC_E, ""}, "40 0F 94 C6", "sete sil"},
      {{MACHINE_OP_SETCC, {R(R9)}, X64_CC_E, ""}, "41 0F 94 C1", "sete r9b"},
      {{MACHINE_OP_SHL, {R(RAX), I(1)}, 0, ""}, "48 C1 E0 01", "shl rax, 1"},
      {{MACHINE_OP_CALL, {Sym("g")}, 0, ""}, "E8 00 00 00 00", "call 0"},
      {{MACHINE_OP_CALL, {Sym("__imp_g")}, MACHINE_CALL_IMPORT, ""}, "FF 15 00 00 00 00", "call qword ptr [rip]"},
      {{MACHINE_OP_FCVT, {R(R10), X(XMM0)}, 0, ""}, "F2 4C 0F 2C D0", "cvttsd2si r10, xmm0"},
      {{MACHINE_OP_FCVT, {R(RAX), X(XMM0, 32)}, 0, ""}, "F3 48 0F 2C C0", "cvttss2si rax, xmm0"},
      {{MACHINE_OP_FCVT, {X(XMM0), X(XMM1, 32)}, 0, ""}, "F3 0F 5A C1", "cvtss2sd xmm0, xmm1"},
      {{MACHINE_OP_FCVT, {X(XMM0, 32), X(XMM1)}, 0, ""}, "F2 0F 5A C1", "cvtsd2ss xmm0, xmm1"},
  };
  std::string stream;
  for (const row& r : rows) {
    std::string bytes = encode_one(r.c);
    EXPECT_EQ(bytes, r.bytes) << r.text;
    // Two digits and a space make three characters a byte, so "49 83 C4 05" (11 characters) is
    // read at 0, 3, 6 and 9. The last byte has no space after it, which the loop bound allows for.
    for (u64 i = 0; i < bytes.size(); i += 3) stream += "0x" + bytes.substr(i, 2) + " ";
    // One row a line keeps the bytes of different instructions apart in the disassembler's input.
    stream += "\n";
  }
  // The skip comes after the loop above, so its failures are still recorded when the tool is
  // absent.
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  // The text goes in on standard input, and output variant 1 selects Intel syntax, the form used
  // in the table.
  auto r = test::run_command({"llvm-mc", "--disassemble", "-triple=x86_64-pc-windows-msvc", "-output-asm-variant=1"},
                             stream);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  std::vector<std::string> texts;
  while (std::getline(in, line)) {
    if (line.find(".text") != std::string::npos || line.empty()) continue;
    std::string t = line.substr(line.find_first_not_of(" \t"));
    // The disassembler separates the mnemonic from its operands with a tab, while the table uses a
    // space.
    for (char& ch : t)
      if (ch == '\t') ch = ' ';
    texts.push_back(t);
  }
  // Lines are matched with rows by position, so an instruction that decodes as two, or not at all,
  // must stop the test here.
  ASSERT_EQ(texts.size(), std::size(rows)) << r.out;
  for (u64 i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], rows[i].text);
}

TEST(Emitter, SymbolReferencesBecomeFixupsOnTheLastField) {
  struct row {
    encoding_case c;
    // Offset of the four-byte displacement within the bytes of the case, counted from the first
    // instruction when there are several.
    u64 field;
  };
  // The offsets are the bytes ahead of the field: one opcode byte for call and jmp, two for jcc
  // and the import call, and prefix, opcode and ModRM for the load. The conversion has 3 for xorps
  // and 5 of its own, which gives 8. The stack check has 9 + 7 + 3 + 2 = 21, which means the add
  // keeps a four-byte immediate even for a value as small as 8.
  const row rows[] = {
      {{MACHINE_OP_CALL, {Sym("target_fn")}, 0, ""}, 1},
      {{MACHINE_OP_CALL, {Sym("__imp_target_fn")}, MACHINE_CALL_IMPORT, ""}, 2},
      {{MACHINE_OP_LOAD, {R(R9), Sym("target_fn")}, 0, ""}, 3},
      {{MACHINE_OP_FCVT, {X(XMM0), Sym("target_fn")}, 0, ""}, 8},  // after xorps xmm0, xmm0
      {{MACHINE_OP_JMP, {Sym("target_fn")}, 0, ""}, 1},
      {{MACHINE_OP_JCC, {Sym("target_fn")}, X64_CC_NE, ""}, 2},
      {{MACHINE_OP_STACK_CHECK, {I(8), Sym("target_fn")}, 0, ""}, 21},  // after mov, add and cmp
  };
  for (const row& r : rows) {
    std::vector<emitter_fixup> fixups;
    std::string bytes = encode_one(r.c, nullptr, &fixups);
    // Fatal, since the checks below read the first fixup.
    ASSERT_EQ(fixups.size(), 1u);
    EXPECT_EQ(fixups[0].kind, EMITTER_FIXUP_REL32);
    EXPECT_EQ(fixups[0].offset, r.field);
    // A REL32 displacement counts from the end of its field. While the field is also the end of
    // the instruction, the processor counts from the same place and no correction is needed.
    EXPECT_EQ(fixups[0].addend, 0);
    // The symbol is the last operand in these rows. Lengths are compared because encode_one has
    // cleared the name pointers.
    EXPECT_EQ(fixups[0].symbol.length, r.c.ops[r.c.ops.size() - 1].name.length);
    // Recovers the byte count from the text: `call` is 5 bytes, so 14 characters, and 14 / 3 + 1 =
    // 5, which equals 1 + 4.
    EXPECT_EQ(r.field + 4, bytes.size() / 3 + 1) << bytes;  // the field ends the instruction
  }
}

TEST(Emitter, LabelsAcrossBlocksAndFunctions) {
  module_fixture m;
  comp_status s;
  x64_emitter e;
  ASSERT_EQ(x64_emitter_init(&s, &e, nullptr).code, 0u);

  // first: a call (fixup) and a return, so the second function starts at 6.
  machine_function* first = m.function("first");
  machine_block* fb = block(first, "entry");
  emit(fb, MACHINE_OP_CALL, {Sym("callee")});
  emit(fb, MACHINE_OP_RET, {});
  ASSERT_EQ(x64_emitter_emit_function(&s, &e, first).code, 0u);
  // Fatal because the offsets expected below all build on it: five bytes of call and one of ret.
  ASSERT_EQ(e.code.size, 6u);

  // second:  entry: jne next        (2 bytes, displacement 0)
  //          next:  jmp next        (displacement -2)
  //          back:  je entry; call helper
  machine_function* second = m.function("second");
  // The blocks are created before any jump is added, and they are laid out in this order. The
  // jumps find them by name when the function is emitted.
  machine_block* entry = block(second, "entry");
  machine_block* next = block(second, "next");
  machine_block* back = block(second, "back");
  emit(entry, MACHINE_OP_JCC, {L("next")}, X64_CC_NE);
  emit(next, MACHINE_OP_JMP, {L("next")});
  emit(back, MACHINE_OP_JCC, {L("entry")}, X64_CC_E);
  emit(back, MACHINE_OP_CALL, {Sym("helper")});
  ASSERT_EQ(x64_emitter_emit_function(&s, &e, second).code, 0u) << s.message.data;
  // The je starts 4 bytes into the function and ends at 6, so going back to the start takes -6,
  // which is FA. The call keeps a zero field because its target is a symbol left to a fixup.
  EXPECT_EQ(hex(e.code.data + 6, e.code.size - 6), "75 00 EB FE 74 FA E8 00 00 00 00");
  ASSERT_EQ(e.fixups.count, 2u);
  EXPECT_EQ(vector_get<emitter_fixup>(&e.fixups, 0)->offset, 1u);
  // Fixup offsets count from the start of the whole code buffer, not of the function: 6 bytes of
  // the first function, then 6 of jumps and 1 of the call's opcode.
  EXPECT_EQ(vector_get<emitter_fixup>(&e.fixups, 1)->offset, 6u + 7u);
  EXPECT_TRUE(sv_equal(vector_get<emitter_fixup>(&e.fixups, 1)->symbol, sv("helper")));
  EXPECT_EQ(x64_emitter_finalize_section(&s, &e).code, 0u);
  // A null emitter is reported as status 2, unlike status 9 for code that cannot be encoded.
  EXPECT_EQ(x64_emitter_finalize_section(&s, nullptr).code, 2u);
  x64_emitter_dispose(&e);
  // Disposing a second time checks that the first call leaves the emitter in a state that dispose
  // accepts.
  x64_emitter_dispose(&e);
}

// A jump in a function laid out by hand: its block, the block it goes to,
// its condition (0: jmp), and the form it must take (0: any).
struct jump_case {
  const char* from;
  const char* to;
  u32 cond;
  u32 size;
};

// Emits the blocks in order, each opening with `mov eax, 1000 + its
// position` so that llvm-objdump shows where it starts, then `fill` nops,
// then its jump if it has one; the last block returns. Returns the code
// read back by llvm-objdump from an object holding it, one instruction a
// line: offset, size, mnemonic and operands; and each block's offset.
struct read_back_instruction {
  // The size is worked out from where the next instruction starts, so it stays 0 for the last one.
  // The final ret stands there, and the jumps before it get their size.
  u64 offset, size;
  std::string mnemonic, operand;
};

// Returns nothing because the fatal assertions inside need a void function, so the results come
// back through pointers. Both containers should be empty on entry: sizes are filled in by looking
// back at the last element of the code list.
void emit_and_read_back(bool align_loops, u64 lead, const std::vector<std::pair<const char*, u32>>& blocks,
                        const std::vector<jump_case>& jumps, std::vector<read_back_instruction>* code,
                        std::map<std::string, u64>* starts) {
  module_fixture m;
  comp_status s;
  x64_emitter e;
  ASSERT_OK(x64_emitter_init(&s, &e, nullptr));
  // A function of `lead` bytes first, so that the next starts off the alignment.
  machine_function* first = m.function("lead");
  machine_block* fb = block(first, "lead_entry");
  for (u64 i = 0; i < lead; ++i) emit(fb, MACHINE_OP_NOP, {});
  ASSERT_OK(x64_emitter_emit_function(&s, &e, first));
  // Offsets are measured in the whole buffer, so this marks where the function under test begins.
  // Nothing before it is passed on to the caller.
  const u64 start = e.code.size;
  machine_function* f = m.function("f");
  if (align_loops) f->flags |= MACHINE_FUNCTION_ALIGN_LOOPS;
  for (u64 b = 0; b < blocks.size(); ++b) {
    machine_block* mb = block(f, blocks[b].first);
    // This mov takes five bytes whatever the number is, and the distances in the tests below count
    // it as 5 at the head of each block. The added 1000 lets the block's position be recovered
    // from the operand.
    emit(mb, MACHINE_OP_MOV, {R(RAX), I(static_cast<i64>(1000 + b))});
    for (u32 k = 0; k < blocks[b].second; ++k) emit(mb, MACHINE_OP_NOP, {});
    for (const jump_case& j : jumps)
      if (std::string(j.from) == blocks[b].first)
        emit(mb, j.cond ? MACHINE_OP_JCC : MACHINE_OP_JMP, {L(j.to)}, j.cond);
    // Gives the last block an end, and gives a jump just before it a following instruction from
    // which its size can be taken.
    if (b + 1 == blocks.size()) emit(mb, MACHINE_OP_RET, {});
  }
  ASSERT_OK(x64_emitter_emit_function(&s, &e, f)) << s.message.data;
  coff_object obj;
  ASSERT_OK(coff_object_init(&s, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_section* text = coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  // The section receives the bytes before the emitter is disposed. The object needs no
  // relocations, since the jumps here go to labels inside the function.
  ASSERT_OK(byte_buffer_append(&s, &text->data, e.code.data, e.code.size));
  x64_emitter_dispose(&e);
  std::string dir = test::scratch_dir();
  std::string path = dir + "/jumps.obj";
  string_view p = sv(path.c_str());
  ASSERT_EQ(coff_writer_write_object(&s, nullptr, &obj, &p).code, 0u);
  coff_object_dispose(&obj);
  // Leaving the raw bytes out makes each instruction line read as an offset, a colon, the mnemonic
  // and its operands, which the scan below expects.
  auto r = test::run_command({"llvm-objdump", "-d", "--no-show-raw-insn", "--x86-asm-syntax=intel", path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long at = 0;
    char mnemonic[32] = {0}, operand[64] = {0};
    // A count below 2 drops headings and label lines. An instruction with no operands, such as nop
    // or ret, still gives 2. The operand stops at '<', so the symbol note after a jump's target
    // address is left out, and the space before it is trimmed next.
    if (std::sscanf(line.c_str(), " %llx: %31s %63[^<\n]", &at, mnemonic, operand) < 2) continue;
    std::string op = operand;
    while (!op.empty() && op.back() == ' ') op.pop_back();
    if (at < start) continue;
    if (!code->empty()) code->back().size = at - code->back().offset;
    code->push_back({at, 0, mnemonic, op});
  }
  for (const read_back_instruction& i : *code)
    if (i.mnemonic == "mov" && i.operand.rfind("eax, ", 0) == 0) {
      // Skips the five characters of "eax, ", so operand 1002 names block 2. A number below 1000
      // would wrap to a huge unsigned value, which the bound on the next line rejects.
      u64 b = std::stoull(i.operand.substr(5)) - 1000;
      if (b < blocks.size()) (*starts)[blocks[b].first] = i.offset;
    }
}

// Checks that each jump of `jumps` lands on the block it names, in the form
// it must take.
void expect_jumps_land(const std::vector<read_back_instruction>& code, const std::map<std::string, u64>& starts,
                       const std::vector<jump_case>& jumps) {
  // Walks the code and the expected jumps in step: the k-th jump found is compared with the k-th
  // row. The rows must therefore stand in the order in which the blocks are laid out.
  u64 next = 0;
  for (const read_back_instruction& i : code) {
    if (i.mnemonic[0] != 'j') continue;
    ASSERT_LT(next, jumps.size()) << "more jumps than emitted";
    const jump_case& j = jumps[next++];
    // The disassembler prints a jump's absolute target in hex, so it compares directly with the
    // recorded start of the block, and no displacement has to be decoded.
    EXPECT_EQ(std::stoull(i.operand, nullptr, 16), starts.at(j.to)) << j.from << " -> " << j.to;
    if (j.size) {
      EXPECT_EQ(i.size, j.size) << j.from << " -> " << j.to;
    }
  }
  // Catches the opposite case to the assertion above: fewer jumps in the code than rows.
  EXPECT_EQ(next, jumps.size());
}

// A jump takes two bytes when its displacement fits a signed byte (forward
// to 127, back to -128, counted from the end of the short form) and its
// rel32 form past that. A jump that reaches only once another one is short
// is short too, since every jump starts short and only those that do not
// reach grow.
TEST(Emitter, JumpsTakeTheirTwoByteFormWhereTheyReach) {
  if (test::find_tool("llvm-objdump").empty()) GTEST_SKIP() << "llvm-objdump missing";
  // The filler blocks set the distances. b is 5 + 122 = 127 bytes and can still be jumped over
  // with a signed byte; d is one byte longer and cannot. e and g differ by one nop in the same
  // way, for jumps that go backward.
  const std::vector<std::pair<const char*, u32>> blocks = {
      {"a", 0}, {"b", 122}, {"c", 0}, {"d", 123}, {"e", 121}, {"g", 122}, {"h", 0}, {"i", 0}, {"i2", 114}, {"k", 0}};
  const std::vector<jump_case> jumps = {
      {"a", "c", 0, 2},           // 5 + 122 ahead: 127
      {"c", "e", X64_CC_NE, 6},   // 5 + 123 ahead: 128
      {"e", "e", 0, 2},           // 5 + 121 + 2 back: -128
      {"g", "g", X64_CC_L, 6},    // 5 + 122 + 2 back: -129
      {"h", "k", 0, 2},           // 5 + 2 + 5 + 114 ahead: 130 with i's jne long, 126 with it short
      {"i", "i", X64_CC_NE, 2},
  };
  std::vector<read_back_instruction> code;
  std::map<std::string, u64> starts;
  emit_and_read_back(false, 0, blocks, jumps, &code, &starts);
  expect_jumps_land(code, starts, jumps);
}

// Shrinking jumps moves the code after them back; a loop header's padding
// then changes to keep it aligned (also where it had none before), and
// jumps across it still land. The function starts behind one of `lead`
// bytes, and its entry holds as many nops again, so that the headers fall
// on every offset before the jumps shrink.
TEST(Emitter, ShortJumpsKeepLoopHeadersAligned) {
  if (test::find_tool("llvm-objdump").empty()) GTEST_SKIP() << "llvm-objdump missing";
  for (u32 lead = 0; lead < MACHINE_LOOP_ALIGNMENT; ++lead) {
    const std::vector<std::pair<const char*, u32>> blocks = {
        {"entry", lead}, {"p", 3}, {"head", 7}, {"q", 1}, {"head2", 40}, {"x", 0}, {"far", 200}, {"end", 0}};
    // A size of 0 marks jumps whose form may change with the padding that a given lead produces.
    // The fixed ones do not depend on it: head jumps back over 5 + 7 + 2 = 14 bytes, and far goes
    // back over more than 205, past what a byte can hold.
    const std::vector<jump_case> jumps = {
        {"entry", "x", 0, 0},       {"p", "far", X64_CC_E, 0}, {"head", "head", X64_CC_NE, 2},
        {"q", "head", X64_CC_L, 0}, {"head2", "head2", 0, 2},  {"x", "head", X64_CC_E, 0},
        {"far", "p", 0, 5},
    };
    std::vector<read_back_instruction> code;
    std::map<std::string, u64> starts;
    emit_and_read_back(true, lead, blocks, jumps, &code, &starts);
    expect_jumps_land(code, starts, jumps);
    // The offsets count from the start of the section, so alignment holds for the code as it is
    // placed there, and not relative to a function that may begin at an odd offset.
    for (const char* header : {"head", "head2"}) EXPECT_EQ(starts.at(header) % MACHINE_LOOP_ALIGNMENT, 0u) << header;
  }
}

// A loop's first run of code (from its header through the blocks it falls
// into, up to a jump that leaves it) that would cross a 64-byte line from
// the line's last 16-byte place moves on to the next line; so a run of up
// to 32 bytes lies within one line wherever the code before it ends. A
// longer run is only aligned.
TEST(Emitter, ALoopsFirstRunStaysWithinOneLine) {
  if (test::find_tool("llvm-objdump").empty()) GTEST_SKIP() << "llvm-objdump missing";
  // These collect, over the whole sweep, the places within a line where the two longer loops end
  // up. A single layout cannot show that a loop was left where it was; seeing several places can.
  std::set<u64> mid_places, long_run_places;
  // The step of 3 shares no factor with the alignment, so over two lines' length the entry block
  // ends at every offset relative to an alignment step, with fewer runs than a step of 1.
  for (u32 lead = 0; lead < 2 * MACHINE_LOOP_LINE; lead += 3) {
    // head: 5 + 12 + 2 bytes, falling into tail: 5 + 1 + 2, which jumps
    // back; mid: 5 + 33 + 2; big: 5 + 70 + 2.
    const std::vector<std::pair<const char*, u32>> blocks = {{"entry", lead}, {"head", 12}, {"tail", 1},
                                                             {"after", 0},    {"mid", 33},  {"big", 70},
                                                             {"end", 0}};
    const std::vector<jump_case> jumps = {{"head", "after", X64_CC_E, 2},
                                          {"tail", "head", 0, 2},
                                          {"mid", "mid", X64_CC_NE, 2},
                                          {"big", "big", X64_CC_NE, 2}};
    std::vector<read_back_instruction> code;
    std::map<std::string, u64> starts;
    emit_and_read_back(true, 0, blocks, jumps, &code, &starts);
    expect_jumps_land(code, starts, jumps);
    const u64 head = starts.at("head"), run_end = starts.at("after");
    EXPECT_EQ(head % MACHINE_LOOP_ALIGNMENT, 0u) << lead;
    // 5 + 12 + 2 for head and 5 + 1 + 2 for tail make 27. The exact sum also shows that no padding
    // was put between the two blocks.
    EXPECT_EQ(run_end - head, 27u) << lead;
    // At places 0, 16 and 32 the 27 bytes end by 59 at the latest and fit. At 48 they would end at
    // 75, so the header has to move on to the next line.
    EXPECT_LE(head % MACHINE_LOOP_LINE + (run_end - head), MACHINE_LOOP_LINE) << "lead " << lead << " head " << head;
    // A 40-byte run halfway into a line stays there, across the next line.
    const u64 mid = starts.at("mid");
    EXPECT_EQ(mid % MACHINE_LOOP_ALIGNMENT, 0u) << lead;
    if (mid % MACHINE_LOOP_LINE != MACHINE_LOOP_LINE - MACHINE_LOOP_ALIGNMENT) mid_places.insert(mid % MACHINE_LOOP_LINE);
    EXPECT_EQ(starts.at("big") % MACHINE_LOOP_ALIGNMENT, 0u) << lead;
    long_run_places.insert(starts.at("big") % MACHINE_LOOP_LINE);
  }
  // From the middle of a line, reaching the next line would take 32 bytes of padding, two
  // alignment steps. Finding the 40-byte run there shows that the emitter does not spend that
  // much.
  EXPECT_TRUE(mid_places.count(MACHINE_LOOP_LINE / 2)) << "a run is moved on by more than one alignment step";
  // This run is 5 + 70 + 2 = 77 bytes and cannot fit in one line wherever it starts, so padding it
  // to a line's start would gain nothing.
  EXPECT_GT(long_run_places.size(), 1u) << "a run longer than a line is moved to a line's start";
}

// jtab with its index in any register: lea of the table, the entry
// sign-extended, the table address added, the jump; r10 and r11 trade roles
// when the index is in r11. The table goes to the table buffer under a local
// symbol the leas are fixed up against, shared by two jumps through it; each
// entry is a rel32 against the function holding the target's offset + 4k + 4
// in place, so that the linker writes target - table.
TEST(Emitter, TableJumpsMatchLlvmMcAndLayOutTheirTable) {
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  const u32 indexes[] = {RAX, RCX, RBX, RSI, R8, R10, R11, R12, R13, R15};
  std::vector<std::string> lines;
  for (u32 index : indexes) {
    // The table address is formed before the index is read. If it went to r11 while the index is
    // there, the index would be lost. An index in r10 needs no swap, because the load reads it
    // before writing the entry over it.
    bool in_r11 = index == R11;
    std::string base = in_r11 ? "r10" : "r11", target = in_r11 ? "r11" : "r10";
    // A displacement of 0 is written because the emitter leaves this field zero for the fixup to
    // fill.
    lines.push_back("lea " + base + ", [rip + 0]");
    lines.push_back("movsxd " + target + ", dword ptr [" + base + " + " + x64_register_name(index) + "*4]");
    lines.push_back("add " + target + ", " + base);
    lines.push_back("jmp " + target);
  }
  std::vector<std::string> expected = llvm_encodings(lines);
  ASSERT_EQ(expected.size(), lines.size());
  for (size_t i = 0; i < std::size(indexes); ++i) {
    function_fixture fx;
    comp_status s;
    // The first label appears twice, so two entries lead to the same block but hold different
    // numbers, as each depends on the entry's own position.
    const string_view labels[] = {sv("one"), sv("two"), sv("one")};
    u64 first = 0;
    ASSERT_EQ(machine_function_add_jump_table(&s, fx.f, labels, 3, &first).code, 0u);
    // Both jumps name the same first entry and the same count, which is what lets them share one
    // table.
    emit(fx.b, MACHINE_OP_JTAB, {R(indexes[i]), I(static_cast<i64>(first)), I(3)});
    emit(block(fx.f, "again"), MACHINE_OP_JTAB, {R(indexes[i]), I(static_cast<i64>(first)), I(3)});
    emit(block(fx.f, "one"), MACHINE_OP_RET, {});
    emit(block(fx.f, "two"), MACHINE_OP_RET, {});
    x64_emitter e;
    ASSERT_OK(x64_emitter_init(&s, &e, nullptr));
    ASSERT_EQ(x64_emitter_emit_function(&s, &e, fx.f).code, 0u) << s.message.data;
    std::string jump;
    // Each index register has four lines in the flat list, so its sequence begins at 4 * i.
    for (size_t k = 0; k < 4; ++k) jump += (k ? " " : "") + expected[4 * i + k];
    EXPECT_EQ(hex(e.code.data, e.code.size), jump + " " + jump + " C3 C3") << x64_register_name(indexes[i]);
    // 7 bytes for the lea, 4 for the load, 3 for the add and 3 for the jump. The second sequence
    // therefore starts at 17, and the two return blocks at 34 and 35.
    EXPECT_EQ(emitter_instruction_size(fx.f, instr_at(fx.b, 0)), 17u);
    ASSERT_EQ(e.fixups.count, 2u);
    for (u64 k = 0; k < 2; ++k) {
      const emitter_fixup* lea = vector_get<emitter_fixup>(&e.fixups, k);
      // The lea's displacement follows three bytes of prefix, opcode and ModRM, which gives
      // offsets 3 and 20.
      EXPECT_EQ(lea->offset, 3 + 17 * k);
      EXPECT_TRUE(sv_equal(lea->symbol, sv(".jt.f.0")));
    }
    ASSERT_EQ(e.table_symbols.count, 1u);
    EXPECT_TRUE(sv_equal(vector_get<emitter_table_symbol>(&e.table_symbols, 0)->name, sv(".jt.f.0")));
    // one at 34, two at 35: 34 + 4, 35 + 8, 34 + 12.
    EXPECT_EQ(hex(e.tables.data, e.tables.size), "26 00 00 00 2B 00 00 00 2E 00 00 00");
    // The linker computes f + stored value - (entry address + 4). For the second entry that is f +
    // 43 - (table + 8), or f + 35 - table: the distance from the table to the block, which the add
    // in the jump sequence turns back into an address.
    ASSERT_EQ(e.table_fixups.count, 3u);
    for (u64 k = 0; k < 3; ++k) {
      const emitter_fixup* entry = vector_get<emitter_fixup>(&e.table_fixups, k);
      EXPECT_EQ(entry->offset, 4 * k);
      EXPECT_EQ(entry->kind, EMITTER_FIXUP_REL32);
      // The entries refer to the function's own symbol because a block has no symbol of its own.
      EXPECT_TRUE(sv_equal(entry->symbol, sv("f")));
    }
    x64_emitter_dispose(&e);
  }
}

// A table's address formed once (jtab_addr: lea dst, [rip + table]) and
// jumps that read it from that register: the entry goes to r10, to r11 when
// the index or the address is in r10, else over the index. The table is laid
// out once; only the lea refers to it.
TEST(Emitter, TableJumpsThroughAnAddressRegisterMatchLlvmMc) {
  if (test::find_tool("llvm-mc").empty()) GTEST_SKIP() << "llvm-mc missing";
  struct row {
    u32 index, base;
    const char* target;
  };
  // The rows cover both scratch registers in both roles. The address is still needed by the add
  // after the load and must survive it, while the index is not needed any more. So with the two in
  // r10 and r11 it is the index that gets overwritten.
  const row rows[] = {{RCX, RAX, "r10"}, {R13, R8, "r10"}, {R10, RDX, "r11"}, {RSI, R10, "r11"},
                      {R11, R10, "r11"}, {R10, R11, "r10"}, {R12, R13, "r10"}, {RBX, R9, "r10"}};
  for (const row& r : rows) {
    std::string base = x64_register_name(r.base);
    std::vector<std::string> expected = llvm_encodings({"lea " + base + ", [rip + 0]",
                                                        "movsxd " + std::string(r.target) + ", dword ptr [" + base +
                                                            " + " + x64_register_name(r.index) + "*4]",
                                                        "add " + std::string(r.target) + ", " + base,
                                                        "jmp " + std::string(r.target)});
    ASSERT_EQ(expected.size(), 4u);
    function_fixture fx;
    comp_status s;
    const string_view labels[] = {sv("one"), sv("two")};
    u64 first = 0;
    ASSERT_EQ(machine_function_add_jump_table(&s, fx.f, labels, 2, &first).code, 0u);
    emit(fx.b, MACHINE_OP_JTAB_ADDR, {R(r.base), I(static_cast<i64>(first)), I(2)});
    // The argument that elsewhere carries a condition code here names the register that holds the
    // table's address. Without it, as in the test before, the jump forms the address itself.
    emit(fx.b, MACHINE_OP_JTAB, {R(r.index), I(static_cast<i64>(first)), I(2)}, r.base);
    emit(block(fx.f, "one"), MACHINE_OP_RET, {});
    emit(block(fx.f, "two"), MACHINE_OP_RET, {});
    x64_emitter e;
    ASSERT_OK(x64_emitter_init(&s, &e, nullptr));
    ASSERT_EQ(x64_emitter_emit_function(&s, &e, fx.f).code, 0u) << s.message.data;
    EXPECT_EQ(hex(e.code.data, e.code.size),
              expected[0] + " " + expected[1] + " " + expected[2] + " " + expected[3] + " C3 C3")
        << x64_register_name(r.index) << " " << base;
    // The jump contributes no fixup, since it reads the address from the register and does not
    // mention the table's symbol.
    ASSERT_EQ(e.fixups.count, 1u);
    EXPECT_EQ(vector_get<emitter_fixup>(&e.fixups, 0)->offset, 3u);
    EXPECT_TRUE(sv_equal(vector_get<emitter_fixup>(&e.fixups, 0)->symbol, sv(".jt.f.0")));
    EXPECT_EQ(e.table_symbols.count, 1u);
    EXPECT_EQ(e.table_fixups.count, 2u);
    x64_emitter_dispose(&e);
  }
}

TEST(Emitter, RefusedFormsFailWithStatus9) {
  struct row {
    encoding_case c;
    const char* message;
  };
  // The messages tell the refusals apart. A wrong operand kind, a missing operand, an immediate
  // past 32 bits, an unknown slot or label and an unassigned virtual register have different
  // texts. An index of rsp or a scale of 3 has no encoding and is reported as a memory transfer.
  // In `test` an immediate that is too wide gets the general opcode message, not the one `add`
  // gives.
  const row rows[] = {
      {{MACHINE_OP_RESERVED, {}, 0, ""}, "unsupported x64 machine instruction"},
      {{MACHINE_OP_INVALID, {}, 0, ""}, "unsupported x64 machine instruction"},
      {{99, {}, 0, ""}, "unsupported x64 machine instruction"},
      {{MACHINE_OP_MOVQ, {R(RAX), R(RBX)}, 0, ""}, "unsupported x64 machine instruction"},
      {{MACHINE_OP_TEST, {R(RAX), I(1LL << 40)}, 0, ""}, "unsupported x64 opcode"},
      {{MACHINE_OP_FCVT, {X(XMM0), I(1)}, 0, ""}, "unsupported fcvt form"},
      {{MACHINE_OP_FCVT, {R(RAX)}, 0, ""}, "unsupported fcvt form"},
      {{MACHINE_OP_FCVT, {S(1), X(XMM0)}, 0, ""}, "unsupported fcvt form"},
      {{MACHINE_OP_SHL, {R(RAX), R(RDX)}, 0, ""}, "unsupported shift operand"},
      {{MACHINE_OP_STORE, {Sym("g"), I(1)}, 0, ""}, "unsupported memory transfer"},
      {{MACHINE_OP_STORE, {R(RAX), R(RBX)}, 0, ""}, "unsupported memory transfer"},
      {{MACHINE_OP_LOAD, {R(RAX)}, 0, ""}, "memory transfer requires two operands"},
      {{MACHINE_OP_MOV, {R(RAX)}, 0, ""}, "mov requires two operands"},
      {{MACHINE_OP_MOV, {X(XMM0), R(RAX)}, 0, ""}, "unsupported mov form"},
      {{MACHINE_OP_MOV, {S(1), I(1LL << 33)}, 0, ""}, "immediate does not fit a 32-bit field"},
      {{MACHINE_OP_ADD, {R(RAX), I(1LL << 40)}, 0, ""}, "immediate does not fit a 32-bit field"},
      {{MACHINE_OP_PUSH, {I(1)}, 0, ""}, "push requires register operand"},
      {{MACHINE_OP_POP, {X(XMM0)}, 0, ""}, "pop requires register operand"},
      {{MACHINE_OP_SETCC, {S(1)}, X64_CC_E, ""}, "setcc requires register destination"},
      {{MACHINE_OP_SETCC, {}, X64_CC_E, ""}, "setcc requires target"},
      {{MACHINE_OP_JMP, {}, 0, ""}, "jmp requires target"},
      {{MACHINE_OP_JCC, {}, 0, ""}, "jcc requires target"},
      {{MACHINE_OP_CALL, {}, 0, ""}, "call requires target"},
      {{MACHINE_OP_CALL, {I(5)}, 0, ""}, "unsupported branch target"},
      {{MACHINE_OP_JMP, {L("nowhere")}, 0, ""}, "unknown local label"},
      {{MACHINE_OP_IMUL, {S(1), R(RAX)}, 0, ""}, "unsupported imul form"},
      {{MACHINE_OP_DIV, {I(3)}, 0, ""}, "unsupported div/idiv operand"},
      {{MACHINE_OP_FMOV, {X(XMM0), R(RAX)}, 0, ""}, "unsupported sse form"},
      {{MACHINE_OP_FADD, {S(1), X(XMM0)}, 0, ""}, "unsupported sse form"},
      {{MACHINE_OP_FNEG, {X(XMM0)}, 0, ""}, "unsupported x64 opcode"},
      {{MACHINE_OP_FNEG, {R(RAX)}, 0, ""}, "fneg requires xmm operand"},
      {{MACHINE_OP_LOAD, {R(RAX), S(42)}, 0, ""}, "unknown stack slot"},
      {{MACHINE_OP_ADD, {V(3), I(1)}, 0, ""}, "virtual register reached the emitter"},
      {{MACHINE_OP_LOAD, {R(RAX), MV(3, 0)}, 0, ""}, "virtual register reached the emitter"},
      {{MACHINE_OP_LOAD, {R(RAX), machine_operand_with_index(M(RBX, 0), 3, 1, 4)}, 0, ""},
       "virtual register reached the emitter"},
      {{MACHINE_OP_LOAD, {R(RAX), MX(RBX, RSP, 4, 0, 64)}, 0, ""}, "unsupported memory transfer"},
      {{MACHINE_OP_LOAD, {R(RAX), MX(RBX, RCX, 3, 0, 64)}, 0, ""}, "unsupported memory transfer"},
      {{MACHINE_OP_ADD, {R(0), I(1)}, 0, ""}, "unsupported x64 machine instruction"},
  };
  for (const row& r : rows) {
    std::string error;
    // A form that was accepted would show its bytes here. Passing the error string also makes
    // encode_one check that the status is 9.
    EXPECT_EQ(encode_one(r.c, &error), "") << r.message;
    EXPECT_EQ(error, r.message);
  }
}

TEST(Emitter, FailureInMeasurementWritesNothing) {
  module_fixture m;
  machine_function* f = m.function("f");
  machine_block* b = block(f, "entry");
  // A valid instruction goes first, so that an emitter which wrote bytes as it went would leave
  // this nop in the buffer.
  emit(b, MACHINE_OP_NOP, {});
  emit(b, MACHINE_OP_RESERVED, {});
  comp_status s;
  x64_emitter e;
  ASSERT_OK(x64_emitter_init(&s, &e, nullptr));
  s = x64_emitter_emit_function(&s, &e, f);
  EXPECT_EQ(s.code, 9u);
  EXPECT_EQ(e.code.size, 0u);
  // The size query has no status to return, so 0 stands for an instruction that cannot be encoded.
  // A valid one has at least one byte.
  EXPECT_EQ(emitter_instruction_size(f, instr_at(b, 1)), 0u);
  EXPECT_EQ(emitter_instruction_size(f, instr_at(b, 0)), 1u);
  // Null arguments are refused with status 2, both for the function and, in the next check, for
  // the emitter.
  EXPECT_EQ(x64_emitter_emit_function(&s, &e, nullptr).code, 2u);
  EXPECT_EQ(x64_emitter_init(&s, nullptr, nullptr).code, 2u);
  x64_emitter_dispose(&e);
}

// A function that fails after some of it was encoded (a jump to a label no
// block has, found once the whole function is laid out) takes back its code
// and its fixups; the function emitted before it stays whole.
TEST(Emitter, FailureAfterEncodingTakesBackCodeAndFixups) {
  module_fixture m;
  machine_function* good = m.function("good");
  emit(block(good, "entry"), MACHINE_OP_CALL, {Sym("g")});
  // Appends to the entry block made on the line above, fetched again by its position.
  emit(machine_function_block(good, 0), MACHINE_OP_RET, {});
  machine_function* bad = m.function("bad");
  machine_block* b = block(bad, "entry");
  // This call comes before the failing jump, so the function has both code and a fixup to be
  // withdrawn when the jump is found to lead nowhere.
  emit(b, MACHINE_OP_CALL, {Sym("h")});
  emit(b, MACHINE_OP_JMP, {L("nowhere")});
  comp_status s;
  x64_emitter e;
  ASSERT_OK(x64_emitter_init(&s, &e, nullptr));
  ASSERT_TRUE(comp_status_is_ok(&(s = x64_emitter_emit_function(&s, &e, good))));
  // The state after the first function is what the buffer must return to: 6 bytes and one fixup.
  const u64 code = e.code.size, fixups = e.fixups.count;
  s = x64_emitter_emit_function(&s, &e, bad);
  EXPECT_EQ(s.code, 9u);
  EXPECT_TRUE(sv_equal(s.message, sv("unknown local label")));
  EXPECT_EQ(e.code.size, code);
  EXPECT_EQ(e.fixups.count, fixups);
  x64_emitter_dispose(&e);
}

// Narrow stores must not touch their neighbours, narrow loads extend by the
// requested signedness, and the whole thing runs: main computes 42 through
// byte, word and doubleword slots, a loop, a float conversion from memory
// and a call, and returns it as the exit code.
TEST(Emitter, ProgramRunsUnderWine) {
  if (test::find_tool("lld-link").empty() || test::wine_binary().empty()) GTEST_SKIP() << "lld-link or wine missing";
  module_fixture m;
  comp_status s;
  machine_function* helper = m.function("helper");
  machine_block* hb = block(helper, "helper_entry");
  // Under the Windows x64 convention the first argument comes in rcx and the result goes back in
  // rax, so this is a whole function body without a frame.
  emit(hb, MACHINE_OP_LEA, {R(RAX), M(RCX, 3)});  // rax = rcx + 3
  emit(hb, MACHINE_OP_RET, {});

  machine_function* f = m.function("main");
  u32 id;
  ASSERT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &id));  // slot 1 at rbp-8
  machine_function_find_stack_slot(f, id)->offset = -8;
  ASSERT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &id));  // slot 2 at rbp-16
  machine_function_find_stack_slot(f, id)->offset = -16;
  // The order matters: entry falls through into loop, and loop into done, with no jump between
  // them. The failure block stands last, behind a ret, and is reached by jumps alone.
  machine_block* entry = block(f, "entry");
  machine_block* loop = block(f, "loop");
  machine_block* done = block(f, "done");
  machine_block* bad = block(f, "bad");
  emit(entry, MACHINE_OP_PUSH, {R(RBP)});
  emit(entry, MACHINE_OP_MOV, {R(RBP), R(RSP)});
  // The 48 bytes cover both slots, which end 16 bytes below rbp, and leave rsp on a 16-byte
  // boundary after the return address and the saved rbp.
  emit(entry, MACHINE_OP_SUB, {R(RSP), I(48)});
  emit(entry, MACHINE_OP_STORE, {S(1), I(-1)});              // all eight bytes 0xFF
  emit(entry, MACHINE_OP_STORE, {SW(1, 8), I(0x80)});       // low byte only
  emit(entry, MACHINE_OP_LOAD, {R(RAX), S(1)});             // 0xFFFFFFFFFFFFFF80
  // Held in a register because two checks use it: the full slot read as 64 bits, and its low byte
  // read with sign extension. Both have to give -128.
  emit(entry, MACHINE_OP_MOV, {R(RCX), I(-128)});
  emit(entry, MACHINE_OP_CMP, {R(RAX), R(RCX)});
  emit(entry, MACHINE_OP_JCC, {L("bad")}, X64_CC_NE);
  emit(entry, MACHINE_OP_LOAD, {R(RAX), SW(1, 8)}, EMITTER_LOAD_SIGN_EXTEND);  // -128
  emit(entry, MACHINE_OP_CMP, {R(RAX), R(RCX)});
  emit(entry, MACHINE_OP_JCC, {L("bad")}, X64_CC_NE);
  emit(entry, MACHINE_OP_LOAD, {R(RAX), SW(1, 16)});         // zero-extended 0xFF80
  emit(entry, MACHINE_OP_CMP, {R(RAX), I(0xFF80)});
  emit(entry, MACHINE_OP_JCC, {L("bad")}, X64_CC_NE);
  emit(entry, MACHINE_OP_STORE, {SW(1, 32), I(7)});          // low dword 7, high dword stays 0xFFFFFFFF
  emit(entry, MACHINE_OP_LOAD, {R(RAX), SW(1, 32)});
  emit(entry, MACHINE_OP_CMP, {R(RAX), I(7)});
  emit(entry, MACHINE_OP_JCC, {L("bad")}, X64_CC_NE);
  // Slot 1 spans rbp-8 to rbp-1 and the low half comes first, so rbp-4 is its high half. It still
  // being -1 shows that the 32-bit store of 7 stopped after four bytes.
  emit(entry, MACHINE_OP_LOAD, {R(RAX), MW(RBP, -4, 32)}, EMITTER_LOAD_SIGN_EXTEND);  // high dword: -1
  emit(entry, MACHINE_OP_CMP, {R(RAX), I(-1)});
  emit(entry, MACHINE_OP_JCC, {L("bad")}, X64_CC_NE);
  // Loop: rbx counts 1..6 and slot 2 sums them (21).
  emit(entry, MACHINE_OP_PUSH, {R(RBX)});
  emit(entry, MACHINE_OP_MOV, {R(RBX), I(0)});
  emit(entry, MACHINE_OP_STORE, {S(2), I(0)});
  // Adding before the test makes rbx 1 in the first round. In the sixth round it is 6, the signed
  // less-than fails, and the sum 1 + 2 + 3 + 4 + 5 + 6 = 21 is left in the slot.
  emit(loop, MACHINE_OP_ADD, {R(RBX), I(1)});
  emit(loop, MACHINE_OP_LOAD, {R(RAX), S(2)});
  emit(loop, MACHINE_OP_ADD, {R(RAX), R(RBX)});
  emit(loop, MACHINE_OP_STORE, {S(2), R(RAX)});
  emit(loop, MACHINE_OP_CMP, {R(RBX), I(6)});
  emit(loop, MACHINE_OP_JCC, {L("loop")}, X64_CC_L);
  // 21 through a double from memory: cvtsi2sd, then *2 and back: 42.
  emit(done, MACHINE_OP_FCVT, {X(XMM0), S(2)});
  emit(done, MACHINE_OP_FADD, {X(XMM0), X(XMM0)});
  emit(done, MACHINE_OP_FCVT, {R(RCX), X(XMM0)});
  // 42 - 3 = 39 goes to the helper. The exit code is then right only if the call really reached it
  // and came back.
  emit(done, MACHINE_OP_SUB, {R(RCX), I(3)});
  // The convention wants 32 bytes of space for the callee and rsp on a 16-byte boundary at the
  // call. Saving rbx moved rsp off by 8, so 32 + 8 = 40 satisfies both.
  emit(done, MACHINE_OP_SUB, {R(RSP), I(40)});
  emit(done, MACHINE_OP_CALL, {Sym("helper")});  // adds 3 back
  emit(done, MACHINE_OP_ADD, {R(RSP), I(40)});
  emit(done, MACHINE_OP_POP, {R(RBX)});
  // The frame is undone through rbp after rbx has been popped, since restoring rsp first would
  // skip over the saved rbx.
  emit(done, MACHINE_OP_MOV, {R(RSP), R(RBP)});
  emit(done, MACHINE_OP_POP, {R(RBP)});
  emit(done, MACHINE_OP_RET, {});
  // A failed check ends with exit code 1, which the final comparison tells apart from 42.
  emit(bad, MACHINE_OP_MOV, {R(RAX), I(1)});
  emit(bad, MACHINE_OP_MOV, {R(RSP), R(RBP)});
  emit(bad, MACHINE_OP_POP, {R(RBP)});
  emit(bad, MACHINE_OP_RET, {});

  x64_emitter e;
  ASSERT_OK(x64_emitter_init(&s, &e, nullptr));
  ASSERT_EQ(x64_emitter_emit_function(&s, &e, helper).code, 0u);
  // The second function starts where the first one ends, and this offset becomes the value of its
  // symbol.
  u64 main_offset = e.code.size;
  ASSERT_EQ(x64_emitter_emit_function(&s, &e, f).code, 0u) << s.message.data;

  coff_object obj;
  ASSERT_OK(coff_object_init(&s, &obj, nullptr, COFF_MACHINE_AMD64));
  coff_section* text = coff_object_add_section(&obj, ".text", COFF_SECTION_TEXT);
  ASSERT_OK(byte_buffer_append(&s, &text->data, e.code.data, e.code.size));
  // Zeroing the whole record also sets the symbol's value to 0, which is right for the helper
  // because it was emitted first.
  coff_symbol sym{};
  std::memcpy(sym.short_name, "helper", 6);
  // Section numbers in COFF symbols count from 1, while the call that adds a relocation below
  // takes the section's index from 0. Both mean the .text section.
  sym.section_number = 1;
  sym.type = COFF_SYM_TYPE_FUNCTION;
  sym.storage_class = COFF_SYM_CLASS_EXTERNAL;
  i32 helper_index = coff_object_add_symbol(&obj, &sym);
  // The record is used again for the second symbol. Without clearing, the shorter name would keep
  // the tail of the old one and read "mainer".
  std::memset(sym.short_name, 0, 8);
  std::memcpy(sym.short_name, "main", 4);
  sym.value = static_cast<u32>(main_offset);
  coff_object_add_symbol(&obj, &sym);
  for (u64 i = 0; i < e.fixups.count; ++i) {
    const emitter_fixup* fx = vector_get<emitter_fixup>(&e.fixups, i);
    ASSERT_TRUE(sv_equal(fx->symbol, sv("helper")));
    // The fixup maps directly onto a REL32 relocation: same offset, same counting from the end of
    // the field. The relocation has no place for an addend, so the zero left in the code stands
    // for it.
    coff_relocation r{static_cast<u32>(fx->offset), static_cast<u32>(helper_index), COFF_REL_AMD64_REL32};
    ASSERT_OK(coff_object_add_relocation(&s, &obj, 0, &r));
  }
  // Disposed after the loop, because the fixups' symbol names are compared there.
  x64_emitter_dispose(&e);
  std::string dir = test::scratch_dir();
  std::string path = dir + "/emitted.obj";
  string_view p = sv(path.c_str());
  ASSERT_EQ(coff_writer_write_object(&s, nullptr, &obj, &p).code, 0u);
  coff_object_dispose(&obj);
  std::string exe = dir + "/emitted.exe";
  // Naming main as the entry point lets the program link with no C runtime, so what main returns
  // in eax ends up as the exit code.
  auto link = test::run_command({"lld-link", "/nologo", "/entry:main", "/subsystem:console", "/out:" + exe, path});
  ASSERT_EQ(link.exit_code, 0) << link.out << link.err;
  auto run = test::run_wine(exe);
  EXPECT_EQ(run.exit_code, 42) << run.err;
}

}  // namespace
}  // namespace korvex
