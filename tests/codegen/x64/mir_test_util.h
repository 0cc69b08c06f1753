// Helpers for building machine functions by hand in tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "codegen/x64/machine_ir.h"
#include "test_status.h"

namespace korvex::mir_test {

// These makers keep operand lists short. All fix the width at 64 bits except X, where 64 is only
// the default.
inline machine_operand R(u32 id) { return machine_operand_make_reg(id, 64); }
inline machine_operand X(u32 id, u32 width = 64) { return machine_operand_make_xmm(id, width); }
inline machine_operand V(u32 n) { return machine_operand_make_vreg(n, 64); }
inline machine_operand I(i64 v) { return machine_operand_make_imm(v, 64); }
inline machine_operand S(u32 slot) { return machine_operand_make_stack_slot(slot, 64); }
inline machine_operand L(const char* name) { return machine_operand_make_label(sv(name), 64); }
inline machine_operand Sym(const char* name) { return machine_operand_make_symbol(sv(name), 64); }
inline machine_operand M(u32 base, i32 disp) { return machine_operand_make_mem_indirect(base, disp, 64); }
// Like M, but the base is a virtual register number instead of a physical register.
inline machine_operand MV(u32 vreg, i32 disp) { return machine_operand_make_mem_vreg(vreg, disp, 64); }

// Builds an instruction locally and appends it; the block keeps its own copy, so the local one is
// disposed. A failed ASSERT_EQ leaves only this function, and the calling test carries on.
inline void emit(machine_block* block, u32 opcode, std::initializer_list<machine_operand> ops, u32 cond = 0) {
  machine_instruction instr;
  comp_status s;
  ASSERT_OK(machine_instruction_init(&s, &instr, static_cast<machine_opcode>(opcode)));
  instr.cond = cond;
  for (const machine_operand& op : ops) ASSERT_OK(machine_instruction_add_operand(&s, &instr, &op));
  s = machine_append_instr(&s, block, &instr);
  ASSERT_EQ(s.code, 0u);
  machine_instruction_dispose(&instr);
}

// A module with its own arena, disposed at the end of the test.
struct module_fixture {
  arena a{};
  machine_module module{};
  // The arena comes first because the module is initialised with it. Failures are only
  // expectations here, since fatal assertions cannot be used in a constructor.
  module_fixture() {
    comp_status s;
    EXPECT_OK(arena_init(&s, &a, 0));
    target_info t = target_get_default_x64_windows();
    EXPECT_OK(machine_module_init(&s, &module, &a, &t));
  }
  // Reverse order of construction: the module goes while its arena still exists.
  ~module_fixture() {
    machine_module_dispose(&module);
    arena_dispose(&a);
  }
  // The function belongs to the module, so the pointer must not outlive the fixture.
  machine_function* function(const char* name) {
    string_view n = sv(name);
    return machine_create_function(&module, &n);
  }
};

// Each call adds a new block, even for a label already in use.
inline machine_block* block(machine_function* f, const char* label) {
  string_view l = sv(label);
  return machine_create_block(f, &l);
}

inline machine_instruction* instr_at(machine_block* b, u64 i) {
  return vector_get<machine_instruction>(&b->instructions, i);
}

// Text of one block through the assembly printer, one line per instruction.
std::string block_text(const machine_function* f, const machine_block* b);
// Text of the whole function; the allocation tests add it to their failure messages.
std::string function_text(const machine_function* f);

}  // namespace korvex::mir_test
