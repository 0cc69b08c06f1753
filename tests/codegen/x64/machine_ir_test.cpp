/*
 * Exercises the structures that hold machine code: how a function numbers its blocks, stack slots
 * and virtual registers, who owns an instruction's operands, and what the opcode table and operand
 * predicates answer. Tests that need a function take one from module_fixture, which owns the arena
 * and the module; the others work on instructions and operands held in local variables. Refused
 * calls are recognised by status code 2, seen here for null arguments and for a fourth operand.
 */
#include "mir_test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

TEST(MachineIr, CreationNumbersBlocksSlotsAndVregs) {
  module_fixture m;
  machine_function* f = m.function("f");
  ASSERT_NE(f, nullptr);
  // Virtual registers count from 1, and next_vreg is the number handed out next, so the two calls
  // further down return 1 and 2.
  EXPECT_EQ(f->next_vreg, 1u);
  // Blocks count from 0 in creation order. All three carry the label "L", so creating a block does
  // not require a unique label.
  for (u32 i = 0; i < 3; ++i) {
    machine_block* b = block(f, "L");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->index, i);
  }
  EXPECT_EQ(machine_function_new_vreg(f), 1u);
  EXPECT_EQ(machine_function_new_vreg(f), 2u);
  comp_status s;
  u32 id = 0;
  // Slot ids count from 1. Only the third slot gets the spill flag, which shows that the lookup by
  // id below reaches the right entry; id 4 is one past the last and gives null.
  for (u32 n = 1; n <= 3; ++n) {
    ASSERT_OK(machine_function_add_stack_slot(&s, f, 8, 8, n == 3, &id));
    EXPECT_EQ(id, n);
  }
  EXPECT_EQ(machine_function_find_stack_slot(f, 3)->is_spill, 1);
  EXPECT_EQ(machine_function_find_stack_slot(f, 4), nullptr);
  EXPECT_EQ(m.module.functions.count, 1u);
}

TEST(MachineIr, AppendCopiesAndCloneKeepsFields) {
  module_fixture m;
  machine_function* f = m.function("f");
  machine_block* b = block(f, "entry");
  machine_instruction instr;
  comp_status s;
  ASSERT_OK(machine_instruction_init(&s, &instr, MACHINE_OP_JCC));
  instr.cond = X64_CC_L;
  instr.span = text_span{2, 10, 20};
  machine_operand label = L("L1");
  ASSERT_OK(machine_instruction_add_operand(&s, &instr, &label));
  ASSERT_OK(machine_append_instr(&s, b, &instr));
  // The block owns an independent copy.
  machine_instruction_operand(&instr, 0)->width = 7;
  // The source was changed to width 7 and is disposed before the stored instruction is read, so an
  // operand shared between the two would show up in the checks below as something other than 64.
  machine_instruction_dispose(&instr);
  machine_instruction* stored = instr_at(b, 0);
  EXPECT_EQ(stored->opcode, MACHINE_OP_JCC);
  EXPECT_EQ(stored->cond, X64_CC_L);
  EXPECT_EQ(stored->span.end, 20u);
  EXPECT_EQ(machine_instruction_operand(stored, 0)->width, 64u);
  machine_instruction copy = machine_instruction_clone(stored);
  EXPECT_EQ(machine_instruction_operand_count(&copy), 1u);
  EXPECT_TRUE(sv_equal(machine_instruction_operand(&copy, 0)->name, sv("L1")));
  machine_instruction_dispose(&copy);

  // An instruction without operands must survive cloning too: the count stays 0 and asking for
  // operand 0 gives null.
  machine_instruction empty;
  ASSERT_OK(machine_instruction_init(&s, &empty, MACHINE_OP_RET));
  machine_instruction empty_copy = machine_instruction_clone(&empty);
  EXPECT_EQ(machine_instruction_operand_count(&empty_copy), 0u);
  EXPECT_EQ(machine_instruction_operand(&empty_copy, 0), nullptr);
  machine_instruction_dispose(&empty_copy);
  machine_instruction_dispose(&empty);

  // The failure is reported twice: the returned status carries the code, and the status passed in
  // carries the message, which names the refusing function.
  EXPECT_EQ(machine_append_instr(&s, nullptr, stored).code, 2u);
  EXPECT_TRUE(sv_equal(s.message, sv("machine_append_instr")));
}

// Operands live in the instruction: three fit, a fourth is refused and
// leaves the three as they were.
TEST(MachineIr, InstructionHoldsAtMostThreeOperands) {
  machine_instruction instr;
  comp_status s;
  ASSERT_OK(machine_instruction_init(&s, &instr, MACHINE_OP_IMUL));
  const machine_operand ops[4] = {R(X64_REG_RAX), R(X64_REG_RCX), I(5), I(6)};
  // The returned status is stored in s first because comp_status_is_ok takes an address.
  for (u32 k = 0; k < 3; ++k) EXPECT_TRUE(comp_status_is_ok(&(s = machine_instruction_add_operand(&s, &instr, &ops[k]))));
  EXPECT_EQ(machine_instruction_add_operand(&s, &instr, &ops[3]).code, 2u);
  ASSERT_EQ(machine_instruction_operand_count(&instr), 3u);
  EXPECT_EQ(machine_instruction_operand(&instr, 2)->value, 5);
  EXPECT_EQ(machine_instruction_operand(&instr, 3), nullptr);
  // A null operand is skipped and leaves no gap: register, null, immediate gives a count of 2,
  // with the immediate at index 1.
  machine_instruction made = machine_instruction_make(MACHINE_OP_MOV, text_span{1, 2, 3}, 0, &ops[0], nullptr, &ops[2]);
  ASSERT_EQ(made.operand_count, 2u);
  EXPECT_EQ(made.operands[1].kind, MACHINE_OPERAND_IMM);
  EXPECT_EQ(made.span.end, 3u);
}

// The opcodes whose facts the passes used to keep in lists of their own,
// which disagreed: the table's one answer for each.
TEST(MachineIr, OpcodeTableAnswersWhereThePassesDisagreed) {
  struct row {
    machine_opcode opcode;
    bool writes_dst;
    u8 reads;
    machine_flags_use flags;
  };
  const row rows[] = {
      {MACHINE_OP_POP, true, MACHINE_READS_NONE, MACHINE_FLAGS_NONE},     // written, never read
      {MACHINE_OP_FCMP, false, MACHINE_READS_ALL, MACHINE_FLAGS_SET},     // a compare writes no operand
      {MACHINE_OP_SETCC, true, MACHINE_READS_FIRST, MACHINE_FLAGS_USE},   // only the low byte is written
      {MACHINE_OP_STORE, true, MACHINE_READS_ALL, MACHINE_FLAGS_NONE},    // a memory destination
      {MACHINE_OP_FNEG, true, MACHINE_READS_FIRST, MACHINE_FLAGS_NONE},   // negates in place
      {MACHINE_OP_CALL, false, MACHINE_READS_ALL, MACHINE_FLAGS_SET},     // the callee leaves the flags changed
      {MACHINE_OP_MUL, false, MACHINE_READS_ALL, MACHINE_FLAGS_SET},
  };
  // Each check prints the opcode's name, since the line number alone would not tell which row
  // failed.
  for (const row& r : rows) {
    const machine_op_info& op = machine_op(r.opcode);
    EXPECT_EQ(op.writes_dst, r.writes_dst) << op.name;
    EXPECT_EQ(op.reads, r.reads) << op.name;
    EXPECT_EQ(op.flags, r.flags) << op.name;
  }
  // DIV takes rdx as the high half of its dividend, CQO changes rdx but leaves rax alone, and a
  // Windows x64 call may destroy r11 but must preserve rbx.
  EXPECT_TRUE(machine_op(MACHINE_OP_DIV).implicit_reads & machine_register_bit(X64_REG_RDX));
  EXPECT_FALSE(machine_op(MACHINE_OP_CQO).implicit_writes & machine_register_bit(X64_REG_RAX));
  EXPECT_TRUE(machine_op(MACHINE_OP_CALL).implicit_writes & machine_register_bit(X64_REG_R11));
  EXPECT_FALSE(machine_op(MACHINE_OP_CALL).implicit_writes & machine_register_bit(X64_REG_RBX));
  // MACHINE_OP_COUNT is no real opcode; looking it up still yields an entry, named "invalid".
  EXPECT_STREQ(machine_op(MACHINE_OP_COUNT).name, "invalid");
  EXPECT_STREQ(machine_op(MACHINE_OP_IMUL_WIDE).name, "imul_wide");
}

TEST(MachineIr, PredicatesAndDoubleDispose) {
  machine_operand slot = S(1), reg = R(X64_REG_RAX), vreg = V(3), sym = Sym("g"), imm = I(1);
  EXPECT_TRUE(machine_operand_is_memory_like(&slot));
  EXPECT_TRUE(machine_operand_is_memory_like(&sym));
  EXPECT_FALSE(machine_operand_is_memory_like(&reg));
  EXPECT_TRUE(machine_operand_is_register_like(&vreg));
  EXPECT_FALSE(machine_operand_is_register_like(&imm));
  // A null operand is accepted and answered with false.
  EXPECT_FALSE(machine_operand_is_register_like(nullptr));
  for (u32 op = 0; op <= 40; ++op) {
    // The expected set is written as raw opcode numbers, so renumbering the opcodes means updating
    // this line. Every other number from 0 to 40, including 0 itself, must answer false.
    bool expected = (op >= 1 && op <= 7) || (op >= 11 && op <= 16) || (op >= 28 && op <= 32) || op == 34 || op == 36;
    EXPECT_EQ(machine_opcode_writes_binary_dst(op), expected) << op;
  }
  module_fixture m;
  block(m.function("f"), "");
  // Disposing must be repeatable: the module is disposed twice here and a third time by the
  // fixture's destructor.
  machine_module_dispose(&m.module);
  machine_module_dispose(&m.module);
  EXPECT_EQ(m.module.functions.count, 0u);
  comp_status s;
  EXPECT_EQ(machine_module_init(&s, nullptr, nullptr, nullptr).code, 2u);
}

}  // namespace
}  // namespace korvex
