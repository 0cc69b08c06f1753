/*
 * Checks the text the x64 assembly printer writes and the machine functions the verifier accepts
 * or refuses. Each test builds its functions by hand from blocks and emitted instructions, with no
 * earlier compiler phase involved. The printer tests compare whole blocks, functions or files with
 * exact text, so one extra line or space fails them. The verifier tests walk tables of rows, build
 * a new module for each row and compare the status code and the full message; a row with a null
 * message must be accepted.
 */
#include <cstdio>
#include <string>

#include "codegen/x64/emitter.h"
#include "codegen/x64/machine_verify.h"
#include "codegen/x64/x64_asm.h"
#include "mir_test_util.h"
#include "test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

// A function "f" with one stack slot at rbp-16 and an unnamed first block.
struct one_slot_function {
  // The module comes first because members are initialised in order of declaration and the next
  // one is made from it.
  module_fixture m;
  machine_function* f = m.function("f");
  u32 slot = 0;
  machine_block* b = nullptr;
  one_slot_function() {
    comp_status s;
    EXPECT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &slot));
    // No frame layout runs here, so the offset is set by hand; it is what makes the slot print as
    // [rbp-16].
    machine_function_find_stack_slot(f, slot)->offset = -16;
    b = block(f, "");
  }
};

// Nineteen emits give twenty-three lines: the conversion from an integer adds one line and the
// stack check adds three. The output follows the order of the emits.
TEST(AsmPrinter, InstructionLines) {
  one_slot_function fx;
  machine_function* f = fx.f;
  machine_block* b = fx.b;
  u32 slot = fx.slot;
  emit(b, MACHINE_OP_ADD, {R(X64_REG_RAX), I(-1)});
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_RCX), S(slot)});
  emit(b, MACHINE_OP_JCC, {L("L1")}, X64_CC_L);
  emit(b, MACHINE_OP_SETCC, {R(X64_REG_RAX)}, X64_CC_E);
  emit(b, MACHINE_OP_FADD, {X(X64_REG_XMM0, 32), X(X64_REG_XMM1, 32)});
  // The four conversions share one opcode, and the operands' classes and widths pick the mnemonic.
  // From a general register to an xmm one, an xorps comes first, because cvtsi2sd leaves the upper
  // part of its destination as it was and would otherwise depend on the old value.
  emit(b, MACHINE_OP_FCVT, {X(X64_REG_XMM0), R(X64_REG_RAX)});
  emit(b, MACHINE_OP_FCVT, {R(X64_REG_RAX), X(X64_REG_XMM0, 32)});
  emit(b, MACHINE_OP_FCVT, {X(X64_REG_XMM0, 64), X(X64_REG_XMM0, 32)});
  emit(b, MACHINE_OP_FCVT, {R(X64_REG_RAX), machine_operand_make_reg(X64_REG_RCX, 32)});
  // A displacement of zero is left out, so this prints [rbx], while 8 in the next line prints
  // [rbx+8].
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RBX), M(X64_REG_RBX, 0)});
  emit(b, MACHINE_OP_MOV, {M(X64_REG_RBX, 8), V(7)});
  // The printer also takes what the verifier refuses: a virtual base prints as %v3, a slot the
  // function does not have prints by its number, and two memory operands are written as they
  // stand.
  emit(b, MACHINE_OP_MOV, {MV(3, -4), S(9)});
  emit(b, MACHINE_OP_STORE, {S(slot), I(0)});
  emit(b, MACHINE_OP_CQO, {});
  emit(b, MACHINE_OP_RESERVED, {R(X64_REG_RAX)});
  emit(b, MACHINE_OP_CALL, {Sym("puts")});
  emit(b, MACHINE_OP_FNEG, {X(X64_REG_XMM0)});
  // Expands to four instructions and overwrites r11. The jump is taken when rsp is below the
  // loaded value plus 70000, compared unsigned: with 1000000 loaded, rsp at 1069999 jumps and at
  // 1070000 goes on.
  emit(b, MACHINE_OP_STACK_CHECK, {I(70000), Sym("overflow")});
  emit(b, MACHINE_OP_RET, {});
  EXPECT_EQ(block_text(f, b),
            "    add rax, -1\n"
            "    mov rcx, [rbp-16]\n"
            "    jl L1\n"
            "    sete rax\n"
            "    addss xmm0, xmm1\n"
            "    xorps xmm0, xmm0\n"
            "    cvtsi2sd xmm0, rax\n"
            "    cvttss2si rax, xmm0\n"
            "    cvtss2sd xmm0, xmm0\n"
            "    cvtss2sd rax, rcx\n"
            "    mov rbx, [rbx]\n"
            "    mov [rbx+8], %v7\n"
            "    mov [%v3-4], [stackslot#9]\n"
            "    mov [rbp-16], 0\n"
            "    cqo\n"
            "    ??? rax\n"
            "    call puts\n"
            "    ??? xmm0\n"
            "    mov r11, gs:[0x1478]\n"
            "    add r11, 70000\n"
            "    cmp rsp, r11\n"
            "    jb overflow\n"
            "    ret\n");
}

// Loads and stores narrower than a quadword print as the emitter encodes
// them: the extension and the access size are named, registers by the
// width read or written.
TEST(AsmPrinter, NarrowTransfersNameTheirWidth) {
  // The width of the source operand sets the access size of a load, and that of the destination
  // operand sets the size of a store. The flag on the load chooses sign extension, and without it
  // a narrow load zero-extends.
  one_slot_function fx;
  machine_function* f = fx.f;
  machine_block* b = fx.b;
  u32 slot = fx.slot;
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_RAX), machine_operand_make_stack_slot(slot, 32)}, EMITTER_LOAD_SIGN_EXTEND);
  // Zero extension from 32 bits needs only a plain mov, since writing ecx clears the upper half of
  // rcx. The 16-bit load from r13 below needs movzx, because a 16-bit write would keep the upper
  // bits.
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_RCX), machine_operand_make_reg(X64_REG_RDX, 32)});
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_RDX), machine_operand_make_reg(X64_REG_RDX, 32)}, EMITTER_LOAD_SIGN_EXTEND);
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_R9), machine_operand_make_mem_indirect(X64_REG_RBX, 4, 8)},
       EMITTER_LOAD_SIGN_EXTEND);
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_R12), machine_operand_make_reg(X64_REG_R13, 16)});
  // A full-width transfer names no size, as the register already tells it.
  emit(b, MACHINE_OP_LOAD, {R(X64_REG_RSI), M(X64_REG_RBX, 8)});
  emit(b, MACHINE_OP_STORE, {machine_operand_make_mem_indirect(X64_REG_RBX, 8, 16), R(X64_REG_RSI)});
  // An immediate has no width of its own, so the size word is what tells a store of four bytes
  // from one of eight.
  emit(b, MACHINE_OP_STORE, {machine_operand_make_stack_slot(slot, 32), I(0)});
  emit(b, MACHINE_OP_STORE, {machine_operand_make_stack_slot(slot, 8), R(X64_REG_R10)});
  EXPECT_EQ(block_text(f, b),
            "    movsxd rax, dword [rbp-16]\n"
            "    mov ecx, edx\n"
            "    movsxd rdx, edx\n"
            "    movsx r9, byte [rbx+4]\n"
            "    movzx r12, r13w\n"
            "    mov rsi, [rbx+8]\n"
            "    mov word [rbx+8], si\n"
            "    mov dword [rbp-16], 0\n"
            "    mov byte [rbp-16], r10b\n");
}

// A table jump prints as the instructions the emitter writes, and its table
// follows the function in the read-only data section, once however many
// jumps share it.
TEST(AsmPrinter, TableJumpsAndTheirTable) {
  // Table entries are 32-bit distances from the table's own label, so the jump sign-extends the
  // entry and adds the base back. With the table at 0x1000 and the block at 0xff0, the entry is
  // -16 and the sum is 0xff0 again. The scale of 4 is the size of one dd entry.
  module_fixture m;
  machine_function* f = m.function("f");
  comp_status s;
  const string_view labels[] = {sv("one"), sv("two")};
  u64 first = 0;
  // The labels are given as names, before the blocks they refer to exist; those blocks are added
  // below.
  ASSERT_OK(machine_function_add_jump_table(&s, f, labels, 2, &first));
  emit(block(f, "entry"), MACHINE_OP_JTAB, {R(X64_REG_RCX), I(static_cast<i64>(first)), I(2)});
  // With the index in r11 the two scratch registers trade places. The base goes to r10, because a
  // lea into r11 would destroy the index before the load uses it.
  emit(block(f, "again"), MACHINE_OP_JTAB, {R(X64_REG_R11), I(static_cast<i64>(first)), I(2)});
  emit(block(f, "one"), MACHINE_OP_RET, {});
  emit(block(f, "two"), MACHINE_OP_RET, {});
  EXPECT_EQ(function_text(f),
            ".globl f\n"
            "f:\n"
            "entry:\n"
            "    lea r11, [rip+.jt.f.0]\n"
            "    movsxd r10, dword [r11+rcx*4]\n"
            "    add r10, r11\n"
            "    jmp r10\n"
            "again:\n"
            "    lea r10, [rip+.jt.f.0]\n"
            "    movsxd r11, dword [r10+r11*4]\n"
            "    add r11, r10\n"
            "    jmp r11\n"
            "one:\n"
            "    ret\n"
            "two:\n"
            "    ret\n"
            "section .rdata\n"
            ".jt.f.0:\n"
            "    dd one-.jt.f.0\n"
            "    dd two-.jt.f.0\n"
            "section .text\n"
            "\n");
}

// Covers the file form of the printer, from an empty module to paths that cannot be opened.
TEST(AsmPrinter, FunctionsAndModuleFile) {
  module_fixture m;
  std::string path = test::scratch_dir() + "/empty.asm";
  comp_status s;
  s = x64_asm_print_module(&s, sv(path.c_str()), &m.module);
  ASSERT_EQ(s.code, 0u);
  EXPECT_EQ(test::read_file(path), "section .text\n\n");

  machine_function* f = m.function("f");
  // An unnamed first block prints no label line. The unnamed second block still prints its colon,
  // so the expected text has a line with ":" alone.
  emit(block(f, ""), MACHINE_OP_NOP, {});
  machine_block* second = block(f, "");
  emit(second, MACHINE_OP_RET, {});
  machine_function* g = m.function("g");
  emit(block(g, "entry"), MACHINE_OP_RET, {I(0)});
  // The same path is written a second time, and the expected text has one section header, so the
  // printer replaces the file and does not append to it.
  ASSERT_OK(x64_asm_print_module(&s, sv(path.c_str()), &m.module));
  EXPECT_EQ(test::read_file(path),
            "section .text\n\n"
            ".globl f\nf:\n    nop\n:\n    ret\n\n"
            ".globl g\ng:\nentry:\n    ret 0\n\n");

  // Bad arguments, here an empty path and below a null stream, give code 2; a file that cannot be
  // opened gives code 4.
  EXPECT_EQ(x64_asm_print_module(&s, sv(""), &m.module).code, 2u);
  EXPECT_TRUE(sv_equal(s.message, sv("x64_asm_print_module: empty path")));
  s = x64_asm_print_module(&s, sv("/nonexistent-dir/x/y.asm"), &m.module);
  EXPECT_EQ(s.code, 4u);
  EXPECT_TRUE(sv_equal(s.message, sv("x64_asm_print_module: fopen failed")));
  EXPECT_EQ(x64_asm_print_module_to_fp(&s, nullptr, &m.module).code, 2u);
}

TEST(AsmPrinter, NamesAndMnemonics) {
  // The order is that of the x86 condition codes, in which each even code and the next odd one are
  // opposites: 12 is l and 13 is ge. The first value past the table, 16, must give "?".
  const char* conds[] = {"o", "no", "b", "ae", "e", "ne", "be", "a", "s", "ns", "p", "np", "l", "ge", "le", "g"};
  for (u32 c = 0; c < 16; ++c) EXPECT_STREQ(x64_condition_name(c), conds[c]);
  EXPECT_STREQ(x64_condition_name(16), "?");
  EXPECT_STREQ(x64_opcode_mnemonic(MACHINE_OP_STORE), "mov");
  EXPECT_STREQ(x64_opcode_mnemonic(MACHINE_OP_JCC), "???");
  EXPECT_STREQ(x64_opcode_mnemonic(MACHINE_OP_FMOV), "???");
  EXPECT_STREQ(x64_opcode_mnemonic(MACHINE_OP_MUL), "mul");
  EXPECT_STREQ(x64_opcode_mnemonic(MACHINE_OP_IMUL_WIDE), "imul");
  EXPECT_STREQ(x64_opcode_mnemonic(MACHINE_OP_COUNT), "???");
  char* text = nullptr;
  size_t size = 0;
  // The buffer and size of a memory stream are valid only after a flush or close, so the text is
  // read after fclose. The buffer then belongs to the caller, who frees it.
  FILE* out = open_memstream(&text, &size);
  x64_asm_print_rbp_disp(out, 0);
  x64_asm_print_rbp_disp(out, 24);
  x64_asm_print_rbp_disp(out, -8);
  std::fclose(out);
  EXPECT_EQ(std::string(text, size), "[rbp][rbp+24][rbp-8]");
  std::free(text);
}

// Each row is one malformed function body (or a valid one, message null).
TEST(MirVerifier, EveryMessage) {
  // The operand list does not own its elements. Their arrays live as long as the table, because
  // the rows are brace-initialised in place; a row copied to somewhere that outlives the table
  // would point at dead operands.
  struct row {
    const char* name;
    u32 opcode;
    std::initializer_list<machine_operand> ops;
    const char* message;
  };
  // Several rows sit just beside an accepted neighbour, which shows where a rule ends: a shift
  // count in rcx passes and one in rdx fails, and lea may take a slot as its source but not as its
  // destination.
  const row rows[] = {
      {"unknown 0", 0, {}, "MIR verifier: unknown opcode"},
      {"unknown past the last", MACHINE_OP_COUNT, {}, "MIR verifier: unknown opcode"},
      {"widening multiply", MACHINE_OP_MUL, {R(1), R(2)}, "MIR verifier: invalid operand count"},
      {"count", MACHINE_OP_ADD, {R(1)}, "MIR verifier: invalid operand count"},
      {"reserved any", MACHINE_OP_RESERVED, {R(1), R(2), R(3)}, nullptr},
      {"vreg", MACHINE_OP_MOV, {R(1), V(3)}, "MIR verifier: virtual register survived register allocation"},
      {"vreg base", MACHINE_OP_LOAD, {R(1), MV(3, 0)},
       "MIR verifier: memory operand still references virtual base register"},
      {"reg 33", MACHINE_OP_PUSH, {R(33)}, "MIR verifier: invalid physical register id"},
      {"reg 0", MACHINE_OP_PUSH, {R(0)}, "MIR verifier: invalid physical register id"},
      {"xmm15", MACHINE_OP_FADD, {X(X64_REG_XMM15), X(X64_REG_XMM8)}, nullptr},
      {"gpr named xmm", MACHINE_OP_FADD, {X(X64_REG_RAX), X(X64_REG_XMM8)},
       "MIR verifier: register class does not match register id"},
      {"xmm named gpr", MACHINE_OP_PUSH, {R(X64_REG_XMM6)}, "MIR verifier: register class does not match register id"},
      {"imm dst", MACHINE_OP_ADD, {I(1), R(1)}, "MIR verifier: immediate destination operand"},
      {"imm dst movq", MACHINE_OP_MOVQ, {I(1), X(17)}, "MIR verifier: immediate destination operand"},
      {"mem to mem", MACHINE_OP_MOV, {S(1), S(2)}, "MIR verifier: illegal memory-to-memory instruction"},
      {"mem to mem sym", MACHINE_OP_CMP, {Sym("g"), M(4, 0)}, "MIR verifier: illegal memory-to-memory instruction"},
      {"lea slot", MACHINE_OP_LEA, {R(1), S(1)}, nullptr},
      {"shift rcx", MACHINE_OP_SHL, {R(1), R(X64_REG_RCX)}, nullptr},
      {"shift rdx", MACHINE_OP_SHL, {R(1), R(X64_REG_RDX)}, "MIR verifier: shift count must be immediate or RCX/CL"},
      {"push imm", MACHINE_OP_PUSH, {I(1)}, "MIR verifier: push/pop requires register operand"},
      {"pop slot", MACHINE_OP_POP, {S(1)}, "MIR verifier: push/pop requires register operand"},
      {"lea to slot", MACHINE_OP_LEA, {S(1), Sym("g")}, "MIR verifier: lea destination must be a register"},
  };
  for (const row& r : rows) {
    module_fixture m;
    machine_function* f = m.function("f");
    machine_block* b = block(f, "");
    // These three moves write the registers that the valid rows read, so such a row is not refused
    // for reading a register before any write. A new valid row that reads another register may
    // need its own move here.
    emit(b, MACHINE_OP_MOV, {R(1), I(0)});
    emit(b, MACHINE_OP_FMOV, {X(X64_REG_XMM8), X(X64_REG_XMM0)});
    emit(b, MACHINE_OP_FMOV, {X(X64_REG_XMM15), X(X64_REG_XMM0)});
    emit(b, r.opcode, r.ops);
    emit(b, MACHINE_OP_RET, {});
    comp_status s;
    s = machine_verify_module(&s, &m.module);
    if (!r.message) {
      EXPECT_EQ(s.code, 0u) << r.name;
      continue;
    }
    EXPECT_EQ(s.code, 8u) << r.name;
    EXPECT_EQ(std::string(s.message.data, s.message.length), r.message) << r.name;
  }
  comp_status s;
  // A null module or function is an argument error with code 2, but a null instruction is reported
  // as a verifier failure, with code 8 and a message.
  EXPECT_EQ(machine_verify_module(&s, nullptr).code, 2u);
  EXPECT_EQ(machine_verify_function(&s, nullptr).code, 2u);
  EXPECT_EQ(machine_verify_instruction_operands(&s, nullptr).code, 8u);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "MIR verifier: null instruction");
  // A null block pointer in the function's list.
  module_fixture m;
  machine_function* f = m.function("f");
  machine_block* none = nullptr;
  // The vector's elements are block pointers, so the address of the null pointer is passed, not
  // the null itself.
  ASSERT_OK(vector_push(&s, &f->blocks, &none));
  s = machine_verify_function(&s, f);
  EXPECT_EQ(std::string(s.message.data, s.message.length), "MIR verifier: null basic block");
  // Empties the list before the fixture is destroyed, so that no later walk over the blocks meets
  // the null entry.
  f->blocks.count = 0;
}

// A register read before any path from the entry writes it holds whatever
// the caller left there. Each row is a function of blocks "entry", "a",
// "b" (entry branches to b or falls into a, a falls into b), given as the
// instructions of each block; the message names the register read.
TEST(MirVerifier, RegisterReadBeforeAnyWrite) {
  using ops = std::initializer_list<machine_operand>;
  // The last field goes to emit as the condition. It holds a condition code for jumps and
  // conditional moves, or MACHINE_COND_FRAME for the saves and restores of the frame, and stays 0
  // elsewhere.
  struct instruction {
    u32 opcode;
    ops operands;
    u32 cond = 0;
  };
  using list = std::initializer_list<instruction>;
  struct row {
    const char* name;
    list entry, a, b;
    const char* message;  // null: the function is sound
  };
  // The rows copy these two instructions, but a copied initializer list still points at the
  // original operands, so both must be declared before the table and outlive it.
  const instruction branch{MACHINE_OP_JCC, {L("b")}, X64_CC_E};
  // Compares two argument registers, which count as written on entry, so the compare itself is
  // never the read that a message names.
  const instruction compare{MACHINE_OP_CMP, {R(X64_REG_RCX), R(X64_REG_RDX)}};
  // A read is refused only when no path writes the register first: in "written on one path" the
  // branch skips the write to rbx, and the row is still sound. For opposite moves, take rcx 5 and
  // rdx 3: the first move writes rdi and the last does not. With rcx 3 and rdx 5 the last one
  // writes it, so rdi is set either way. A second compare between the moves breaks this, since the
  // two conditions then test different flags.
  const row rows[] = {
      {"callee-saved read in a body", {{MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RBX)}}}, {}, {},
       "MIR verifier: rbx is read in f block 'entry' before any path from the entry writes it"},
      {"stepped start from an unset register",
       {{MACHINE_OP_MOV, {R(X64_REG_R8), R(X64_REG_RBX)}}, {MACHINE_OP_SHL, {R(X64_REG_R8), I(3)}}}, {}, {},
       "MIR verifier: rbx is read in f block 'entry' before any path from the entry writes it"},
      {"memory base", {{MACHINE_OP_LOAD, {R(X64_REG_RAX), M(X64_REG_R12, 8)}}}, {}, {},
       "MIR verifier: r12 is read in f block 'entry' before any path from the entry writes it"},
      {"division's rax", {{MACHINE_OP_XOR, {R(X64_REG_RDX), R(X64_REG_RDX)}}}, {}, {{MACHINE_OP_DIV, {R(X64_REG_R8)}}},
       "MIR verifier: rax is read in f block 'b' before any path from the entry writes it"},
      {"float register", {}, {}, {{MACHINE_OP_FADD, {X(X64_REG_XMM0), X(X64_REG_XMM7)}}},
       "MIR verifier: xmm7 is read in f block 'b' before any path from the entry writes it"},
      {"written after the read", {}, {{MACHINE_OP_ADD, {R(X64_REG_RSI), I(1)}}, {MACHINE_OP_MOV, {R(X64_REG_RSI), I(0)}}},
       {}, "MIR verifier: rsi is read in f block 'a' before any path from the entry writes it"},
      {"a scratch register a call does not set", {{MACHINE_OP_CALL, {Sym("g")}}}, {},
       {{MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RDI)}}},
       "MIR verifier: rdi is read in f block 'b' before any path from the entry writes it"},
      // A conditional move keeps its destination where its condition fails:
      // alone, or where nothing overwrites the kept value under the opposite
      // condition before it is read, it reads that register.
      {"a conditional move alone", {compare, {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RCX)}, X64_CC_G}}, {}, {},
       "MIR verifier: rax is read in f block 'entry' before any path from the entry writes it"},
      {"the same condition twice",
       {compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RCX)}, X64_CC_G},
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RDX)}, X64_CC_G}},
       {}, {}, "MIR verifier: rax is read in f block 'entry' before any path from the entry writes it"},
      {"the kept value read under the opposite condition",
       {compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RCX)}, X64_CC_G},
        {MACHINE_OP_CMOV, {R(X64_REG_R8), R(X64_REG_RAX)}, X64_CC_LE},
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RDX)}, X64_CC_LE}},
       {}, {}, "MIR verifier: rax is read in f block 'entry' before any path from the entry writes it"},
      {"the flags set again between",
       {compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RCX)}, X64_CC_G},
        compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RDX)}, X64_CC_LE}},
       {}, {}, "MIR verifier: rax is read in f block 'entry' before any path from the entry writes it"},
      {"a move from its own destination",
       {compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), M(X64_REG_RAX, 8)}, X64_CC_G},
        {MACHINE_OP_CMOV, {R(X64_REG_RAX), R(X64_REG_RDX)}, X64_CC_LE}},
       {}, {}, "MIR verifier: rax is read in f block 'entry' before any path from the entry writes it"},
      // Sound: arguments, rsp and rbp; a write on one path in; a call's
      // results and clobbers; zeroing idioms; the prolog's saves; the
      // destination of a three-operand imul.
      {"arguments", {{MACHINE_OP_ADD, {R(X64_REG_RCX), R(X64_REG_R9)}}, {MACHINE_OP_LOAD, {R(X64_REG_RAX), M(X64_REG_RBP, 16)}}},
       {}, {{MACHINE_OP_FADD, {X(X64_REG_XMM3), X(X64_REG_XMM0)}}}, nullptr},
      {"written on one path", {{MACHINE_OP_CMP, {R(X64_REG_RCX), I(0)}}, branch}, {{MACHINE_OP_MOV, {R(X64_REG_RBX), I(1)}}},
       {{MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RBX)}}}, nullptr},
      {"call result", {{MACHINE_OP_CALL, {Sym("g")}}}, {}, {{MACHINE_OP_ADD, {R(X64_REG_RAX), R(X64_REG_R11)}}}, nullptr},
      {"zeroing", {{MACHINE_OP_XOR, {R(X64_REG_RBX), R(X64_REG_RBX)}}, {MACHINE_OP_SUB, {R(X64_REG_RSI), R(X64_REG_RSI)}}},
       {}, {{MACHINE_OP_ADD, {R(X64_REG_RBX), R(X64_REG_RSI)}}}, nullptr},
      {"prolog saves",
       {{MACHINE_OP_PUSH, {R(X64_REG_RBX)}, MACHINE_COND_FRAME},
        {MACHINE_OP_FMOV, {M(X64_REG_RBP, -32), X(X64_REG_XMM6)}, MACHINE_COND_FRAME}},
       {}, {{MACHINE_OP_POP, {R(X64_REG_RBX)}, MACHINE_COND_FRAME}}, nullptr},
      {"three-operand imul", {{MACHINE_OP_IMUL, {R(X64_REG_RBX), R(X64_REG_RCX), I(100)}}}, {},
       {{MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RBX)}}}, nullptr},
      // Opposite conditional moves into one register write it whichever way
      // the condition goes, as the conditional moves made of an if-else's
      // copies do (-O2 made `cmovg rdi, rsi; cmovg rcx, r9; cmovg r8, rbx;
      // cmovle rdi, r9` of an if-else setting three values).
      {"opposite conditional moves",
       {compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RDI), R(X64_REG_RCX)}, X64_CC_G},
        {MACHINE_OP_CMOV, {R(X64_REG_R8), R(X64_REG_R9)}, X64_CC_G},
        {MACHINE_OP_CMOV, {R(X64_REG_R9), M(X64_REG_RDX, 8)}, X64_CC_G},
        {MACHINE_OP_CMOV, {R(X64_REG_RDI), R(X64_REG_R9)}, X64_CC_LE}},
       {}, {{MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RDI)}}}, nullptr},
      {"opposite conditional moves, the kept one first",
       {compare,
        {MACHINE_OP_CMOV, {R(X64_REG_RSI), R(X64_REG_RDX)}, X64_CC_LE},
        {MACHINE_OP_CMOV, {R(X64_REG_RSI), R(X64_REG_RCX)}, X64_CC_G}},
       {}, {{MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RSI)}}}, nullptr},
  };
  for (const row& r : rows) {
    module_fixture m;
    machine_function* f = m.function("f");
    // The array order is the fall-through order. The function name and these labels appear in the
    // expected messages, so renaming one means changing the rows too.
    const std::pair<const char*, list> blocks[] = {{"entry", r.entry}, {"a", r.a}, {"b", r.b}};
    for (const auto& [label, instructions] : blocks) {
      // The block is made even when its list is empty, so control can fall through it and the
      // label "b" exists for the branch.
      machine_block* b = block(f, label);
      for (const instruction& i : instructions) emit(b, i.opcode, i.operands, i.cond);
    }
    // Gives block "b" something to fall into and ends each function with a return, so the rows
    // need none.
    emit(block(f, "exit"), MACHINE_OP_RET, {});
    comp_status s;
    s = machine_verify_function(&s, f);
    if (!r.message) {
      // Prints the verifier's message as well, which names the register and block when a sound
      // function is refused.
      EXPECT_EQ(s.code, 0u) << r.name << ": " << std::string(s.message.data, s.message.length);
      continue;
    }
    EXPECT_EQ(s.code, 8u) << r.name;
    EXPECT_EQ(std::string(s.message.data, s.message.length), r.message) << r.name;
  }
}

}  // namespace
}  // namespace korvex
