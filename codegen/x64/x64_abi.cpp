/*
 * Decides where each call argument and the return value live under the Windows x64 convention. IR
 * types are first turned into abi_value records, which add size, alignment and an aggregate mark;
 * the classifiers then turn those into locations. Results for arguments gather in abi_state, whose
 * vector is cleared and refilled by each classification, so one state can serve many calls.
 * x64_abi_init must come first, since it sets the stack start that the offsets count from.
 */
#include "codegen/x64/x64_abi.h"

#include <cstdlib>

#include "support/heap.h"

namespace korvex {

// Both tables are indexed by argument position, so entry i of one is the counterpart of entry i of
// the other.
static constexpr u32 abi_int_arg_regs[4] = {X64_REG_RCX, X64_REG_RDX, X64_REG_R8, X64_REG_R9};
static constexpr u32 abi_float_arg_regs[4] = {X64_REG_XMM0, X64_REG_XMM1, X64_REG_XMM2, X64_REG_XMM3};

bool x64_ir_type_is_float(const ir_type* type) {
  return type && (type->kind == IR_TYPE_F32 || type->kind == IR_TYPE_F64);
}

u32 target_type_size(const target_info*, const ir_type* type) { return ir_type_size(type); }

u32 target_type_alignment(const target_info*, const ir_type* type) {
  if (type->kind == IR_TYPE_VOID) return 1;
  return ir_type_size(type);
}

// Rounds down to a power of two and stops at 8: size 3 gives 2, size 12 gives 8, and size 0 gives
// 1.
u32 x64_align_from_size(u32 size) {
  if (size >= 8) return 8;
  if (size >= 4) return 4;
  if (size >= 2) return 2;
  return 1;
}

// Sizes such as 3, 5, 6 and 7 fail although they are below 8 bytes; those aggregates go by
// reference.
bool x64_aggregate_fits_integer_register(u32 size) {
  return size == 1 || size == 2 || size == 4 || size == 8;
}

abi_value x64_abi_value_from_ir(const ir_type* type) {
  abi_value v{};
  if (type) v.type = *type;
  // No type: a 64-bit value.
  v.size = type ? ir_type_size(type) : 8;
  v.align = x64_align_from_size(v.size);
  // An aggregate held in memory is typed ptr with bits = byte size * 8.
  if (type && type->kind == IR_TYPE_PTR && type->bits > 64) {
    // With bits = 96 the size becomes 12 and the alignment 8. An aggregate of 8 bytes or less has
    // at most 64 bits and is taken for a plain pointer here; x64_abi_aggregate_value marks one of
    // any size.
    v.is_aggregate = 1;
    v.size = (type->bits + 7) / 8;
    v.align = x64_align_from_size(v.size);
  }
  return v;
}

abi_value x64_abi_aggregate_value(u32 size, u32 align) {
  abi_value v{};
  v.type.kind = IR_TYPE_PTR;
  v.type.bits = size * 8;
  v.type.is_signed = 0;
  v.size = size;
  v.align = align ? align : x64_align_from_size(size);
  v.is_aggregate = 1;
  return v;
}

abi_arg_location x64_make_arg_location_none() { return abi_arg_location{}; }

// Resolves the zero defaults of abi_value: a zero size is taken from the type, a zero alignment
// from the size just found, so the size must be set first.
static void abi_fill_common(abi_arg_location* loc, const abi_value* value) {
  loc->size = value->size ? value->size : ir_type_size(&value->type);
  loc->align = value->align ? value->align : x64_align_from_size(loc->size);
  loc->is_aggregate = value->is_aggregate;
}

abi_arg_location x64_select_return_location_ex(const abi_value* value) {
  abi_arg_location loc{};
  if (!value) return loc;
  abi_fill_common(&loc, value);
  // A void value keeps ABI_LOC_NONE, unless it is marked as an aggregate.
  if (value->type.kind == IR_TYPE_VOID && !value->is_aggregate) return loc;
  // An 8-byte aggregate returns in rax, while a 12-byte one needs a result address in rcx.
  if (value->is_aggregate) {
    if (x64_aggregate_fits_integer_register(loc.size)) {
      loc.kind = ABI_LOC_GPR;
      loc.reg = X64_REG_RAX;
    } else {
      loc.kind = ABI_LOC_HIDDEN_RETURN;
      loc.reg = X64_REG_RCX;
      loc.by_reference = 1;
    }
    return loc;
  }
  if (x64_ir_type_is_float(&value->type)) {
    loc.kind = ABI_LOC_XMM;
    loc.reg = X64_REG_XMM0;
    return loc;
  }
  loc.kind = ABI_LOC_GPR;
  loc.reg = X64_REG_RAX;
  return loc;
}

abi_arg_location x64_select_return_location(const ir_type* type) {
  abi_value v = x64_abi_value_from_ir(type);
  return x64_select_return_location_ex(&v);
}

comp_status x64_abi_init(comp_status* status, abi_state* state, arena* allocator) {
  if (!state) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_abi_init");
  *state = abi_state{};
  state->stack_start = 32;
  state->stack_alignment = 16;
  state->stack_end = 32;
  return vector_init(status, &state->locations, allocator, sizeof(abi_arg_location), 8);
}

comp_status x64_classify_abi_values(comp_status* status, abi_state* state, const abi_value* values, u64 count,
                                    u8 shadow_floats) {
  if (!state) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_classify_abi_values");
  // An element size of 0 means the vector was never set up. Only the vector is made here;
  // stack_start is used as it stands.
  if (state->locations.elem_size == 0) {
    KX_TRY(vector_init(status, &state->locations, nullptr, sizeof(abi_arg_location), 8));
  }
  vector_clear(&state->locations);
  state->stack_end = state->stack_start;
  u32 offset = state->stack_start;
  for (u64 i = 0; i < count; ++i) {
    abi_value value{};
    if (values) {
      value = values[i];
    } else {
      // Without a values array, all count arguments are classified as signed 64-bit integers.
      value.type = ir_type{IR_TYPE_I64, 64, 1};
    }
    abi_arg_location loc{};
    abi_fill_common(&loc, &value);
    // Registers go by position, not by how many of a kind were used: (int, double, int) gets rcx,
    // xmm1 and r8. From the fifth argument on, the stack is used, at offsets 32, 40 and so on.
    if (i >= 4) {
      loc.kind = ABI_LOC_STACK;
      loc.stack_offset = offset;
      loc.by_reference = value.is_aggregate && !x64_aggregate_fits_integer_register(loc.size);
      offset += 8;  // every stack argument takes one 8-byte slot
    } else if (value.is_aggregate) {
      loc.reg = abi_int_arg_regs[i];
      if (x64_aggregate_fits_integer_register(loc.size)) {
        loc.kind = ABI_LOC_GPR;
      } else {
        loc.kind = ABI_LOC_AGGREGATE_REF;
        loc.by_reference = 1;
      }
    } else if (x64_ir_type_is_float(&value.type)) {
      loc.kind = ABI_LOC_XMM;
      loc.reg = abi_float_arg_regs[i];
      if (shadow_floats || value.wants_shadow) loc.shadow_reg = abi_int_arg_regs[i];
    } else {
      loc.kind = ABI_LOC_GPR;
      loc.reg = abi_int_arg_regs[i];
    }
    KX_TRY(vector_push(status, &state->locations, &loc));
  }
  // Five arguments end at 40, one slot past the start, and are padded to 48; six end at 48 and
  // need no padding.
  state->stack_end = offset;
  // Keep the stack-argument area a multiple of 16 bytes.
  if (((state->stack_end - state->stack_start) / 8) % 2 == 1) state->stack_end += 8;
  return comp_status_ok(status);
}

comp_status x64_classify_arguments(comp_status* status, abi_state* state, const vector* types) {
  if (!state) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_classify_arguments");
  u64 count = types ? types->count : 0;
  abi_value local[16]{};
  abi_value* values = local;
  // Up to 16 arguments use the local array; more take a heap block, which is freed below whether
  // or not classification succeeded.
  if (count > 16) {
    values = static_cast<abi_value*>(heap_calloc(count, sizeof(abi_value)));
    if (!values) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_classify_arguments");
  }
  ir_type i64_type{IR_TYPE_I64, 64, 1};
  for (u64 i = 0; i < count; ++i) {
    ir_type* const* element = vector_get<ir_type*>(types, i);
    values[i] = x64_abi_value_from_ir(element && *element ? *element : &i64_type);
  }
  const comp_status classified = x64_classify_abi_values(status, state, values, count, 0);
  if (values != local) std::free(values);
  return classified;
}

void x64_abi_dispose(abi_state* state) {
  if (!state) return;
  vector_dispose(&state->locations);
  *state = abi_state{};
}

}  // namespace korvex
