/*
 * Tests the last phases of the x64 back end on machine code built by hand: unwind codes, peephole
 * rewrites, the scheduler's opcode predicates and whole compiles. Instructions go into a function
 * made by a module fixture, a phase runs on that function in place, and the outcome is read back
 * as unwind codes, a text listing or an interpreter result. Several tests interpret the same
 * function before and after the phase: the first run proves the input program, the second proves
 * the rewrite. The closing part does this with seeded random programs, small and large, sent
 * through the whole compile.
 */
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codegen/x64/emitter.h"
#include "codegen/x64/x64_backend.h"
#include "codegen/x64/x64_frame.h"
#include "codegen/x64/x64_peephole.h"
#include "codegen/x64/x64_regalloc.h"
#include "codegen/x64/x64_scheduler.h"
#include "codegen/x64/x64_unwind.h"
#include "mir_interpreter.h"
#include "mir_test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

// Builds the unwind data of one function and returns its codes by value. The scalar fields of info
// (version, prolog_size, frame_register) stay readable for the caller, but its codes vector is
// disposed here and must not be read afterwards. A fresh builder per call is what makes the
// expected function count exactly 1.
std::vector<unwind_code> codes_of(machine_function* f, unwind_info* info) {
  x64_unwind_builder builder;
  comp_status s;
  EXPECT_OK(x64_unwind_builder_init(&s, &builder, nullptr));
  s = x64_unwind_build_function(&s, &builder, f, info);
  EXPECT_EQ(s.code, 0u);
  EXPECT_EQ(builder.functions.count, 1u);
  x64_unwind_builder_dispose(&builder);
  std::vector<unwind_code> codes;
  for (u64 i = 0; i < info->codes.count; ++i) codes.push_back(*vector_get<unwind_code>(&info->codes, i));
  // The codes were copied into the returned vector just above, so disposing comes last; swapping
  // the two steps would read freed storage.
  vector_dispose(&info->codes);
  return codes;
}

// Every phase after selection, as a compile runs them, then verification.
comp_status compile_selected(machine_function* f) {
  // The status is returned instead of being checked here, so that a caller can stop its own test
  // and print the message. The function is rewritten in place: interpreting f after this call runs
  // the allocated code, no longer the virtual registers.
  x64_backend_options options;
  options.verify = 1;
  x64_backend backend;
  comp_status s;
  EXPECT_OK(x64_backend_init(&s, &backend, nullptr, nullptr, &options));
  s = x64_backend_compile_selected(&s, &backend, f);
  x64_backend_dispose(&backend);
  return s;
}

// Compares field by field and prints the index of a mismatch. The size check has to be the fatal
// kind, because the loop indexes want by the length of got; it leaves just this helper, and the
// calling test goes on.
void expect_codes(const std::vector<unwind_code>& got, const std::vector<unwind_code>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (u64 i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code_offset, want[i].code_offset) << i;
    EXPECT_EQ(got[i].operation, want[i].operation) << i;
    EXPECT_EQ(got[i].info, want[i].info) << i;
  }
}

// Each code's offset is the end of its instruction, counted in bytes from the function's start:
// push rbp ends at 1, mov rbp, rsp (3 bytes) at 4, push rbx at 5, push r12 (2 bytes with its
// prefix) at 7 and the sub (7 bytes) at 14. The codes are listed from the last prolog instruction
// back to the first, the order in which an unwinder undoes them.
TEST(Unwind, PrologWithSavedRegistersAndAllocation) {
  module_fixture m;
  machine_function* f = m.function("f");
  machine_block* b = block(f, "");
  emit(b, MACHINE_OP_PUSH, {R(X64_REG_RBP)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RBP), R(X64_REG_RSP)});
  emit(b, MACHINE_OP_PUSH, {R(X64_REG_RBX)});
  emit(b, MACHINE_OP_PUSH, {R(X64_REG_R12)});
  // 40 bytes fit the small form, whose info is size / 8 - 1 = 4. The sub counts as 7 bytes even
  // for so small a constant, so its size is that of the form with a 32-bit immediate.
  emit(b, MACHINE_OP_SUB, {R(X64_REG_RSP), I(40)});
  // First instruction that belongs to the body: prolog_size stays 14, so the scan has to end
  // before it.
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), I(0)});
  emit(b, MACHINE_OP_RET, {});
  unwind_info info;
  auto codes = codes_of(f, &info);
  EXPECT_EQ(info.version, 1);
  EXPECT_EQ(info.prolog_size, 14);
  EXPECT_EQ(info.frame_register, 5);
  expect_codes(codes, {{14, UWOP_ALLOC_SMALL, 4},
                       {7, UWOP_PUSH_NONVOL, 12},
                       {5, UWOP_PUSH_NONVOL, 3},
                       {4, UWOP_SET_FPREG, 5},
                       {1, UWOP_PUSH_NONVOL, 5}});
}

// The small form holds size / 8 - 1 in four bits, so 128 gives 15 and is its last size. From 136
// the large form with info 0 puts size / 8 in one more slot: 136 / 8 = 17, and 32760 / 8 = 4095 =
// 0x0fff. From 32768 info is 1 and the unscaled size fills two slots, low half first. Those extra
// slots are raw data: the low byte shows up as code_offset and the high byte as operation, so
// 0x123458 reads 0x58, 0x34, then 0x12, 0.
TEST(Unwind, AllocationSizes) {
  struct row {
    i64 size;
    std::vector<unwind_code> codes;
  } rows[] = {
      {24, {{7, UWOP_ALLOC_SMALL, 2}}},
      {128, {{7, UWOP_ALLOC_SMALL, 15}}},
      {136, {{7, UWOP_ALLOC_LARGE, 0}, {17, 0, 0}}},
      {32760, {{7, UWOP_ALLOC_LARGE, 0}, {0xff, 0x0f, 0}}},
      {32768, {{7, UWOP_ALLOC_LARGE, 1}, {0x00, 0x80, 0}, {0, 0, 0}}},
      {0x123458, {{7, UWOP_ALLOC_LARGE, 1}, {0x58, 0x34, 0}, {0x12, 0, 0}}},
  };
  for (const row& r : rows) {
    module_fixture m;
    machine_function* f = m.function("f");
    machine_block* b = block(f, "");
    // The allocation is the whole prolog here, so its code sits at offset 7 for the smallest and
    // the largest size alike, and with no rbp set up the frame register stays 0.
    emit(b, MACHINE_OP_SUB, {R(X64_REG_RSP), I(r.size)});
    emit(b, MACHINE_OP_RET, {});
    unwind_info info;
    auto codes = codes_of(f, &info);
    EXPECT_EQ(info.prolog_size, 7);
    EXPECT_EQ(info.frame_register, 0);
    expect_codes(codes, r.codes);
  }
}

// Takes the prolog from the frame phase instead of writing it by hand, so it also checks that the
// unwind builder recognizes the instruction sequence that phase emits.
TEST(Unwind, FramesFromFrameLayout) {
  // No frame: no codes.
  {
    module_fixture m;
    machine_function* f = m.function("leaf");
    emit(block(f, ""), MACHINE_OP_RET, {});
    unwind_info info;
    EXPECT_TRUE(codes_of(f, &info).empty());
    EXPECT_EQ(info.prolog_size, 0);
  }
  // A large frame: the page probes are part of the prolog; each piece of
  // the allocation gets its code.
  {
    module_fixture m;
    machine_function* f = m.function("big");
    comp_status s;
    u32 id = 0;
    // 5000 bytes is more than one 4096-byte page, which makes the allocation come out as two
    // subtractions with a probe between them.
    ASSERT_OK(machine_function_add_stack_slot(&s, f, 5000, 8, 0, &id));
    machine_block* b = block(f, "");
    // Writing rdi is what puts a push of it into the prolog; the expected codes show it as
    // register 7 at offset 5.
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RDI), I(1)});
    emit(b, MACHINE_OP_RET, {});
    x64_frame frame;
    ASSERT_OK(x64_frame_init(&s, &frame, nullptr));
    // The order is fixed: the layout has to be computed before the prolog can be written from it,
    // and the prolog has to exist before the codes are built, or the function would look like the
    // leaf above and give none.
    ASSERT_OK(x64_frame_compute(&s, &frame, f));
    ASSERT_OK(x64_frame_lower_prolog_epilog(&s, &frame, f));
    x64_frame_dispose(&frame);
    unwind_info info;
    auto codes = codes_of(f, &info);
    // push rbp 1, mov 3, push rdi 1, sub 7, probe 8, sub 7 (5000 - 4096 = 904)
    EXPECT_EQ(info.prolog_size, 27);
    // Offsets run 1, 4, 5, 12, 20, 27. The probe ends at 20 and has no code of its own, since it
    // leaves rsp alone. The two allocations use the large form: 904 / 8 = 113 fits the low byte,
    // and 4096 / 8 = 512 = 0x200 splits into 0 and 2.
    expect_codes(codes, {{27, UWOP_ALLOC_LARGE, 0},
                         {113, 0, 0},
                         {12, UWOP_ALLOC_LARGE, 0},
                         {0, 2, 0},
                         {5, UWOP_PUSH_NONVOL, 7},
                         {4, UWOP_SET_FPREG, 5},
                         {1, UWOP_PUSH_NONVOL, 5}});
  }
  // General and xmm registers are numbered separately, both from 0: r13 keeps its encoding 13,
  // while xmm0 starts again at 0 in spite of its different register id.
  EXPECT_EQ(unwind_reg_code(X64_REG_R13), 13);
  EXPECT_EQ(unwind_reg_code(X64_REG_XMM0), 0);
  machine_instruction push_r13;
  comp_status s;
  ASSERT_OK(machine_instruction_init(&s, &push_r13, MACHINE_OP_PUSH));
  machine_operand r13 = R(X64_REG_R13);
  ASSERT_OK(machine_instruction_add_operand(&s, &push_r13, &r13));
  // r8 to r15 need a prefix byte in front of the one-byte push, hence 2. Counting 1 would shift
  // the offset of each code after such a push.
  EXPECT_EQ(unwind_prologue_instruction_size(&push_r13), 2u);
  machine_instruction_dispose(&push_r13);
}

// Each row: a block before and its listing after the peephole passes.
struct peephole_row {
  // Printed when the row fails, as the one hint to which rewrite broke.
  const char* name;
  // Opcode, operands and cond of each instruction. What cond means depends on the opcode: a
  // condition code for jcc and setcc, the extension kind for a load, or marks such as
  // MACHINE_COND_FRAME and MACHINE_COND_VOLATILE.
  std::vector<std::tuple<u32, std::vector<machine_operand>, u32>> code;
  // Compared as exact text, so the four leading spaces and the newline after the last instruction
  // count.
  const char* after;
};

// Runs one row in a function of its own, so nothing carries over between rows. The function has a
// single block and one 8-byte stack slot, which the rows name as slot 1.
std::string optimize(const peephole_row& row) {
  module_fixture m;
  machine_function* f = m.function("f");
  comp_status s;
  u32 slot = 0;
  EXPECT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &slot));
  // No frame phase runs here, so the offset is set by hand; it is what makes slot 1 appear as
  // [rbp-8] in the expected listings.
  machine_function_find_stack_slot(f, slot)->offset = -8;
  machine_block* b = block(f, "");
  for (const auto& [opcode, ops, cond] : row.code) {
    machine_instruction instr;
    EXPECT_OK(machine_instruction_init(&s, &instr, static_cast<machine_opcode>(opcode)));
    // Set before the instruction is appended, so that the block receives it together with the
    // operands.
    instr.cond = cond;
    for (const machine_operand& o : ops) EXPECT_OK(machine_instruction_add_operand(&s, &instr, &o));
    EXPECT_OK(machine_append_instr(&s, b, &instr));
    machine_instruction_dispose(&instr);
  }
  // The whole function pass runs, not a single rule, so a listing shows the combined effect of the
  // rewrites: one rule's result may be another's input.
  s = x64_peephole_optimize_function(&s, f);
  EXPECT_EQ(s.code, 0u);
  return block_text(f, b);
}

// Many rows come in pairs: one where a rewrite applies and one where a single changed detail
// forbids it. Flags are the commonest detail. xor changes them and mov does not, so `mov rax, 0`
// becomes xor when nothing reads the old flags, but stays a mov in front of `je`. For the same
// reason `sub rax, 0` stays before `sete`, and an add followed by `jo` is not turned into lea,
// which sets no flags.
TEST(Peephole, Rewrites) {
  // How a row ends decides which registers are still needed. After `ret` rbx counts as dead and
  // rax as the result: `mov rbx, 0` vanishes while `mov rax, 0` survives as xor. A jump to x, a
  // label that names no block of the function, or running off the block's end keeps the registers
  // live, so `mov rbx, 5` stays there. Pick the ending with care when adding a row, or the code
  // under test may be removed as dead.
  const u32 rax = X64_REG_RAX, rbx = X64_REG_RBX, rcx = X64_REG_RCX, rdx = X64_REG_RDX, r10 = X64_REG_R10,
            rsi = X64_REG_RSI, rdi = X64_REG_RDI;
  // The same slot seen 32 bits wide. Memory is little-endian, so this view reads the low half of a
  // 64-bit store, which is why a sign-extending load of it after `mov [rbp-8], r10` can become
  // `movsxd r10, r10d`.
  auto S32 = [](u32 slot) { return machine_operand_make_stack_slot(slot, 32); };
  // setcc writes just the low byte, so testing the whole register repeats the condition only if it
  // was zeroed before: then `setl r10; test; jne` is `jl`, and with `je` it is `jge`. Constants
  // are followed at the operand's width: 1 << 32 has a low half of 0, so `jne` after a 32-bit test
  // is never taken. That value does not fit a store's 32-bit immediate either and keeps its
  // register. A multiply by 5 and an add of 1 join as rsi + rsi * 4 + 1. Calls and stores through
  // pointers end what is known about a slot.
  const peephole_row rows[] = {
      {"no-op move", {{MACHINE_OP_MOV, {R(rax), R(rax)}, 0}, {MACHINE_OP_RET, {}, 0}}, "    ret\n"},
      {"cmp zero", {{MACHINE_OP_CMP, {R(rbx), I(0)}, 0}, {MACHINE_OP_RET, {}, 0}}, "    test rbx, rbx\n    ret\n"},
      {"cmp xmm zero", {{MACHINE_OP_CMP, {X(X64_REG_XMM0), I(0)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    cmp xmm0, 0\n    ret\n"},
      {"zero before jcc", {{MACHINE_OP_MOV, {R(rax), I(0)}, 0}, {MACHINE_OP_JCC, {L("x")}, X64_CC_E}},
       "    mov rax, 0\n    je x\n"},
      {"zero idiom",
       {{MACHINE_OP_MOV, {R(rax), I(0)}, 0}, {MACHINE_OP_ADD, {R(rcx), R(rdx)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    xor rax, rax\n    add rcx, rdx\n    ret\n"},
      {"dead immediate before ret",
       {{MACHINE_OP_MOV, {R(rbx), I(0)}, 0}, {MACHINE_OP_ADD, {R(rcx), R(rdx)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    add rcx, rdx\n    ret\n"},
      {"immediate falling through is kept",
       {{MACHINE_OP_MOV, {R(rbx), I(5)}, 0}, {MACHINE_OP_ADD, {R(rcx), R(rdx)}, 0}},
       "    mov rbx, 5\n    add rcx, rdx\n"},
      {"add zero before jmp", {{MACHINE_OP_ADD, {R(X64_REG_RSP), I(0)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    jmp x\n"},
      {"sub zero before setcc", {{MACHINE_OP_SUB, {R(rax), I(0)}, 0}, {MACHINE_OP_SETCC, {R(rcx)}, X64_CC_E}},
       "    sub rax, 0\n    sete rcx\n"},
      {"xor add", {{MACHINE_OP_XOR, {R(rax), R(rax)}, 0}, {MACHINE_OP_ADD, {R(rax), R(rcx)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    mov rax, rcx\n    ret\n"},
      {"immediate store", {{MACHINE_OP_MOV, {R(r10), I(5)}, 0}, {MACHINE_OP_MOV, {S(1), R(r10)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    mov [rbp-8], 5\n    ret\n"},
      {"wide immediate store",
       {{MACHINE_OP_MOV, {R(r10), I(i64{1} << 32)}, 0}, {MACHINE_OP_MOV, {S(1), R(r10)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    mov r10, 4294967296\n    mov [rbp-8], r10\n    ret\n"},
      {"duplicate store", {{MACHINE_OP_MOV, {S(1), R(rax)}, 0}, {MACHINE_OP_MOV, {S(1), R(rax)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rbp-8], rax\n    jmp x\n"},
      // A register and a slot that one move has made agree: the moves
      // after it between the two go (a spilled value stored and reloaded
      // twice keeps one store); a narrow reload, which would clear the
      // register's upper half, or a volatile object's access stays; a
      // reload into another register, or of the low half, reads the
      // register stored.
      {"store and reload of one slot",
       {{MACHINE_OP_STORE, {S(1), R(r10)}, 0},
        {MACHINE_OP_LOAD, {R(r10), S(1)}, 0},
        {MACHINE_OP_STORE, {S(1), R(r10)}, 0},
        {MACHINE_OP_LOAD, {R(r10), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rax), R(r10)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rbp-8], r10\n    add rax, r10\n    jmp x\n"},
      {"store of the value just loaded",
       {{MACHINE_OP_LOAD, {machine_operand_make_reg(rcx, 32), S32(1)}, 0},
        {MACHINE_OP_STORE, {S32(1), machine_operand_make_reg(rcx, 32)}, 0},
        {MACHINE_OP_ADD, {R(rax), R(rcx)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov ecx, dword [rbp-8]\n    add rax, rcx\n    jmp x\n"},
      {"narrow reload stays",
       {{MACHINE_OP_STORE, {S32(1), machine_operand_make_reg(rcx, 32)}, 0},
        {MACHINE_OP_LOAD, {machine_operand_make_reg(rcx, 32), S32(1)}, 0},
        {MACHINE_OP_ADD, {R(rax), R(rcx)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov dword [rbp-8], ecx\n    mov ecx, dword [rbp-8]\n    add rax, rcx\n    jmp x\n"},
      {"reload into another register reads the stored one",
       {{MACHINE_OP_STORE, {S(1), R(r10)}, 0},
        {MACHINE_OP_LOAD, {R(rcx), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rax), R(rcx)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rbp-8], r10\n    mov rcx, r10\n    add rax, rcx\n    jmp x\n"},
      {"extending reload of the low half reads the stored register",
       {{MACHINE_OP_STORE, {S(1), R(r10)}, 0},
        {MACHINE_OP_LOAD, {R(r10), S32(1)}, EMITTER_LOAD_SIGN_EXTEND},
        {MACHINE_OP_ADD, {R(rax), R(r10)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rbp-8], r10\n    movsxd r10, r10d\n    add rax, r10\n    jmp x\n"},
      {"volatile object's store and reload stay",
       {{MACHINE_OP_STORE, {S(1), R(r10)}, MACHINE_COND_VOLATILE},
        {MACHINE_OP_LOAD, {R(r10), S(1)}, MACHINE_COND_VOLATILE},
        {MACHINE_OP_STORE, {S(1), R(r10)}, MACHINE_COND_VOLATILE},
        {MACHINE_OP_ADD, {R(rax), R(r10)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rbp-8], r10\n    mov r10, [rbp-8]\n    mov [rbp-8], r10\n    add rax, r10\n    jmp x\n"},
      {"reload after the register changed stays",
       {{MACHINE_OP_STORE, {S(1), R(r10)}, 0},
        {MACHINE_OP_ADD, {R(r10), I(1)}, 0},
        {MACHINE_OP_LOAD, {R(r10), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rax), R(r10)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rbp-8], r10\n    add r10, 1\n    mov r10, [rbp-8]\n    add rax, r10\n    jmp x\n"},
      {"reload",
       {{MACHINE_OP_LOAD, {R(rax), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rdx), I(1)}, 0},
        {MACHINE_OP_LOAD, {R(rcx), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rax), R(rcx)}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rax, [rbp-8]\n    add rdx, 1\n    mov rcx, rax\n    add rax, rcx\n    ret\n"},
      {"reload across a call",
       {{MACHINE_OP_LOAD, {R(rbx), S(1)}, 0},
        {MACHINE_OP_CALL, {Sym("g")}, 0},
        {MACHINE_OP_LOAD, {R(rcx), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rbx), R(rcx)}, 0},
        {MACHINE_OP_MOV, {R(rax), R(rbx)}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rbx, [rbp-8]\n    call g\n    mov rcx, [rbp-8]\n    add rbx, rcx\n    mov rax, rbx\n    ret\n"},
      {"reload across a store through a pointer",
       {{MACHINE_OP_LOAD, {R(rbx), S(1)}, 0},
        {MACHINE_OP_STORE, {M(rdx, 0), R(rcx)}, 0},
        {MACHINE_OP_LOAD, {R(rcx), S(1)}, 0},
        {MACHINE_OP_ADD, {R(rbx), R(rcx)}, 0},
        {MACHINE_OP_MOV, {R(rax), R(rbx)}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rbx, [rbp-8]\n    mov [rdx], rcx\n    mov rcx, [rbp-8]\n    add rbx, rcx\n    mov rax, rbx\n    ret\n"},
      {"copy forwarding stops when the source changes",
       {{MACHINE_OP_MOV, {R(r10), R(rbx)}, 0},
        {MACHINE_OP_ADD, {R(rbx), I(7)}, 0},
        {MACHINE_OP_MOV, {R(rcx), R(r10)}, 0},
        {MACHINE_OP_CALL, {Sym("g")}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov r10, rbx\n    add rbx, 7\n    mov rcx, r10\n    call g\n    ret\n"},
      {"copy forwarding",
       {{MACHINE_OP_MOV, {R(r10), R(rbx)}, 0},
        {MACHINE_OP_MOV, {R(rcx), R(r10)}, 0},
        {MACHINE_OP_CALL, {Sym("g")}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rcx, rbx\n    call g\n    ret\n"},
      {"dead copy kept at fall-through", {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}}, "    mov rbx, rcx\n"},
      {"copy then multiply by a constant",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_IMUL, {R(rbx), I(1200)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    imul rbx, rcx, 1200\n    jmp x\n"},
      {"copy then multiply by a register stays",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_IMUL, {R(rbx), R(rdx)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov rbx, rcx\n    imul rbx, rdx\n    jmp x\n"},
      {"multiply of another register than the copy's stays",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_IMUL, {R(rcx), I(7)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov rbx, rcx\n    imul rcx, 7\n    jmp x\n"},
      {"copy then add is one lea",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_ADD, {R(rbx), R(rdx)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    lea rbx, [rcx+rdx]\n    jmp x\n"},
      {"copy, add and add of a constant is one lea",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0},
        {MACHINE_OP_ADD, {R(rbx), R(rdx)}, 0},
        {MACHINE_OP_SUB, {R(rbx), I(9)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    lea rbx, [rcx+rdx-9]\n    jmp x\n"},
      {"two adds in place are one lea",
       {{MACHINE_OP_ADD, {R(rbx), R(rdx)}, 0}, {MACHINE_OP_ADD, {R(rbx), I(4)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    lea rbx, [rbx+rdx+4]\n    jmp x\n"},
      {"copy then add whose flags are read stays",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0},
        {MACHINE_OP_ADD, {R(rbx), I(1)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_O},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rbx, rcx\n    add rbx, 1\n    jo x\n    ret\n"},
      {"times 3, 5 and 9 and a constant moved first",
       {{MACHINE_OP_IMUL, {R(rcx), I(3)}, 0},
        {MACHINE_OP_MOV, {R(rbx), R(rdx)}, 0},
        {MACHINE_OP_IMUL, {R(rbx), I(9)}, 0},
        {MACHINE_OP_MOV, {R(rdi), I(5)}, 0},
        {MACHINE_OP_IMUL, {R(rdi), R(rsi)}, 0},
        {MACHINE_OP_ADD, {R(rdi), I(1)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    lea rcx, [rcx+rcx*2]\n    lea rbx, [rdx+rdx*8]\n    lea rdi, [rsi+rsi*4+1]\n    jmp x\n"},
      {"jump on the flags a set register holds",
       {{MACHINE_OP_CMP, {R(rbx), I(10)}, 0},
        {MACHINE_OP_MOV, {R(r10), I(0)}, 0},
        {MACHINE_OP_SETCC, {R(r10)}, X64_CC_L},
        {MACHINE_OP_TEST, {R(r10), R(r10)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_NE},
        {MACHINE_OP_RET, {}, 0}},
       "    cmp rbx, 10\n    mov r10, 0\n    setl r10\n    jl x\n    ret\n"},
      {"jump on the opposite flags when the set register is zero",
       {{MACHINE_OP_CMP, {R(rbx), I(10)}, 0},
        {MACHINE_OP_MOV, {R(r10), I(0)}, 0},
        {MACHINE_OP_SETCC, {R(r10)}, X64_CC_L},
        {MACHINE_OP_CMP, {R(r10), I(0)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_E},
        {MACHINE_OP_RET, {}, 0}},
       "    cmp rbx, 10\n    mov r10, 0\n    setl r10\n    jge x\n    ret\n"},
      {"set register with unknown upper bits is tested",
       {{MACHINE_OP_CMP, {R(rbx), I(10)}, 0},
        {MACHINE_OP_SETCC, {R(r10)}, X64_CC_L},
        {MACHINE_OP_TEST, {R(r10), R(r10)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_NE},
        {MACHINE_OP_RET, {}, 0}},
       "    cmp rbx, 10\n    setl r10\n    test r10, r10\n    jne x\n    ret\n"},
      {"test whose flags a later jump reads stays",
       {{MACHINE_OP_CMP, {R(rbx), I(10)}, 0},
        {MACHINE_OP_MOV, {R(r10), I(0)}, 0},
        {MACHINE_OP_SETCC, {R(r10)}, X64_CC_L},
        {MACHINE_OP_TEST, {R(r10), R(r10)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_NE},
        {MACHINE_OP_JCC, {L("y")}, X64_CC_S},
        {MACHINE_OP_RET, {}, 0}},
       "    cmp rbx, 10\n    mov r10, 0\n    setl r10\n    test r10, r10\n    jne x\n    js y\n    ret\n"},
      {"jump on a constant never taken goes",
       {{MACHINE_OP_MOV, {R(rbx), I(1)}, 0},
        {MACHINE_OP_TEST, {R(rbx), R(rbx)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_E},
        {MACHINE_OP_MOV, {R(rax), R(rbx)}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rax, 1\n    ret\n"},
      {"jump on a constant always taken becomes the block's jump",
       {{MACHINE_OP_MOV, {R(rbx), I(0)}, 0},
        {MACHINE_OP_TEST, {R(rbx), R(rbx)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_E},
        {MACHINE_OP_JMP, {L("y")}, 0}},
       "    xor rbx, rbx\n    jmp x\n"},
      {"jump on a constant's low bits",
       {{MACHINE_OP_MOV, {R(rbx), I(i64{1} << 32)}, 0},
        {MACHINE_OP_TEST, {machine_operand_make_reg(rbx, 32), machine_operand_make_reg(rbx, 32)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_NE},
        {MACHINE_OP_RET, {}, 0}},
       "    ret\n"},
      // The 32-bit move onto itself (listed with 64-bit names) clears the upper half and stays.
      {"no-op moves after the prolog",
       {{MACHINE_OP_PUSH, {R(X64_REG_RBP)}, MACHINE_COND_FRAME},
        {MACHINE_OP_MOV, {R(X64_REG_RBP), R(X64_REG_RSP)}, MACHINE_COND_FRAME},
        {MACHINE_OP_MOV, {R(rcx), R(rcx)}, 0},
        {MACHINE_OP_MOV, {R(rdx), R(rdx)}, 0},
        {MACHINE_OP_MOV, {machine_operand_make_reg(rbx, 32), machine_operand_make_reg(rbx, 32)}, 0},
        {MACHINE_OP_STORE, {S(1), R(rcx)}, 0},
        {MACHINE_OP_ADD, {R(rdx), R(rbx)}, 0},
        {MACHINE_OP_MOV, {R(rax), R(rdx)}, 0},
        {MACHINE_OP_POP, {R(X64_REG_RBP)}, MACHINE_COND_FRAME},
        {MACHINE_OP_RET, {}, 0}},
       "    push rbp\n    mov rbp, rsp\n    mov rbx, rbx\n    mov [rbp-8], rcx\n    add rdx, rbx\n    mov rax, rdx\n"
       "    pop rbp\n    ret\n"},
      {"frame instructions untouched",
       {{MACHINE_OP_MOV, {R(rax), R(rax)}, MACHINE_COND_FRAME},
        {MACHINE_OP_ADD, {R(X64_REG_RSP), I(0)}, MACHINE_COND_FRAME},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rax, rax\n    add rsp, 0\n    ret\n"},
  };
  // A mismatch is not fatal, so one run reports each row that broke.
  for (const auto& row : rows) EXPECT_EQ(optimize(row), row.after) << row.name;
}

// A register set by a move and overwritten (or returned past) before
// anything reads it loses the move; the instructions between read other
// registers in every way one can be read, and the one that overwrites it
// reads it in no position.
TEST(Peephole, DeadRegisters) {
  // The registers have fixed roles in the rows: rbx is mostly the one whose move may die, rcx the
  // usual source of the copy, and rdx and rsi form an address.
  const u32 rax = X64_REG_RAX, rbx = X64_REG_RBX, rcx = X64_REG_RCX, rdx = X64_REG_RDX, rsi = X64_REG_RSI;
  // Listed as [rdx+rsi*8+8]. It reads two registers without naming either as a plain operand, so a
  // liveness check that looked at register operands alone would miss both.
  const machine_operand indexed = machine_operand_with_index(M(rdx, 8), rsi, 0, 8);
  // The rows that stay show what counts as a read. `mov rsi, [rdx+rsi*8+8]` uses the old rsi for
  // its address before replacing it, and `sete rbx` replaces one byte and keeps the rest of the
  // copy. A conditional jump stops the search, because the code at x may read rbx; the constant
  // moved after that jump still goes, since only `ret` follows it.
  const peephole_row rows[] = {
      {"copy overwritten by a load",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_LOAD, {R(rbx), S(1)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov rbx, [rbp-8]\n    jmp x\n"},
      {"copy returned past", {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_RET, {}, 0}}, "    ret\n"},
      {"constant overwritten past reads of other registers",
       {{MACHINE_OP_MOV, {R(rbx), I(7)}, 0},
        {MACHINE_OP_STORE, {indexed, R(rcx)}, 0},
        {MACHINE_OP_ADD, {R(rcx), S(1)}, 0},
        {MACHINE_OP_CALL, {Sym("g")}, 0},
        {MACHINE_OP_MOV, {R(rbx), R(rax)}, 0},
        {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov [rdx+rsi*8+8], rcx\n    add rcx, [rbp-8]\n    call g\n    mov rbx, rax\n    jmp x\n"},
      {"copy overwritten by a pop", {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_POP, {R(rbx)}, 0}, {MACHINE_OP_RET, {}, 0}},
       "    pop rbx\n    ret\n"},
      {"constant in a virtual register overwritten",
       {{MACHINE_OP_MOV, {V(1), I(7)}, 0}, {MACHINE_OP_MOV, {V(1), I(8)}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov %v1, 8\n    jmp x\n"},
      {"copy read as an index stays",
       {{MACHINE_OP_MOV, {R(rsi), R(rcx)}, 0}, {MACHINE_OP_LOAD, {R(rsi), indexed}, 0}, {MACHINE_OP_JMP, {L("x")}, 0}},
       "    mov rsi, rcx\n    mov rsi, [rdx+rsi*8+8]\n    jmp x\n"},
      {"copy read in place stays",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0}, {MACHINE_OP_SETCC, {R(rbx)}, X64_CC_E}, {MACHINE_OP_RET, {}, 0}},
       "    mov rbx, rcx\n    sete rbx\n    ret\n"},
      {"copy before a jump stays",
       {{MACHINE_OP_MOV, {R(rbx), R(rcx)}, 0},
        {MACHINE_OP_JCC, {L("x")}, X64_CC_E},
        {MACHINE_OP_MOV, {R(rbx), I(1)}, 0},
        {MACHINE_OP_RET, {}, 0}},
       "    mov rbx, rcx\n    je x\n    ret\n"},
  };
  for (const auto& row : rows) EXPECT_EQ(optimize(row), row.after) << row.name;
}

// An extension of a fresh copy reads the copy's source instead, and the
// copy goes: `mov rbx, rax; movsxd rbx, ebx` becomes `movsxd rbx, eax`; from
// a slot it becomes a 32-bit read of the slot.
TEST(Peephole, ExtensionReadsTheCopiedValue) {
  // Both sources share one body: the slot case differs in the first instruction's operand and in
  // the operand kind expected at the end.
  for (bool from_slot : {false, true}) {
    module_fixture m;
    machine_function* f = m.function("f");
    comp_status s;
    u32 slot = 0;
    ASSERT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &slot));
    machine_block* b = block(f, "entry");
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RBX), from_slot ? S(slot) : R(X64_REG_RAX)});
    // The source is the low half of the register the copy has just written, and the destination is
    // that same register. This is what lets the copy go: after the extension nothing can see the
    // copied value any more.
    emit(b, MACHINE_OP_LOAD, {R(X64_REG_RBX), machine_operand_make_reg(X64_REG_RBX, 32)}, EMITTER_LOAD_SIGN_EXTEND);
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RBX)});
    emit(b, MACHINE_OP_RET, {});
    interp_state in;
    // The low 32 bits are 0xFFFFFFFE, which sign-extends to -2, while the full value is
    // 8589934590. A rewrite that dropped the extension or read all 64 bits would therefore return
    // a different number. Register and slot hold the same value, so one state serves both rounds.
    in.regs[X64_REG_RAX] = 0x1FFFFFFFEull;
    in.slots[slot] = 0x1FFFFFFFEull;
    ASSERT_EQ(interpret(f, in).rax, static_cast<u64>(-2));
    ASSERT_OK(x64_peephole_optimize_function(&s, f));
    // Four instructions went in; the copy is the one that has to be gone. The check is fatal
    // because the lines below look at the first instruction.
    ASSERT_EQ(b->instructions.count, 3u) << function_text(f);
    const machine_operand* source = machine_instruction_operand(instr_at(b, 0), 1);
    EXPECT_EQ(source->kind, from_slot ? (u32)MACHINE_OPERAND_STACK_SLOT : (u32)MACHINE_OPERAND_REG);
    // The width has to follow the extension's operand, not the copy's: the copy was 64 bits wide,
    // the read that replaces it is 32.
    EXPECT_EQ(source->width, 32u);
    EXPECT_EQ(interpret(f, in).rax, static_cast<u64>(-2));
  }
}

// Over the whole function: a loop's condition block is copied into the
// blocks that jump to it and then, reached no more, removed; a jump to the
// block that follows disappears and a conditional jump to it is inverted.
// The loop still computes 0 + 1 + ... + 9.
TEST(Peephole, BlockLayout) {
  // The blocks are laid out with the condition on top and a jump back to it at the bottom, so
  // before the pass each turn of the loop executes the jump to cond as well as the conditional
  // one.
  module_fixture m;
  machine_function* f = m.function("f");
  const u32 rax = X64_REG_RAX, rbx = X64_REG_RBX;
  machine_block* entry = block(f, "entry");
  emit(entry, MACHINE_OP_MOV, {R(rbx), I(0)});
  emit(entry, MACHINE_OP_MOV, {R(rax), I(0)});
  emit(entry, MACHINE_OP_JMP, {L("cond")});
  machine_block* cond = block(f, "cond");
  emit(cond, MACHINE_OP_CMP, {R(rbx), I(10)});
  emit(cond, MACHINE_OP_JCC, {L("body")}, X64_CC_L);
  emit(cond, MACHINE_OP_JMP, {L("exit")});
  machine_block* body = block(f, "body");
  emit(body, MACHINE_OP_ADD, {R(rax), R(rbx)});
  // Does nothing for the result; the expected listing has no nop, so the pass has to drop it.
  emit(body, MACHINE_OP_NOP, {});
  emit(body, MACHINE_OP_ADD, {R(rbx), I(1)});
  emit(body, MACHINE_OP_JMP, {L("cond")});
  machine_block* exit = block(f, "exit");
  emit(exit, MACHINE_OP_RET, {});
  // Fixes the meaning of the input first, so that a wrong sum further down can be blamed on the
  // pass.
  ASSERT_EQ(interpret(f, {}).rax, 45u);
  comp_status s;
  ASSERT_OK(x64_peephole_optimize_function(&s, f));
  // In entry the copied condition ended in `jl body; jmp exit`. As body comes next, the test is
  // inverted to `jge exit` and falls through. In body the same copy keeps `jl body`, and its jump
  // to exit disappears because exit comes next. Both zero moves may become xor, since the cmp sets
  // the flags again before they are read.
  EXPECT_EQ(function_text(f),
            ".globl f\nf:\nentry:\n    xor rbx, rbx\n    xor rax, rax\n    cmp rbx, 10\n    jge exit\n"
            "body:\n    add rax, rbx\n    add rbx, 1\n    cmp rbx, 10\n    jl body\nexit:\n    ret\n\n");
  interp_result r = interpret(f, {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.rax, 45u) << function_text(f);
}

// A loop whose `if` branches rejoin a tail standing after them: the tail
// takes a copy of the loop condition, and then each branch, wherever it
// stands, takes a copy of the whole tail instead of jumping back to it (or
// falls into it). The loop still counts the words of its input (rcx: bit i
// set = letter at position i of 8, rax: words).
TEST(Peephole, BranchesTakeTheLoopTailTheyRejoin) {
  // rsi remembers whether the previous position was a letter, so a word is counted just at its
  // first letter. space, letter and first all continue at tail, and these three ways in are what
  // the test is about.
  module_fixture m;
  machine_function* f = m.function("f");
  const u32 rax = X64_REG_RAX, rbx = X64_REG_RBX, rcx = X64_REG_RCX, rdx = X64_REG_RDX, rsi = X64_REG_RSI;
  machine_block* entry = block(f, "entry");
  emit(entry, MACHINE_OP_MOV, {R(rax), I(0)});
  emit(entry, MACHINE_OP_MOV, {R(rbx), I(0)});  // position
  emit(entry, MACHINE_OP_MOV, {R(rsi), I(0)});  // inside a word
  emit(entry, MACHINE_OP_JMP, {L("cond")});
  machine_block* cond = block(f, "cond");
  emit(cond, MACHINE_OP_CMP, {R(rbx), I(8)});
  emit(cond, MACHINE_OP_JCC, {L("body")}, X64_CC_L);
  emit(cond, MACHINE_OP_JMP, {L("exit")});
  machine_block* body = block(f, "body");
  // The bit is isolated in a copy, because rcx still holds the positions to come.
  emit(body, MACHINE_OP_MOV, {R(rdx), R(rcx)});
  emit(body, MACHINE_OP_AND, {R(rdx), I(1)});
  emit(body, MACHINE_OP_CMP, {R(rdx), I(0)});
  emit(body, MACHINE_OP_JCC, {L("space")}, X64_CC_E);
  emit(body, MACHINE_OP_JMP, {L("letter")});
  machine_block* space = block(f, "space");
  emit(space, MACHINE_OP_MOV, {R(rsi), I(0)});
  emit(space, MACHINE_OP_JMP, {L("tail")});
  machine_block* letter = block(f, "letter");
  // Inside a word the letter goes straight to the tail and counts nothing; only the change from
  // rsi 0 to 1 adds a word.
  emit(letter, MACHINE_OP_CMP, {R(rsi), I(0)});
  emit(letter, MACHINE_OP_JCC, {L("first")}, X64_CC_E);
  emit(letter, MACHINE_OP_JMP, {L("tail")});
  machine_block* first = block(f, "first");
  emit(first, MACHINE_OP_MOV, {R(rsi), I(1)});
  emit(first, MACHINE_OP_ADD, {R(rax), I(1)});
  emit(first, MACHINE_OP_JMP, {L("tail")});
  machine_block* tail = block(f, "tail");
  // Brings the next position down to bit 0, where body tests it, so rbx is needed for the count of
  // 8 and never as a shift amount.
  emit(tail, MACHINE_OP_SHR, {R(rcx), I(1)});
  emit(tail, MACHINE_OP_ADD, {R(rbx), I(1)});
  emit(tail, MACHINE_OP_JMP, {L("cond")});
  machine_block* exit = block(f, "exit");
  emit(exit, MACHINE_OP_RET, {});
  interp_state input;
  // From bit 0 upwards this reads 1 0 1 1 0 1 1 0: the words are position 0, positions 2 to 3 and
  // positions 5 to 6. It takes each of the three branches at least once.
  input.regs[rcx] = 0b01101101;  // letters at 0, 2, 3, 5, 6: three words
  ASSERT_EQ(interpret(f, input).rax, 3u);
  comp_status s;
  ASSERT_OK(x64_peephole_optimize_function(&s, f));
  const std::string text = function_text(f);
  EXPECT_EQ(text.find("jmp tail"), std::string::npos) << text;
  // Each of the three branches ends in its own copy of the tail and
  // condition: the loop runs one jump back per turn, whichever way it went.
  u64 copies = 0;
  // `add rbx, 1` serves as the tail's fingerprint: it stands in no other block, as first adds to
  // rax. An instruction added to this test with the same text would spoil the count.
  for (u64 at = text.find("add rbx, 1"); at != std::string::npos; at = text.find("add rbx, 1", at + 1)) ++copies;
  EXPECT_EQ(copies, 3u) << text;
  interp_result r = interpret(f, input);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.rax, 3u) << text;
}

// A block made to carry an edge stands right behind its source, but the
// code written after the source is what falls through from it: the edge
// block (a constant for the join) is laid out apart.
TEST(Peephole, AnEdgeBlockBehindItsSourceDoesNotFallThrough) {
  // A diamond in which one side just loads a constant. The block order in the source is entry,
  // edge, other, join.
  module_fixture m;
  machine_function* f = m.function("f");
  const u32 rax = X64_REG_RAX, rcx = X64_REG_RCX;
  machine_block* entry = block(f, "entry");
  emit(entry, MACHINE_OP_CMP, {R(rcx), I(7)});
  emit(entry, MACHINE_OP_JCC, {L("edge")}, X64_CC_E);
  emit(entry, MACHINE_OP_JMP, {L("other")});
  machine_block* edge = block(f, "edge");
  // Set by hand here, as no earlier phase runs. It is the one thing that sets this block apart
  // from an ordinary one standing behind entry.
  edge->splits_edge = 1;
  emit(edge, MACHINE_OP_MOV, {R(rax), I(1)});
  emit(edge, MACHINE_OP_JMP, {L("join")});
  machine_block* other = block(f, "other");
  emit(other, MACHINE_OP_MOV, {R(rax), R(rcx)});
  emit(other, MACHINE_OP_ADD, {R(rax), I(5)});
  emit(other, MACHINE_OP_JMP, {L("join")});
  machine_block* join = block(f, "join");
  emit(join, MACHINE_OP_RET, {});
  comp_status s;
  ASSERT_OK(x64_peephole_optimize_function(&s, f));
  // With edge moved to the end, other follows entry, so `jmp other` goes and `je edge` keeps its
  // condition. other falls into join, and edge is left with the one jump that has to be written
  // out. The copy and add in other merge into a lea.
  EXPECT_EQ(function_text(f),
            ".globl f\nf:\nentry:\n    cmp rcx, 7\n    je edge\nother:\n    lea rax, [rcx+5]\njoin:\n    ret\n"
            "edge:\n    mov rax, 1\n    jmp join\n\n");
  // One input per side: 7 takes the edge and returns 1, 8 goes through other and returns 8 + 5 =
  // 13.
  for (u64 input : {7u, 8u}) {
    interp_state state;
    state.regs[rcx] = input;
    interp_result r = interpret(f, state);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rax, input == 7 ? 1u : 13u) << function_text(f);
  }
}

// Allocation, frame layout and the peephole passes together keep what the
// function computes.
TEST(Peephole, KeepsResultsOfAllocatedCode) {
  module_fixture m;
  machine_function* f = m.function("mix");
  // The registers V(1) to V(13) are numbered by hand, so the counter has to be moved past them;
  // otherwise a phase asking for a new virtual register could be given one already in use.
  f->next_vreg = 30;
  comp_status s;
  u32 slot = 0;
  ASSERT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &slot));
  machine_block* b = block(f, "entry");
  // Eleven values that the loop reads again and again, so they stay live across the call and
  // through the whole loop. That is more than the general registers a Windows x64 call preserves,
  // which puts the allocator under pressure.
  for (u32 v = 1; v <= 11; ++v) emit(b, MACHINE_OP_MOV, {V(v), I(v)});
  // Stored before the call and loaded after it, this 3 becomes the loop count, so the test also
  // depends on the slot keeping its contents through the compile.
  emit(b, MACHINE_OP_STORE, {S(slot), V(3)});
  // Arguments and result travel in fixed registers, which the allocator has to keep free of other
  // values around the call.
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RCX), V(1)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RDX), I(0)});
  emit(b, MACHINE_OP_CALL, {Sym("twice")});
  emit(b, MACHINE_OP_MOV, {V(12), R(X64_REG_RAX)});
  emit(b, MACHINE_OP_LOAD, {V(13), S(slot)});
  machine_block* loop = block(f, "loop");
  for (u32 v = 1; v <= 11; ++v) emit(loop, MACHINE_OP_ADD, {V(12), V(v)});
  emit(loop, MACHINE_OP_SUB, {V(13), I(1)});
  emit(loop, MACHINE_OP_CMP, {V(13), I(0)});
  // No jump follows: when the count reaches 0 the block falls through to exit, so this layout
  // relies on exit being created next.
  emit(loop, MACHINE_OP_JCC, {L("loop")}, X64_CC_G);
  machine_block* exit = block(f, "exit");
  emit(exit, MACHINE_OP_MOV, {R(X64_REG_RAX), V(12)});
  emit(exit, MACHINE_OP_RET, {});
  // The call gives 2 for the argument 1, and each of the three turns adds 1 + 2 + ... + 11 = 66,
  // so the result is 2 + 198 = 200.
  u64 expected = 2 + 3 * 66;
  ASSERT_EQ(interpret(f, {}).rax, expected);
  s = compile_selected(f);
  // Fatal, and it prints the status message: after a failed compile there is no finished function
  // worth interpreting.
  ASSERT_EQ(s.code, 0u) << std::string(s.message.data, s.message.length);
  interp_result r = interpret(f, {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.rax, expected) << function_text(f);
  // The prolog still opens the frame.
  EXPECT_EQ(instr_at(machine_function_block(f, 0), 0)->opcode, (u32)MACHINE_OP_PUSH);
}

// Two different meanings of 2 meet here: as a return code it is the answer to a null scheduler or
// a null function, as the last argument of init it is the mode the scheduler stores.
TEST(Scheduler, ChecksItsArgument) {
  x64_scheduler sched;
  comp_status s;
  EXPECT_EQ(x64_scheduler_init(&s, nullptr, nullptr, 2).code, 2u);
  ASSERT_OK(x64_scheduler_init(&s, &sched, nullptr, 2));
  EXPECT_EQ(sched.mode, 2u);
  EXPECT_EQ(x64_scheduler_run(&s, &sched, nullptr).code, 2u);
  EXPECT_TRUE(scheduler_is_barrier(MACHINE_OP_CALL));
  EXPECT_FALSE(scheduler_is_barrier(MACHINE_OP_ADD));
  EXPECT_TRUE(scheduler_is_barrier(MACHINE_OP_STORE));
  // cqo names no operands but writes rdx from rax, so moving instructions past it by looking at
  // their operands would go wrong.
  EXPECT_TRUE(scheduler_is_barrier(MACHINE_OP_CQO));
  // The second argument is an operand index. pop writes its operand 0, fcmp only reads its own,
  // and operand 1 of an add is a source.
  EXPECT_TRUE(scheduler_opcode_defines(MACHINE_OP_POP, 0));
  EXPECT_FALSE(scheduler_opcode_defines(MACHINE_OP_FCMP, 0));
  EXPECT_FALSE(scheduler_opcode_defines(MACHINE_OP_ADD, 1));
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

using namespace mir_test;

// A generated program: 30 variables, straight blocks of arithmetic, copies,
// counted loops and calls. Allocation, frames and the peephole passes must
// keep its result, with few blocks (liveness and coalescing) and with many
// (position-only intervals).
void build_program(machine_function* f, u32 blocks, u32 seed) {
  // The standard fixes the output of mt19937, and the numbers are reduced with % instead of a
  // library distribution, whose results may differ between implementations. A failing seed thus
  // gives the same program again elsewhere.
  std::mt19937 rng(seed);
  const u32 vars = 30;
  // Numbers 1 to 30 are the variables that live through the program; counters and temporaries are
  // numbered from 31 up, each used in a single round.
  u32 next = vars + 1;
  machine_block* entry = block(f, "entry");
  for (u32 v = 1; v <= vars; ++v) emit(entry, MACHINE_OP_MOV, {V(v), I(static_cast<i64>(rng() % 1000))});
  std::vector<std::string>* labels = new std::vector<std::string>();
  // Blocks and jumps are given pointers into these strings, so the vector must not grow past its
  // reserve: moving a short string moves its characters too. A round adds two labels and advances
  // b by 2, so 40 blocks make 40 labels, well under the reserve of 82.
  labels->reserve(blocks * 2 + 2);
  auto pick = [&] { return 1 + rng() % vars; };
  u32 b = 0;
  while (b < blocks) {
    // About one round in four becomes a loop. The random numbers are drawn in program order, so an
    // extra draw anywhere changes everything generated after it.
    bool loop = rng() % 4 == 0;
    u32 counter = next++;
    // The comma expression adds the label first and then takes its pointer, all within the
    // argument. Without a loop this block stays empty and just falls into the body.
    machine_block* pre = block(f, (labels->emplace_back("pre" + std::to_string(b)), labels->back().c_str()));
    // The count is tested at the bottom of the body, so the body runs exactly 3 times: the counter
    // goes 3, 2, 1, 0 and the jump back needs it above 0.
    if (loop) emit(pre, MACHINE_OP_MOV, {V(counter), I(3)});
    labels->emplace_back("body" + std::to_string(b));
    const char* head = labels->back().c_str();
    machine_block* body = block(f, head);
    for (int k = 0; k < 6; ++k) {
      u32 a = pick(), c = pick();
      switch (rng() % 6) {
        case 0: emit(body, MACHINE_OP_ADD, {V(a), V(c)}); break;
        // Factors run from 1 to 7, never 0, which would wipe out the variable's history. 3 and 5
        // among them give the peephole pass multiplies it can write as lea.
        case 1: emit(body, MACHINE_OP_IMUL, {V(a), I(static_cast<i64>(rng() % 7) + 1)}); break;
        case 2: {
          // Computes a = a - c through a short-lived copy, the kind of move that coalescing can
          // merge away. Should a and c be the same variable, the result is 0, before and after the
          // compile alike.
          u32 t = next++;
          emit(body, MACHINE_OP_MOV, {V(t), V(a)});
          emit(body, MACHINE_OP_SUB, {V(t), V(c)});
          emit(body, MACHINE_OP_MOV, {V(a), V(t)});
          break;
        }
        case 3: emit(body, MACHINE_OP_XOR, {V(a), V(c)}); break;
        case 4:
          // Both arguments are copied to their fixed registers before the call, and the variables
          // not involved have to survive it, inside loops as well.
          emit(body, MACHINE_OP_MOV, {R(X64_REG_RCX), V(a)});
          emit(body, MACHINE_OP_MOV, {R(X64_REG_RDX), V(c)});
          emit(body, MACHINE_OP_CALL, {Sym("twice")});
          emit(body, MACHINE_OP_MOV, {V(a), R(X64_REG_RAX)});
          break;
        default: {
          u32 t = next++;
          emit(body, MACHINE_OP_MOV, {V(t), V(c)});
          // The shift works on a copy, so c keeps its value and a receives c / 8 rounded down,
          // taken as unsigned.
          emit(body, MACHINE_OP_SHR, {V(t), I(3)});
          emit(body, MACHINE_OP_ADD, {V(a), V(t)});
          break;
        }
      }
    }
    if (loop) {
      // Comes after the six random operations, which pick among variables 1 to 30 and so cannot
      // touch the counter.
      emit(body, MACHINE_OP_SUB, {V(counter), I(1)});
      emit(body, MACHINE_OP_CMP, {V(counter), I(0)});
      emit(body, MACHINE_OP_JCC, {L(head)}, X64_CC_G);
    }
    // Two blocks were made in this round. With entry and exit added, a request for 40 gives 42
    // blocks.
    b += 2;
  }
  machine_block* exit = block(f, "exit");
  u32 sum = next++;
  emit(exit, MACHINE_OP_MOV, {V(sum), I(0)});
  for (u32 v = 1; v <= vars; ++v) {
    // Folds the variables into sum = sum * 31 + v, modulo 2^64. This keeps the 30 variables live
    // to the end and makes their order count, so two swapped values show up. As 31 is odd, one
    // wrong variable cannot be multiplied away to nothing.
    emit(exit, MACHINE_OP_IMUL, {V(sum), I(31)});
    emit(exit, MACHINE_OP_ADD, {V(sum), V(v)});
  }
  emit(exit, MACHINE_OP_MOV, {R(X64_REG_RAX), V(sum)});
  emit(exit, MACHINE_OP_RET, {});
  // Tells later phases the first unused number, so that the registers they create do not collide
  // with those handed out here.
  f->next_vreg = next;
  // Labels must outlive the function: they are kept for the test's lifetime.
  static std::vector<std::unique_ptr<std::vector<std::string>>> keep;
  // Ownership of the raw pointer passes to the static list at this point, and the strings then
  // stay put: growing the list moves the pointers, not the vectors they point to.
  keep.emplace_back(labels);
}

TEST(BackEnd, GeneratedProgramsKeepTheirResults) {
  // The two sizes lie on either side of the allocator's switch at 384 blocks, so both ways of
  // building intervals are run.
  for (u32 blocks : {40u, 420u}) {
    for (u32 seed = 1; seed <= 4; ++seed) {
      module_fixture m;
      machine_function* f = m.function("gen");
      build_program(f, blocks, seed);
      // Guards the test's own purpose: should the threshold move, this fails instead of letting
      // both sizes quietly take the same path.
      EXPECT_EQ(regalloc_should_use_fast_linear_intervals(f), blocks > 384);
      // Has to run before the compile, which overwrites f; there is no second copy of the program
      // to compare with. A run that does not finish properly ends the test here, as its rax would
      // prove nothing.
      interp_result before = interpret(f, {}, 1000000);
      ASSERT_TRUE(before.ok) << before.error;
      comp_status s = compile_selected(f);
      ASSERT_EQ(s.code, 0u) << std::string(s.message.data, s.message.length);
      interp_result after = interpret(f, {}, 1000000);
      ASSERT_TRUE(after.ok) << after.error;
      // The expected value is not known in advance, just that it must not change. Size and seed
      // are printed because together they are enough to generate the failing program again.
      EXPECT_EQ(after.rax, before.rax) << "blocks " << blocks << " seed " << seed;
    }
  }
}

}  // namespace
}  // namespace korvex
