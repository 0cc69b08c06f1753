// Block-local peephole passes run after frame layout. They never touch the
// prolog and epilog (instructions marked MACHINE_COND_FRAME).
#pragma once

#include <cstring>
#include <vector>

#include "codegen/x64/machine_ir.h"

namespace korvex {

comp_status x64_peephole_optimize_function(comp_status* status, machine_function* function);

u32 peephole_pass1_noop_movs(machine_block* block);
u32 peephole_pass2_fold_chains(machine_block* block);
u32 peephole_pass3_dead_regs(machine_block* block);
u32 peephole_pass4_direct_store(machine_block* block);
u32 peephole_pass5_merge_stores(machine_block* block);
u32 peephole_pass6_slot_agreement(machine_block* block);
u32 peephole_pass7_dup_loads(machine_block* block);
u32 peephole_pass8_canonicalize_zero_and_flags(machine_block* block);
u32 peephole_pass9_dead_copies(machine_block* block);
// Copies followed by additions, additions of three terms and
// multiplications by 3, 5 and 9 become one lea where the flags are dead
// (x64_peephole_lea.cpp); run after the passes above.
u32 peephole_lea_forms(machine_block* block);

// Jump tables whose jumps would form the address each time get it formed
// once at entry, in a volatile register the function never touches
// (x64_jump_table_base.cpp). Returns the tables so placed.
u32 peephole_form_jump_tables_once(machine_function* function);

// A conditional jump over register copies, or to copies that jump straight
// back, becomes cmovs (x64_peephole_cmov.cpp); runs on the final block
// order. Returns the jumps replaced.
u32 peephole_conditional_moves(machine_function* function);
// The same with the function's blocks already indexed in their final order.
u32 peephole_conditional_moves(machine_function* function, const machine_label_index& index);

void peephole_remove_at(machine_block* block, u64 index);
u32 peephole_fix_mem_to_mem(machine_block* block);
bool op_matches_reg(const machine_operand* operand, u32 kind, u32 id);

bool peephole_reg_written_by(const machine_instruction* instr, const machine_operand* reg);
bool peephole_reg_read_by(const machine_instruction* instr, const machine_operand* reg);
bool peephole_flags_dead_after(const machine_block* block, u64 index);

}  // namespace korvex
