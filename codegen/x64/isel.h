// Instruction selection: IR functions become machine functions whose
// operands are virtual registers, fixed registers, immediates, stack slots,
// memory operands and symbols.
//
// Value representation chosen by the selector:
// - every integer, pointer and float value lives in a 64-bit general-purpose
//   virtual register (floats as their IEEE bit pattern); XMM registers are
//   only used inside one selected instruction (xmm0/xmm1) and at call and
//   return boundaries, so a float result never sits in xmm0 while another
//   float operation runs;
// - an integer value narrower than 64 bits is kept extended to 64 bits by
//   the signedness of its type, so compares, divisions and widening casts
//   see the right value; arithmetic that can carry out of the width
//   re-extends its result;
// - an alloca result is a stack slot and a global a symbol; both name memory
//   and are materialised with `lea` wherever their address is used as a value.
#pragma once

#include "codegen/x64/machine_ir.h"
#include "ir/ir.h"

namespace korvex {

// What the selector knows of the function it selects: the analysis made
// before selection and what selection has bound since (isel_internal.h).
struct isel_function_state;

struct x64_isel {
  arena* allocator;
  target_info target;
  // The state of the function selected last: its tables and lists keep
  // their storage for the next one (freed by x64_isel_dispose).
  isel_function_state* state;
  // Loop-invariant address arithmetic is selected before its loop (-O2 and
  // up; x64_isel_init sets it, the back end clears it below -O2, where the
  // loops are not looked for at all).
  u8 hoist_invariants;
  // Every function's loops are found as a forest, as those of a deep nest
  // are, however cheap walking each loop would be (tests compare the two).
  u8 loops_as_forest;
};

// IR result id -> machine operand. `is_address` marks a stack slot or symbol
// that names the memory the IR value points to.
struct value_binding {
  u32 id;
  machine_operand operand;
  u8 is_address;
};

struct phi_copy {
  machine_block* predecessor;
  machine_block* successor;  // the block of the phi
  machine_operand destination;
  ir_value source;
  u8 is_address;
};

struct resolved_phi_copy {
  machine_block* predecessor;
  machine_block* successor;
  machine_operand destination;
  machine_operand source;
  ir_value source_value;
  u8 is_address;
  u8 emitted;
};

comp_status x64_isel_init(comp_status* status, x64_isel* isel, arena* allocator, const target_info* target);
comp_status x64_isel_run(comp_status* status, x64_isel* isel, ir_module* module, machine_module* out);
void x64_isel_dispose(x64_isel* isel);
comp_status x64_isel_select_function(comp_status* status, x64_isel* isel, ir_function* function,
                                     machine_function* out);

// Condition code of an IR compare (signed or unsigned column); any other
// opcode is an internal error.
x64_condition_code isel_condition_code_ex(u32 ir_opcode, u8 is_unsigned);
x64_condition_code isel_condition_code(u32 ir_opcode);

// Index at which phi copies go: before the block's trailing jmp/jcc/ret run.
u64 x64_phi_copy_insert_index(const machine_block* block);
bool x64_machine_opcode_is_terminator(u32 opcode);
bool x64_machine_operand_same_location(const machine_operand* a, const machine_operand* b);
comp_status x64_insert_machine_instr_at(comp_status* status, machine_block* block, u64 index,
                                        machine_instruction* instr);

}  // namespace korvex
