// Slot sharing on functions built by hand: which slots end up in one
// place, and what the rewritten function holds.
#include <string>
#include <vector>

#include "codegen/x64/x64_slot_share.h"
#include "mir_test_util.h"
#include "test_status.h"

namespace korvex {
namespace {

using namespace mir_test;

u32 add_slot(machine_function* f, u32 size, u32 align = 8, u8 is_spill = 0) {
  comp_status s;
  u32 id = 0;
  EXPECT_OK(machine_function_add_stack_slot(&s, f, size, align, is_spill, &id));
  return id;
}

machine_operand S32(u32 slot) { return machine_operand_make_stack_slot(slot, 32); }

// A lifetime marker, as selection makes it (the function notes that it has
// markers).
void mark(machine_function* f, machine_block* b, u32 opcode, u32 slot) {
  f->flags |= MACHINE_FUNCTION_LIFETIMES;
  emit(b, opcode, {S(slot)});
}

// Shares the slots of `set` and gives the slot every slot operand names
// afterwards, in instruction order.
std::vector<i64> share(machine_function* f, x64_slot_set set = X64_SLOTS_OBJECTS) {
  comp_status s;
  EXPECT_OK(x64_slots_share(&s, f, set));
  std::vector<i64> ids;
  for (u64 b = 0; b < f->blocks.count; ++b) {
    machine_block* block = machine_function_block(f, b);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      EXPECT_NE(instr->opcode, MACHINE_OP_LIFETIME_START);
      EXPECT_NE(instr->opcode, MACHINE_OP_LIFETIME_END);
      for (u64 k = 0; k < instr->operand_count; ++k)
        if (instr->operands[k].kind == MACHINE_OPERAND_STACK_SLOT) ids.push_back(instr->operands[k].value);
    }
  }
  return ids;
}

const machine_stack_slot& slot_at(machine_function* f, u64 i) { return *vector_get<machine_stack_slot>(&f->stack_slots, i); }

// Two block-scope objects one after the other take one place, as large and
// as aligned as the larger needs; the markers go.
TEST(SlotShare, ObjectsOfDisjointScopesShareOnePlace) {
  module_fixture m;
  machine_function* f = m.function("f");
  u32 a = add_slot(f, 24), b = add_slot(f, 16, 16);
  machine_block* b0 = block(f, "");
  mark(f, b0, MACHINE_OP_LIFETIME_START, a);
  emit(b0, MACHINE_OP_LEA, {R(X64_REG_RCX), S(a)});
  emit(b0, MACHINE_OP_CALL, {Sym("use")});
  mark(f, b0, MACHINE_OP_LIFETIME_END, a);
  mark(f, b0, MACHINE_OP_LIFETIME_START, b);
  emit(b0, MACHINE_OP_LEA, {R(X64_REG_RCX), S(b)});
  emit(b0, MACHINE_OP_CALL, {Sym("use")});
  mark(f, b0, MACHINE_OP_LIFETIME_END, b);
  emit(b0, MACHINE_OP_RET, {});
  EXPECT_EQ(share(f), (std::vector<i64>{1, 1}));
  ASSERT_EQ(f->stack_slots.count, 1u);
  EXPECT_EQ(slot_at(f, 0).id, 1u);
  EXPECT_EQ(slot_at(f, 0).size, 24u);
  EXPECT_EQ(slot_at(f, 0).align, 16u);
  EXPECT_EQ(machine_function_block(f, 0)->instructions.count, 5u);
}

// Nested scopes overlap; an object whose address escapes and that no
// marker ends lives to the end; one that ends on one path only lives on
// along the other.
TEST(SlotShare, OverlappingLifetimesKeepTheirPlaces) {
  {
    module_fixture m;
    machine_function* f = m.function("nested");
    u32 a = add_slot(f, 16), b = add_slot(f, 16);
    machine_block* b0 = block(f, "");
    mark(f, b0, MACHINE_OP_LIFETIME_START, a);
    emit(b0, MACHINE_OP_LEA, {R(X64_REG_RBX), S(a)});
    mark(f, b0, MACHINE_OP_LIFETIME_START, b);
    emit(b0, MACHINE_OP_LEA, {R(X64_REG_RCX), S(b)});
    emit(b0, MACHINE_OP_CALL, {Sym("use")});
    mark(f, b0, MACHINE_OP_LIFETIME_END, b);
    emit(b0, MACHINE_OP_MOV, {R(X64_REG_RCX), R(X64_REG_RBX)});
    emit(b0, MACHINE_OP_CALL, {Sym("use")});
    mark(f, b0, MACHINE_OP_LIFETIME_END, a);
    emit(b0, MACHINE_OP_RET, {});
    EXPECT_EQ(share(f), (std::vector<i64>{1, 2}));
  }
  {
    module_fixture m;
    machine_function* f = m.function("escapes");
    u32 a = add_slot(f, 16), b = add_slot(f, 8);
    machine_block* b0 = block(f, "");
    emit(b0, MACHINE_OP_LEA, {R(X64_REG_RBX), S(a)});
    emit(b0, MACHINE_OP_STORE, {S(b), R(X64_REG_RCX)});
    emit(b0, MACHINE_OP_LOAD, {R(X64_REG_RAX), S(b)});
    emit(b0, MACHINE_OP_RET, {});
    EXPECT_EQ(share(f), (std::vector<i64>{1, 2, 2}));
  }
  {
    module_fixture m;
    machine_function* f = m.function("one_path");
    u32 a = add_slot(f, 16), b = add_slot(f, 16);
    machine_block* b0 = block(f, "");
    mark(f, b0, MACHINE_OP_LIFETIME_START, a);
    emit(b0, MACHINE_OP_LEA, {R(X64_REG_RBX), S(a)});
    emit(b0, MACHINE_OP_JCC, {L("keep")}, X64_CC_E);
    machine_block* b1 = block(f, "gone");
    mark(f, b1, MACHINE_OP_LIFETIME_END, a);
    emit(b1, MACHINE_OP_RET, {});
    machine_block* b2 = block(f, "keep");
    mark(f, b2, MACHINE_OP_LIFETIME_START, b);
    emit(b2, MACHINE_OP_LEA, {R(X64_REG_RCX), S(b)});
    emit(b2, MACHINE_OP_CALL, {Sym("use")});
    mark(f, b2, MACHINE_OP_LIFETIME_END, b);
    emit(b2, MACHINE_OP_RET, {});
    EXPECT_EQ(share(f), (std::vector<i64>{1, 2}));
  }
}

// Lifetimes are measured along the code's flow, not its layout: each arm
// of a branch ends its object in a join block that the layout puts after
// the other arm (as a switch's cases are laid out before their joins), and
// the two objects still take one place. An object that lives across both
// arms keeps its own.
TEST(SlotShare, ArmsWhoseJoinsStandAfterOtherArmsShare) {
  for (bool across : {false, true}) {
    module_fixture m;
    machine_function* f = m.function("f");
    u32 a = add_slot(f, 16), b = add_slot(f, 16), c = across ? add_slot(f, 16) : 0;
    machine_block* b0 = block(f, "");
    if (across) {
      mark(f, b0, MACHINE_OP_LIFETIME_START, c);
      emit(b0, MACHINE_OP_LEA, {R(X64_REG_RBX), S(c)});
    }
    emit(b0, MACHINE_OP_JCC, {L("second")}, X64_CC_E);
    machine_block* first = block(f, "first");
    mark(f, first, MACHINE_OP_LIFETIME_START, a);
    emit(first, MACHINE_OP_LEA, {R(X64_REG_RCX), S(a)});
    emit(first, MACHINE_OP_CALL, {Sym("use")});
    emit(first, MACHINE_OP_JMP, {L("first_join")});
    machine_block* second = block(f, "second");
    mark(f, second, MACHINE_OP_LIFETIME_START, b);
    emit(second, MACHINE_OP_LEA, {R(X64_REG_RCX), S(b)});
    emit(second, MACHINE_OP_CALL, {Sym("use")});
    emit(second, MACHINE_OP_JMP, {L("second_join")});
    machine_block* first_join = block(f, "first_join");
    emit(first_join, MACHINE_OP_LEA, {R(X64_REG_RCX), S(a)});
    emit(first_join, MACHINE_OP_CALL, {Sym("use")});
    mark(f, first_join, MACHINE_OP_LIFETIME_END, a);
    emit(first_join, MACHINE_OP_JMP, {L("exit")});
    machine_block* second_join = block(f, "second_join");
    emit(second_join, MACHINE_OP_LEA, {R(X64_REG_RCX), S(b)});
    emit(second_join, MACHINE_OP_CALL, {Sym("use")});
    mark(f, second_join, MACHINE_OP_LIFETIME_END, b);
    machine_block* exit = block(f, "exit");
    if (across) {
      emit(exit, MACHINE_OP_MOV, {R(X64_REG_RCX), R(X64_REG_RBX)});
      emit(exit, MACHINE_OP_CALL, {Sym("use")});
      mark(f, exit, MACHINE_OP_LIFETIME_END, c);
    }
    emit(exit, MACHINE_OP_RET, {});
    if (across)
      EXPECT_EQ(share(f), (std::vector<i64>{2, 1, 1, 1, 1}));
    else
      EXPECT_EQ(share(f), (std::vector<i64>{1, 1, 1, 1}));
    EXPECT_EQ(f->stack_slots.count, across ? 2u : 1u);
  }
}

// A slot whose address is never taken is live from a write of all of it to
// its last read: a value kept across a loop holds its place, values of one
// turn of the loop share theirs; a write of part of a slot ends nothing.
TEST(SlotShare, ReadsAndWholeWritesBoundSlotsWithoutMarkers) {
  struct shape {
    const char* name;
    bool partial;      // the loop's first write of `a` is 32 bits of its 64
    bool across_loop;  // `c`, written before the loop, is read after it
    std::vector<i64> expected;
  };
  const shape shapes[] = {
      {"whole writes", false, false, {1, 1, 1, 1}},
      {"partial write", true, false, {1, 1, 2, 2}},
      {"across the loop", false, true, {2, 1, 1, 1, 1, 2}},
  };
  for (const shape& c : shapes) {
    module_fixture m;
    machine_function* f = m.function("f");
    u32 a = add_slot(f, 8, 8, 1), b = add_slot(f, 8, 8, 1), d = c.across_loop ? add_slot(f, 8, 8, 1) : 0;
    machine_block* b0 = block(f, "");
    if (c.across_loop) emit(b0, MACHINE_OP_MOV, {S(d), R(X64_REG_RCX)});
    machine_block* loop = block(f, "loop");
    emit(loop, MACHINE_OP_MOV, {c.partial ? S32(a) : S(a), R(X64_REG_RBX)});
    emit(loop, MACHINE_OP_ADD, {R(X64_REG_RBX), S(a)});
    emit(loop, MACHINE_OP_MOV, {S(b), R(X64_REG_RBX)});
    emit(loop, MACHINE_OP_ADD, {R(X64_REG_RBX), S(b)});
    emit(loop, MACHINE_OP_JCC, {L("loop")}, X64_CC_NE);
    machine_block* exit = block(f, "exit");
    if (c.across_loop) emit(exit, MACHINE_OP_MOV, {R(X64_REG_RAX), S(d)});
    emit(exit, MACHINE_OP_RET, {});
    EXPECT_EQ(share(f, X64_SLOTS_SPILLS), c.expected) << c.name;
  }
}

// Each run shares its own set: spill slots among themselves after
// allocation, leaving selection's slots as they are.
TEST(SlotShare, EachRunSharesItsOwnSet) {
  module_fixture m;
  machine_function* f = m.function("f");
  u32 a = add_slot(f, 8), b = add_slot(f, 8), c = add_slot(f, 8, 8, 1), d = add_slot(f, 8, 8, 1);
  machine_block* b0 = block(f, "");
  for (u32 slot : {a, b, c, d}) {
    emit(b0, MACHINE_OP_MOV, {S(slot), R(X64_REG_RCX)});
    emit(b0, MACHINE_OP_MOV, {R(X64_REG_RAX), S(slot)});
  }
  emit(b0, MACHINE_OP_RET, {});
  EXPECT_EQ(share(f, X64_SLOTS_SPILLS), (std::vector<i64>{1, 1, 2, 2, 3, 3, 3, 3}));
  EXPECT_EQ(f->stack_slots.count, 3u);
  EXPECT_EQ(slot_at(f, 2).is_spill, 1u);
}

// A slot nothing accesses (nothing names it, or only its markers: its
// object was optimised away) takes no place, and the ids stay dense.
TEST(SlotShare, SlotsNothingAccessesGo) {
  module_fixture m;
  machine_function* f = m.function("f");
  add_slot(f, 64);
  u32 b = add_slot(f, 8);
  u32 c = add_slot(f, 32);
  machine_block* b0 = block(f, "");
  mark(f, b0, MACHINE_OP_LIFETIME_START, c);
  emit(b0, MACHINE_OP_LEA, {R(X64_REG_RCX), S(b)});
  mark(f, b0, MACHINE_OP_LIFETIME_END, c);
  emit(b0, MACHINE_OP_RET, {});
  EXPECT_EQ(share(f), (std::vector<i64>{1}));
  ASSERT_EQ(f->stack_slots.count, 1u);
  EXPECT_EQ(slot_at(f, 0).size, 8u);
}

// After a call of setjmp every slot keeps its own place (a second return
// may read what the way to longjmp never does); the markers still go.
TEST(SlotShare, ACallThatReturnsTwiceSharesNothing) {
  module_fixture m;
  machine_function* f = m.function("f");
  u32 a = add_slot(f, 16), b = add_slot(f, 16);
  machine_block* b0 = block(f, "");
  emit(b0, MACHINE_OP_CALL, {Sym("_setjmp")});
  for (u32 slot : {a, b}) {
    mark(f, b0, MACHINE_OP_LIFETIME_START, slot);
    emit(b0, MACHINE_OP_LEA, {R(X64_REG_RCX), S(slot)});
    mark(f, b0, MACHINE_OP_LIFETIME_END, slot);
  }
  emit(b0, MACHINE_OP_RET, {});
  EXPECT_EQ(share(f), (std::vector<i64>{1, 2}));
  EXPECT_EQ(machine_function_block(f, 0)->instructions.count, 4u);
}

TEST(SlotShare, RoutinesThatReturnTwice) {
  for (const char* name : {"setjmp", "_setjmp", "__imp__setjmp", "_setjmpex", "sigsetjmp", "__sigsetjmp", "vfork",
                           "getcontext", "savectx"})
    EXPECT_TRUE(x64_slots_returns_twice(sv(name))) << name;
  for (const char* name : {"longjmp", "setjmpx", "my_setjmp", "", "_"}) EXPECT_FALSE(x64_slots_returns_twice(sv(name))) << name;
}

}  // namespace
}  // namespace korvex
