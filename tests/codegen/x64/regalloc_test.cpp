#include <cstdlib>
#include <set>

#include "codegen/x64/machine_verify.h"
#include "codegen/x64/x64_frame.h"
#include "codegen/x64/x64_regalloc.h"
#include "mir_interpreter.h"
#include "mir_test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

// Runs allocation on f and checks the result is fully physical.
void allocate(machine_function* f) {
  x64_regalloc ra;
  comp_status s;
  ASSERT_OK(x64_regalloc_init(&s, &ra, nullptr));
  s = x64_regalloc_run(&s, &ra, f);
  x64_regalloc_dispose(&ra);
  ASSERT_EQ(s.code, 0u) << std::string(s.message.data, s.message.length);
  s = machine_verify_function(&s, f);
  ASSERT_EQ(s.code, 0u) << std::string(s.message.data, s.message.length) << "\n" << function_text(f);
}

u64 run(const machine_function* f, interp_state state = {}) {
  interp_result r = interpret(f, state);
  EXPECT_TRUE(r.ok) << r.error << "\n" << function_text(f);
  return r.rax;
}

void reserve_vregs(machine_function* f, u32 count) { f->next_vreg = count + 1; }

// A function "eleven" whose entry block holds eleven values live at once,
// multiplied into the first (11! = 39916800); the caller ends the block.
machine_block* product_of_eleven(machine_function* f) {
  reserve_vregs(f, 11);
  machine_block* b = block(f, "entry");
  for (u32 v = 1; v <= 11; ++v) emit(b, MACHINE_OP_MOV, {V(v), I(v)});
  for (u32 v = 2; v <= 11; ++v) emit(b, MACHINE_OP_IMUL, {V(1), V(v)});
  return b;
}

TEST(Regalloc, EveryFormLosesItsVirtualRegisters) {
  module_fixture m;
  machine_function* f = m.function("forms");
  reserve_vregs(f, 12);
  comp_status s;
  u32 slot = 0;
  ASSERT_OK(machine_function_add_stack_slot(&s, f, 16, 8, 0, &slot));
  machine_block* b = block(f, "entry");
  emit(b, MACHINE_OP_MOV, {V(1), R(X64_REG_RCX)});  // parameter copies at entry
  emit(b, MACHINE_OP_MOV, {V(2), R(X64_REG_RDX)});
  emit(b, MACHINE_OP_LEA, {V(3), S(slot)});
  emit(b, MACHINE_OP_STORE, {MV(3, 8), V(1)});
  emit(b, MACHINE_OP_LOAD, {V(4), MV(3, 8)});
  emit(b, MACHINE_OP_ADD, {V(4), V(2)});
  emit(b, MACHINE_OP_MOV, {V(5), I(3)});
  emit(b, MACHINE_OP_SHL, {V(4), V(5)});
  emit(b, MACHINE_OP_CMP, {V(4), I(100)});
  emit(b, MACHINE_OP_SETCC, {V(6)}, X64_CC_G);
  emit(b, MACHINE_OP_PUSH, {V(6)});
  emit(b, MACHINE_OP_POP, {V(7)});
  emit(b, MACHINE_OP_MOVQ, {X(X64_REG_XMM0), V(7)});
  emit(b, MACHINE_OP_MOVQ, {V(8), X(X64_REG_XMM0)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(4)});
  emit(b, MACHINE_OP_MOV, {V(9), I(7)});
  emit(b, MACHINE_OP_CQO, {});
  emit(b, MACHINE_OP_IDIV, {V(9)});
  emit(b, MACHINE_OP_ADD, {R(X64_REG_RAX), V(8)});
  emit(b, MACHINE_OP_RET, {});
  interp_state in;
  in.regs[X64_REG_RCX] = 5;
  in.regs[X64_REG_RDX] = 9;
  in.slots[slot] = 0;
  u64 before = run(f, in);
  allocate(f);
  EXPECT_EQ(run(f, in), before);
  EXPECT_EQ(before, (5 + 9) * 8 / 7 + 1);
}

// Twelve values live at once across a call: only seven registers survive the
// call, so the others are spilled, and all of them come back intact.
TEST(Regalloc, MoreLiveValuesThanRegistersAcrossACall) {
  module_fixture m;
  machine_function* f = m.function("pressure");
  reserve_vregs(f, 30);
  machine_block* b = block(f, "entry");
  for (u32 v = 1; v <= 12; ++v) emit(b, MACHINE_OP_MOV, {V(v), I(v * 1000 + v)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RCX), V(1)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RDX), V(2)});
  emit(b, MACHINE_OP_CALL, {Sym("twice")});
  emit(b, MACHINE_OP_MOV, {V(13), R(X64_REG_RAX)});
  emit(b, MACHINE_OP_MOV, {V(14), V(13)});
  for (u32 v = 1; v <= 12; ++v) {
    emit(b, MACHINE_OP_IMUL, {V(v), I(v)});
    emit(b, MACHINE_OP_ADD, {V(14), V(v)});
  }
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(14)});
  emit(b, MACHINE_OP_RET, {});
  u64 expected = 2 * 1001 + 2002;
  for (u64 v = 1; v <= 12; ++v) expected += (v * 1000 + v) * v;
  EXPECT_EQ(run(f), expected);
  allocate(f);
  EXPECT_EQ(run(f), expected);
  u32 spills = 0;
  for (u64 i = 0; i < f->stack_slots.count; ++i) spills += vector_get<machine_stack_slot>(&f->stack_slots, i)->is_spill;
  EXPECT_GE(spills, 5u);
}

// n (v3) is read at every iteration through a copy whose position is its last
// appearance; merging the copy into n would let `sub` destroy n.
TEST(Regalloc, CopyWhoseSourceLivesAcrossTheBackEdgeIsNotCoalesced) {
  module_fixture m;
  machine_function* f = m.function("loop");
  reserve_vregs(f, 6);
  machine_block* entry = block(f, "entry");
  emit(entry, MACHINE_OP_MOV, {V(1), I(0)});
  emit(entry, MACHINE_OP_MOV, {V(2), I(0)});
  emit(entry, MACHINE_OP_MOV, {V(3), I(10)});
  machine_block* loop = block(f, "loop");
  emit(loop, MACHINE_OP_ADD, {V(2), V(1)});
  emit(loop, MACHINE_OP_ADD, {V(1), I(1)});
  emit(loop, MACHINE_OP_MOV, {V(5), V(3)});
  emit(loop, MACHINE_OP_SUB, {V(5), V(1)});
  emit(loop, MACHINE_OP_CMP, {V(5), I(0)});
  emit(loop, MACHINE_OP_JCC, {L("loop")}, X64_CC_G);
  machine_block* exit = block(f, "exit");
  emit(exit, MACHINE_OP_MOV, {R(X64_REG_RAX), V(2)});
  emit(exit, MACHINE_OP_RET, {});
  EXPECT_EQ(run(f), 45u);
  allocate(f);
  EXPECT_EQ(run(f), 45u);
}

TEST(Regalloc, DeadSourceCopyIsCoalescedOnlyForSmallFunctions) {
  for (bool large : {false, true}) {
    module_fixture m;
    machine_function* f = m.function("copy");
    reserve_vregs(f, 3);
    machine_block* b = block(f, "entry");
    emit(b, MACHINE_OP_MOV, {V(1), I(4)});
    emit(b, MACHINE_OP_MOV, {V(2), V(1)});
    emit(b, MACHINE_OP_ADD, {V(2), I(1)});
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(2)});
    emit(b, MACHINE_OP_RET, {});
    if (large)
      for (int i = 0; i < 385; ++i) emit(block(f, "pad"), MACHINE_OP_NOP, {});
    EXPECT_EQ(regalloc_should_use_fast_linear_intervals(f), large);
    allocate(f);
    // Merged, the copy leaves nothing behind: the add follows the first move.
    EXPECT_EQ(instr_at(machine_function_block(f, 0), 1)->opcode, large ? (u32)MACHINE_OP_MOV : (u32)MACHINE_OP_ADD);
    EXPECT_EQ(run(f), 5u);
  }
}

// Large functions take position-only intervals; a loop must still keep a
// value read at its top alive until the back edge.
TEST(Regalloc, PositionOnlyIntervalsCoverLoops) {
  module_fixture m;
  machine_function* f = m.function("bigloop");
  reserve_vregs(f, 20);
  machine_block* entry = block(f, "entry");
  emit(entry, MACHINE_OP_MOV, {V(1), I(0)});
  emit(entry, MACHINE_OP_MOV, {V(2), I(3)});  // step, read only at the loop top
  machine_block* loop = block(f, "loop");
  emit(loop, MACHINE_OP_ADD, {V(1), V(2)});
  // Many short-lived values after the last read of v2 compete for registers.
  for (u32 v = 3; v <= 14; ++v) {
    emit(loop, MACHINE_OP_MOV, {V(v), I(v)});
    emit(loop, MACHINE_OP_ADD, {V(v), I(1)});
  }
  emit(loop, MACHINE_OP_CMP, {V(1), I(30)});
  emit(loop, MACHINE_OP_JCC, {L("loop")}, X64_CC_L);
  machine_block* exit = block(f, "exit");
  emit(exit, MACHINE_OP_MOV, {R(X64_REG_RAX), V(1)});
  emit(exit, MACHINE_OP_RET, {});
  for (int i = 0; i < 390; ++i) emit(block(f, "pad"), MACHINE_OP_NOP, {});
  ASSERT_TRUE(regalloc_should_use_fast_linear_intervals(f));
  EXPECT_EQ(run(f), 30u);
  allocate(f);
  EXPECT_EQ(run(f), 30u);
}

// A huge function takes the position-only path, which must cost memory and
// time in proportion to its size: twenty thousand blocks with a hundred
// thousand values would need half a gigabyte as a blocks-by-values bit matrix.
TEST(Regalloc, HugeFunctionNeedsNoBlockByValueMatrix) {
  module_fixture m;
  machine_function* f = m.function("huge");
  constexpr u32 kBlocks = 20000;
  reserve_vregs(f, kBlocks * 5 + 1);
  emit(block(f, "entry"), MACHINE_OP_MOV, {V(1), I(0)});
  u32 next = 2;
  for (u32 b = 0; b < kBlocks; ++b) {
    machine_block* blk = block(f, "b");
    for (u32 k = 0; k < 5; ++k, ++next) {
      emit(blk, MACHINE_OP_MOV, {V(next), I(k + 1)});
      emit(blk, MACHINE_OP_ADD, {V(1), V(next)});
    }
  }
  machine_block* exit = block(f, "exit");
  emit(exit, MACHINE_OP_MOV, {R(X64_REG_RAX), V(1)});
  emit(exit, MACHINE_OP_RET, {});
  ASSERT_TRUE(regalloc_should_use_fast_linear_intervals(f));
  allocate(f);
}

// Parameters still waiting in r8/r9, and call arguments already placed in
// them, must not be overwritten by values the allocator put there.
TEST(Regalloc, ArgumentRegistersAreNotHandedOutWhileInUse) {
  module_fixture m;
  machine_function* f = m.function("params");
  reserve_vregs(f, 12);
  machine_block* b = block(f, "entry");
  for (u32 v = 1; v <= 4; ++v) emit(b, MACHINE_OP_MOV, {V(v), I(v)});
  emit(b, MACHINE_OP_MOV, {V(5), R(X64_REG_R8)});
  emit(b, MACHINE_OP_MOV, {V(6), R(X64_REG_R9)});
  emit(b, MACHINE_OP_ADD, {V(5), V(6)});
  for (u32 v = 1; v <= 4; ++v) emit(b, MACHINE_OP_ADD, {V(5), V(v)});
  // A call sequence: r8 is written before r9's source is read.
  emit(b, MACHINE_OP_MOV, {V(7), I(11)});
  emit(b, MACHINE_OP_MOV, {V(8), I(22)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RCX), V(7)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_R8), V(5)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RDX), V(8)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_R9), V(7)});
  emit(b, MACHINE_OP_CALL, {Sym("twice")});
  emit(b, MACHINE_OP_MOV, {V(9), R(X64_REG_RAX)});
  emit(b, MACHINE_OP_ADD, {V(9), V(5)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(9)});
  emit(b, MACHINE_OP_RET, {});
  interp_state in;
  in.regs[X64_REG_R8] = 100;
  in.regs[X64_REG_R9] = 200;
  u64 expected = (2 * 11 + 22) + (100 + 200 + 1 + 2 + 3 + 4);
  EXPECT_EQ(run(f, in), expected);
  allocate(f);
  EXPECT_EQ(run(f, in), expected);
}

// rcx and rdx hold values too: eleven values live at once all get registers,
// without a spill slot. Where selection uses them itself (a shift count in
// cl, the high half of a division, call arguments) the values live across
// that use stay out of them, which the interpreter (a call there changes
// every volatile register) shows in the results.
TEST(Regalloc, RcxAndRdxHoldValuesAwayFromTheirFixedUses) {
  auto registers_named = [](const machine_function* f) {
    std::set<u64> regs;
    for (u64 b = 0; b < f->blocks.count; ++b) {
      machine_block* block = machine_function_block(f, b);
      for (u64 i = 0; i < block->instructions.count; ++i) {
        auto* instr = vector_get<machine_instruction>(&block->instructions, i);
        for (u64 k = 0; k < instr->operand_count; ++k) {
          const machine_operand* o = machine_instruction_operand(instr, k);
          if (o->kind == MACHINE_OPERAND_REG) regs.insert(static_cast<u64>(o->value));
        }
      }
    }
    return regs;
  };
  {
    module_fixture m;
    machine_function* f = m.function("eleven");
    machine_block* b = product_of_eleven(f);
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(1)});
    emit(b, MACHINE_OP_RET, {});
    allocate(f);
    EXPECT_EQ(run(f), 39916800u);
    EXPECT_EQ(f->stack_slots.count, 0u) << function_text(f);
    auto regs = registers_named(f);
    EXPECT_TRUE(regs.count(X64_REG_RCX) && regs.count(X64_REG_RDX)) << function_text(f);
  }
  {
    // Eight values live across a shift by cl and a division.
    module_fixture m;
    machine_function* f = m.function("fixed");
    reserve_vregs(f, 16);
    machine_block* b = block(f, "entry");
    for (u32 v = 1; v <= 8; ++v) emit(b, MACHINE_OP_MOV, {V(v), I(v)});
    emit(b, MACHINE_OP_MOV, {V(9), I(40)});
    emit(b, MACHINE_OP_MOV, {V(10), I(3)});
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RCX), V(10)});
    emit(b, MACHINE_OP_SHL, {V(9), R(X64_REG_RCX)});  // 320
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(9)});
    emit(b, MACHINE_OP_MOV, {R(X64_REG_R11), I(6)});
    emit(b, MACHINE_OP_CQO, {});
    emit(b, MACHINE_OP_IDIV, {R(X64_REG_R11)});
    // Only the quotient is read: nothing names rdx after the division.
    emit(b, MACHINE_OP_MOV, {V(11), R(X64_REG_RAX)});  // 53
    for (u32 v = 1; v <= 8; ++v) emit(b, MACHINE_OP_IMUL, {V(v), I(1000)});
    for (u32 v = 1; v <= 8; ++v) emit(b, MACHINE_OP_ADD, {V(11), V(v)});
    emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(11)});
    emit(b, MACHINE_OP_RET, {});
    const u64 expected = 53 + 36000;
    EXPECT_EQ(run(f), expected);
    allocate(f);
    EXPECT_EQ(run(f), expected);
  }
  // A value made after rcx is set for a call and read before the call: rcx
  // still holds the first argument there.
  module_fixture m;
  machine_function* f = m.function("arguments");
  reserve_vregs(f, 2);
  machine_block* b = block(f, "entry");
  emit(b, MACHINE_OP_MOV, {R(X64_REG_R8), I(1)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_R9), I(2)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RCX), I(11)});
  emit(b, MACHINE_OP_MOV, {V(1), I(5)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RDX), V(1)});
  emit(b, MACHINE_OP_CALL, {Sym("twice")});
  emit(b, MACHINE_OP_RET, {});
  EXPECT_EQ(run(f), 27u);
  allocate(f);
  EXPECT_EQ(run(f), 27u);
}

// One allocator serves function after function, keeping its buffers: the
// ranges where the first function uses rcx and rdx itself (arguments held
// over a run of instructions up to a call) must not keep the second
// function's values out of them. Eleven values live at once there, so a
// register held back by a stale range would cost a spill slot.
TEST(Regalloc, NextFunctionForgetsTheFixedRangesOfTheOneBefore) {
  module_fixture m;
  machine_function* first = m.function("arguments");
  reserve_vregs(first, 12);
  machine_block* a = block(first, "entry");
  emit(a, MACHINE_OP_MOV, {R(X64_REG_RCX), I(1)});
  emit(a, MACHINE_OP_MOV, {R(X64_REG_RDX), I(2)});
  for (u32 v = 1; v <= 12; ++v) emit(a, MACHINE_OP_MOV, {V(v), I(v)});
  for (u32 v = 2; v <= 12; ++v) emit(a, MACHINE_OP_ADD, {V(1), V(v)});
  emit(a, MACHINE_OP_MOV, {R(X64_REG_R8), V(1)});
  emit(a, MACHINE_OP_CALL, {Sym("three")});
  emit(a, MACHINE_OP_RET, {});
  machine_function* second = m.function("eleven");
  machine_block* b = product_of_eleven(second);
  // rcx of this function: its own range lies past every value but the result.
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RCX), V(1)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), R(X64_REG_RCX)});
  emit(b, MACHINE_OP_RET, {});

  x64_regalloc ra;
  comp_status s;
  ASSERT_OK(x64_regalloc_init(&s, &ra, nullptr));
  comp_status first_done = x64_regalloc_run(&s, &ra, first);
  comp_status second_done = x64_regalloc_run(&s, &ra, second);
  x64_regalloc_dispose(&ra);
  ASSERT_EQ(first_done.code, 0u) << std::string(first_done.message.data, first_done.message.length);
  ASSERT_EQ(second_done.code, 0u) << std::string(second_done.message.data, second_done.message.length);
  EXPECT_EQ(run(second), 39916800u);
  EXPECT_EQ(second->stack_slots.count, 0u) << function_text(second);
}

// A value copied out of a parameter register lives on in that register when
// nothing else needs it there, so the copy becomes mov rcx, rcx.
TEST(Regalloc, ParameterCopyKeepsItsRegister) {
  module_fixture m;
  machine_function* f = m.function("param");
  reserve_vregs(f, 2);
  machine_block* b = block(f, "entry");
  emit(b, MACHINE_OP_MOV, {V(1), R(X64_REG_RCX)});
  emit(b, MACHINE_OP_MOV, {V(2), I(3)});
  emit(b, MACHINE_OP_IMUL, {V(2), V(1)});
  emit(b, MACHINE_OP_ADD, {V(2), V(1)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(2)});
  emit(b, MACHINE_OP_RET, {});
  interp_state in;
  in.regs[X64_REG_RCX] = 5;
  allocate(f);
  EXPECT_EQ(run(f, in), 20u);
  EXPECT_NE(function_text(f).find("mov rcx, rcx"), std::string::npos) << function_text(f);
}

// A rewriting context with chosen registers and spills, for exact listings.
struct rewrite_fixture {
  module_fixture m;
  machine_function* f;
  machine_block* b;
  x64_regalloc ra{};
  rewrite_fixture() {
    f = m.function("rw");
    f->next_vreg = 10;
    b = block(f, "entry");
    comp_status s;
    EXPECT_OK(x64_regalloc_init(&s, &ra, nullptr));
    ra.slot_map_length = 10;
    ra.slot_map = static_cast<u32*>(std::calloc(10, sizeof(u32)));
    ra.reg_map = static_cast<u32*>(std::calloc(10, sizeof(u32)));
    ra.assignment_index = static_cast<u32*>(std::calloc(10, sizeof(u32)));
  }
  ~rewrite_fixture() { x64_regalloc_dispose(&ra); }
  void in_reg(u32 v, u32 reg) {
    comp_status s;
    ASSERT_OK(x64_regalloc_assign(&s, &ra, v, reg));
  }
  void spilled(u32 v) {
    comp_status s;
    u32 slot = 0;
    ASSERT_OK(regalloc_ensure_spill_slot(&s, &ra, f, v, &slot));
    vector_get<machine_stack_slot>(&f->stack_slots, slot - 1)->offset = -8 * static_cast<i32>(slot);
  }
  std::string rewrite(comp_status* s) {
    (void)regalloc_rewrite_function(s, &ra, f);  // the caller reads the status through its pointer
    return block_text(f, b);
  }
};

TEST(SpillRewrite, ExactSequences) {
  struct row {
    const char* name;
    u32 opcode;
    std::initializer_list<machine_operand> ops;
    u32 cond;
    const char* text;
  };
  // v1, v2 spilled (slots at -8, -16); v3 in rbx.
  const row rows[] = {
      {"add both spilled", MACHINE_OP_ADD, {V(1), V(2)}, 0,
       "    mov r10, [rbp-8]\n    mov r11, [rbp-16]\n    add r10, r11\n    mov [rbp-8], r10\n"},
      {"cmp both spilled", MACHINE_OP_CMP, {V(1), V(2)}, 0,
       "    mov r10, [rbp-8]\n    mov r11, [rbp-16]\n    cmp r10, r11\n"},
      {"cmp imm first", MACHINE_OP_CMP, {I(5), V(3)}, 0, "    mov r10, 5\n    cmp r10, rbx\n"},
      {"test imm stays", MACHINE_OP_TEST, {R(X64_REG_RBX), I(1)}, 0, "    test bl, 1\n"},
      {"test wide imm stays", MACHINE_OP_TEST, {R(X64_REG_RBX), I(4096)}, 0, "    test rbx, 4096\n"},
      {"cmp imm stays", MACHINE_OP_CMP, {R(X64_REG_RBX), I(1)}, 0, "    cmp rbx, 1\n"},
      {"mov imm to slot", MACHINE_OP_MOV, {V(1), I(7)}, 0, "    mov r10, 7\n    mov [rbp-8], r10\n"},
      {"shift", MACHINE_OP_SHL, {V(1), V(3)}, 0,
       "    mov r10, [rbp-8]\n    mov rcx, rbx\n    shl r10, rcx\n    mov [rbp-8], r10\n"},
      {"setcc reg", MACHINE_OP_SETCC, {V(3)}, X64_CC_E, "    sete rbx\n"},
      {"setcc spilled", MACHINE_OP_SETCC, {V(1)}, X64_CC_E, "    mov r10, 0\n    sete r10\n    mov [rbp-8], r10\n"},
      {"spilled base", MACHINE_OP_LOAD, {V(3), MV(1, 8)}, 0, "    mov r11, [rbp-8]\n    mov rbx, [r11+8]\n"},
      {"register base", MACHINE_OP_STORE, {MV(3, 8), V(1)}, 0, "    mov r10, [rbp-8]\n    mov [rbx+8], r10\n"},
      {"store imm", MACHINE_OP_STORE, {MV(3, 8), I(-7)}, 0, "    mov [rbx+8], -7\n"},
      {"spilled base and index", MACHINE_OP_LOAD, {V(3), machine_operand_with_index(MV(1, 8), 2, 1, 4)}, 0,
       "    mov r11, [rbp-8]\n    mov r10, [rbp-16]\n    mov rbx, [r11+r10*4+8]\n"},
      {"spilled index into a register base", MACHINE_OP_STORE,
       {machine_operand_with_index(MV(3, 0), 1, 1, 8), I(1)}, 0, "    mov r10, [rbp-8]\n    mov [rbx+r10*8], 1\n"},
      {"store wide imm", MACHINE_OP_STORE, {MV(3, 8), I(i64{1} << 40)}, 0,
       "    mov r10, 1099511627776\n    mov [rbx+8], r10\n"},
      {"store imm to symbol", MACHINE_OP_STORE, {Sym("g"), I(1)}, 0, "    mov r10, 1\n    mov g, r10\n"},
      {"copy spilled to spilled", MACHINE_OP_MOV, {V(1), V(2)}, 0, "    mov r10, [rbp-16]\n    mov [rbp-8], r10\n"},
      {"idiv spilled", MACHINE_OP_IDIV, {V(2)}, 0, "    mov r11, [rbp-16]\n    idiv r11\n"},
      {"pop spilled", MACHINE_OP_POP, {V(2)}, 0, "    pop r10\n    mov [rbp-16], r10\n"},
      {"symbol into reg", MACHINE_OP_MOV, {V(3), Sym("g")}, 0, "    mov rbx, g\n"},
  };
  for (const row& r : rows) {
    rewrite_fixture fx;
    fx.spilled(1);
    fx.spilled(2);
    fx.in_reg(3, X64_REG_RBX);
    emit(fx.b, r.opcode, r.ops, r.cond);
    comp_status s;
    std::string text = fx.rewrite(&s);
    EXPECT_EQ(s.code, 0u) << r.name;
    EXPECT_EQ(text, r.text) << r.name;
  }
}

TEST(SpillRewrite, RefusedForms) {
  struct row {
    u32 opcode;
    std::initializer_list<machine_operand> ops;
    const char* message;
  } rows[] = {
      {MACHINE_OP_POP, {S(1)}, "unsupported push/pop operand"},
      {MACHINE_OP_RESERVED, {}, "unsupported x64 opcode in spill regalloc"},
      {MACHINE_OP_ADD, {S(1), V(1)}, "binary op destination must be register or vreg"},
      {MACHINE_OP_MOV, {V(1), L("x")}, "unsupported spill materialization operand"},
      {MACHINE_OP_MOV, {I(1), V(1)}, "unsupported mov destination after spill lowering"},
  };
  for (const auto& r : rows) {
    rewrite_fixture fx;
    fx.spilled(1);
    emit(fx.b, r.opcode, r.ops);
    comp_status s;
    fx.rewrite(&s);
    EXPECT_EQ(s.code, 8u) << r.message;
    EXPECT_EQ(std::string(s.message.data, s.message.length), r.message);
  }
}

// A phi cycle saves one value in r10 across the copies; the rewriting of a
// spilled-to-spilled copy in between must take another scratch register.
TEST(SpillRewrite, ScratchAvoidsValuesSelectionKeepsInR10) {
  rewrite_fixture fx;
  fx.spilled(1);
  fx.spilled(2);
  emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_R10), V(1)});
  emit(fx.b, MACHINE_OP_MOV, {V(1), V(2)});
  emit(fx.b, MACHINE_OP_MOV, {V(2), R(X64_REG_R10)});
  comp_status s;
  EXPECT_EQ(fx.rewrite(&s),
            "    mov r10, [rbp-8]\n"
            "    mov r11, [rbp-16]\n"
            "    mov [rbp-8], r11\n"
            "    mov [rbp-16], r10\n");
}

// With r10 and r11 carrying values, rax is the last scratch register; a
// value written to rax for a later block (a return value before a jump)
// keeps it too, and then the spill code borrows a register the instruction
// does not use, saved in a slot of its own around it.
TEST(SpillRewrite, RaxIsScratchOnlyWhenFree) {
  for (bool rax_live_out : {false, true}) {
    rewrite_fixture fx;
    fx.spilled(1);
    fx.spilled(2);
    emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_R10), I(1)});
    emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_R11), I(2)});
    if (rax_live_out) emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_RAX), I(3)});
    emit(fx.b, MACHINE_OP_MOV, {V(1), V(2)});
    emit(fx.b, MACHINE_OP_PUSH, {R(X64_REG_R10)});
    emit(fx.b, MACHINE_OP_PUSH, {R(X64_REG_R11)});
    emit(fx.b, MACHINE_OP_JMP, {L("exit")});
    comp_status s;
    std::string text = fx.rewrite(&s);
    EXPECT_EQ(s.code, 0u);
    if (rax_live_out) {
      EXPECT_NE(text.find("    mov [rbp], rbx\n    mov rbx, [rbp-16]\n    mov [rbp-8], rbx\n    mov rbx, [rbp]\n"),
                std::string::npos)
          << text;
    } else {
      EXPECT_NE(text.find("    mov rax, [rbp-16]\n    mov [rbp-8], rax\n"), std::string::npos) << text;
    }
  }
}

// A store to a spilled base and index of a spilled value needs three
// registers; with r10, r11 and rax all carrying values, two are borrowed,
// never rbx, which holds a value the store reads.
TEST(SpillRewrite, BorrowedRegistersAvoidTheInstructionsOwn) {
  rewrite_fixture fx;
  fx.spilled(1);
  fx.spilled(2);
  fx.in_reg(3, X64_REG_RBX);
  emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_R10), I(1)});
  emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_R11), I(2)});
  emit(fx.b, MACHINE_OP_MOV, {R(X64_REG_RAX), I(3)});
  emit(fx.b, MACHINE_OP_STORE, {machine_operand_with_index(MV(1, 8), 2, 1, 4), V(3)});
  emit(fx.b, MACHINE_OP_PUSH, {R(X64_REG_R10)});
  emit(fx.b, MACHINE_OP_PUSH, {R(X64_REG_R11)});
  emit(fx.b, MACHINE_OP_JMP, {L("exit")});
  comp_status s;
  std::string text = fx.rewrite(&s);
  EXPECT_EQ(s.code, 0u);
  EXPECT_NE(text.find("    mov [rbp], rsi\n    mov [rbp], rdi\n    mov rsi, [rbp-8]\n    mov rdi, [rbp-16]\n"
                      "    mov [rsi+rdi*4+8], rbx\n    mov rsi, [rbp]\n    mov rdi, [rbp]\n"),
            std::string::npos)
      << text;
}

TEST(Regalloc, SpillSlotsAreColouredAndNumberedAfterSelectionSlots) {
  module_fixture m;
  machine_function* f = m.function("slots");
  comp_status s;
  u32 own = 0;
  ASSERT_OK(machine_function_add_stack_slot(&s, f, 8, 8, 0, &own));
  x64_regalloc ra;
  ASSERT_OK(x64_regalloc_init(&s, &ra, nullptr));
  f->next_vreg = 10;
  ra.slot_map_length = 10;
  ra.slot_map = static_cast<u32*>(std::calloc(10, sizeof(u32)));
  regalloc_free_slot* list = nullptr;
  u64 count = 0, capacity = 0;
  live_interval a{1, 0, 5, 0, 0, 0, 0}, b{2, 3, 9, 0, 0, 0, 0}, c{3, 6, 12, 0, 0, 0, 0};
  ASSERT_OK(regalloc_allocate_spill_slot_colored(&s, &ra, f, &list, &count, &capacity, &a));
  ASSERT_OK(regalloc_allocate_spill_slot_colored(&s, &ra, f, &list, &count, &capacity, &b));
  ASSERT_OK(regalloc_allocate_spill_slot_colored(&s, &ra, f, &list, &count, &capacity, &c));
  EXPECT_EQ(a.spill_slot, 2u);
  EXPECT_EQ(b.spill_slot, 3u);
  EXPECT_EQ(c.spill_slot, 2u);  // a ended before c started
  EXPECT_EQ(ra.slot_map[3], 2u);
  std::free(list);
  x64_regalloc_dispose(&ra);
}

// Virtual registers numbered past next_vreg (or a next_vreg of 0) get no
// interval; they live in spill slots and the function still computes.
TEST(Regalloc, VirtualRegistersOutsideTheCountLiveInSlots) {
  module_fixture m;
  machine_function* f = m.function("odd");
  f->next_vreg = 0;
  machine_block* b = block(f, "entry");
  emit(b, MACHINE_OP_MOV, {V(40), I(6)});
  emit(b, MACHINE_OP_MOV, {V(41), V(40)});
  emit(b, MACHINE_OP_IMUL, {V(41), I(7)});
  emit(b, MACHINE_OP_MOV, {R(X64_REG_RAX), V(41)});
  emit(b, MACHINE_OP_RET, {});
  allocate(f);
  EXPECT_EQ(run(f), 42u);
}

TEST(Regalloc, SizeTest) {
  module_fixture m;
  machine_function* f = m.function("size");
  for (int i = 0; i < 300; ++i) block(f, "b");
  f->next_vreg = 4000;
  EXPECT_FALSE(regalloc_should_use_fast_linear_intervals(f));
  f->next_vreg = 4001;
  EXPECT_TRUE(regalloc_should_use_fast_linear_intervals(f));
}

}  // namespace
}  // namespace korvex
