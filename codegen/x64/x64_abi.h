// Windows x64 classification of call arguments and return values.
#pragma once

#include "codegen/x64/machine_ir.h"
#include "ir/ir.h"

namespace korvex {

struct abi_value {
  ir_type type;
  u32 size;           // bytes; 0: take the type's size
  u32 align;          // bytes; 0: derive from the size
  u8 is_aggregate;
  u8 wants_shadow;    // float in a register also names its position's GPR
};

enum abi_location_kind : u32 {
  ABI_LOC_NONE = 0,
  ABI_LOC_GPR = 1,
  ABI_LOC_XMM = 2,
  ABI_LOC_STACK = 3,
  ABI_LOC_AGGREGATE_REF = 4,  // aggregate passed as a pointer in a GPR
  ABI_LOC_HIDDEN_RETURN = 5,  // caller passes the result address in rcx
};

struct abi_arg_location {
  u32 kind;           // abi_location_kind
  u32 reg;            // x64_register_id for GPR, XMM, aggregate-ref, hidden return
  u32 shadow_reg;     // XMM: the GPR of the same position that also gets the bits
  u32 stack_offset;   // STACK: offset in the outgoing area (32 for the first)
  u32 size;
  u32 align;
  u8 is_aggregate;
  u8 by_reference;
};

struct abi_state {
  vector locations;   // abi_arg_location, one per argument
  u32 stack_start;    // 32: the shadow area
  u32 stack_alignment;  // 16
  u32 stack_end;      // end of the outgoing stack-argument area (multiple of 16 past start)
};

u32 x64_align_from_size(u32 size);
bool x64_aggregate_fits_integer_register(u32 size);
abi_value x64_abi_value_from_ir(const ir_type* type);
abi_value x64_abi_aggregate_value(u32 size, u32 align);
abi_arg_location x64_make_arg_location_none();
abi_arg_location x64_select_return_location(const ir_type* type);
abi_arg_location x64_select_return_location_ex(const abi_value* value);

comp_status x64_abi_init(comp_status* status, abi_state* state, arena* allocator);
comp_status x64_classify_abi_values(comp_status* status, abi_state* state, const abi_value* values, u64 count,
                                    u8 shadow_floats);
// `types` is a vector of ir_type*; a null element counts as i64.
comp_status x64_classify_arguments(comp_status* status, abi_state* state, const vector* types);
void x64_abi_dispose(abi_state* state);

}  // namespace korvex
