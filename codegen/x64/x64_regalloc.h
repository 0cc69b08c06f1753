// Register allocation: live intervals, linear scan over the general-purpose
// registers and, for float values, the XMM registers, copy coalescing, coloured spill slots, and the rewriting that
// leaves no virtual register behind.
#pragma once

#include "codegen/x64/machine_ir.h"

namespace korvex {

struct live_interval {
  u32 vreg;          // 0 while the virtual register has not been seen
  u32 start;         // first position covered
  u32 end;           // last position covered (inclusive)
  u8 crosses_call;   // a call lies inside [start, end)
  u32 reg;           // assigned register, 0 when spilled
  u32 spill_slot;    // slot id when spilled
  u64 blocked_mask;  // bit r: register r is written as a fixed register while this value lives
};

// {vreg, register id} in the assignments, {vreg, slot id} in the bindings.
struct regalloc_pair {
  u32 vreg;
  u32 value;
};

struct regalloc_workspace;

struct x64_regalloc {
  korvex::arena* allocator;
  vector spill_bindings;  // regalloc_pair {vreg, slot}
  vector assignments;     // regalloc_pair {vreg, reg}; reg 0: lost its register to spilling
  u32* slot_map;          // slot id by vreg number (0: none yet); fast path in front of the bindings
  u32 slot_map_length;
  u32* reg_map;           // register by vreg number (0: none), same length; mirrors the assignments
  u32* assignment_index;  // 1 + index of the vreg's pair in the assignments (0: none), same length
  u32* binding_index;     // 1 + index of the vreg's pair in the spill bindings (0: none), same length
  u8* float_class;        // 1: the vreg holds a float and lives in an XMM register or slot, same length
  u32 map_capacity;       // entries the five maps above have room for (slot_map_length are in use)
  regalloc_workspace* work;  // buffers kept from function to function (owned)
  // Minimum tree over the ends of the free-slot list of spill colouring, so
  // the first reusable slot is found without walking the list; rebuilt
  // whenever the list it mirrors (pointer and count) is not the one given.
  u32* free_slot_tree;
  u64 free_slot_tree_leaves;
  const void* free_slot_tree_list;
  u64 free_slot_tree_count;
  // Rewriting state for the instruction being rewritten: scratch registers
  // that hold a value selection keeps across it, and those this rewriting has
  // already taken for it.
  u64 held_scratch_mask;
  u64 used_scratch_mask;
  // When every scratch register is taken, the spill code borrows another
  // register that the instruction does not use (`instruction_regs_mask`
  // holds those it names, reads or writes, its values' registers included),
  // saves it in a slot of its own before the instruction and restores it
  // after. `borrow_slots` are those slots, made once per function.
  // The mask is worked out only when spill code borrows: until then
  // `unmasked_instruction` is the instruction (of `rewriting_function`) it
  // belongs to, and null once it is known.
  u64 instruction_regs_mask;
  const machine_instruction* unmasked_instruction;
  const machine_function* rewriting_function;
  u64 borrowed_mask;
  u32 borrow_slots[3];
};

comp_status x64_regalloc_init(comp_status* status, x64_regalloc* ra, arena* allocator);
comp_status x64_regalloc_run(comp_status* status, x64_regalloc* ra, machine_function* function);
void x64_regalloc_dispose(x64_regalloc* ra);
comp_status x64_regalloc_assign(comp_status* status, x64_regalloc* ra, u32 vreg, u32 reg);

regalloc_pair* regalloc_find_assignment(x64_regalloc* ra, u32 vreg);
regalloc_pair* regalloc_find_binding(vector* bindings, u32 vreg);
comp_status regalloc_bind_spill_slot(comp_status* status, x64_regalloc* ra, u32 vreg, u32 slot);
comp_status regalloc_ensure_spill_slot(comp_status* status, x64_regalloc* ra, machine_function* function, u32 vreg,
                                       u32* out_slot);

// Free-slot list entries for spill-slot colouring.
struct regalloc_free_slot {
  u32 slot;
  u32 end;
};
comp_status regalloc_allocate_spill_slot_colored(comp_status* status, x64_regalloc* ra, machine_function* function,
                                                 regalloc_free_slot** list, u64* count, u64* capacity,
                                                 live_interval* interval);

// Interval builders: `intervals` has function->next_vreg records; the call
// positions come back in a heap array (std::free) in increasing order.
comp_status regalloc_build_linear_live_intervals(comp_status* status, machine_function* function,
                                                 live_interval* intervals, u32** calls, u64* calls_capacity,
                                                 u64* calls_count);
bool regalloc_should_use_fast_linear_intervals(const machine_function* function);
u64 regalloc_count_instructions(const machine_function* function);
void regalloc_replace_vreg_in_function(machine_function* function, u32 from, u32 to);
void regalloc_replace_vreg_in_operand(machine_operand* operand, u32 from, u32 to);
i64 regalloc_find_block_by_label(const machine_function* function, string_view label);

// Rewriting of every block after allocation (spill code through r10, r11, rax).
// `names_scratch`, when given, has one entry per block, 0 where no
// instruction of the block names rax, r10 or r11 in any way (as the
// allocator's walk found): such a block holds no scratch register.
// Without `names_float` no operand names an XMM register or a float value.
comp_status regalloc_rewrite_function(comp_status* status, x64_regalloc* ra, machine_function* function,
                                      const u8* names_scratch = nullptr, bool names_float = true);
u32 regalloc_choose_scratch(u32 a, u32 b);

}  // namespace korvex
