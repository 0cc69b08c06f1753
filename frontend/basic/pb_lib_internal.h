// Helpers private to the library-statement modules (frontend/basic/pb_lib_*.cpp).
#pragma once

#include "frontend/basic/pb_lib.h"

namespace korvex {

// Address of a variable's value: its storage, or for a BYREF variable the
// address loaded from the storage.
ir_value pb_lib_data_address(pb_lower_ctx* ctx, pb_var* var, const text_span* span);

// A value as an i64 IR value (`pb_value_require_int_ir`, then a cast when the
// result is narrower, a compare's bool for instance).
comp_status pb_lib_to_i64(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                          ir_value* out);
// Evaluates the text in full and converts it to i64 / to a text pointer.
comp_status pb_lib_eval_i64(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            ir_value* out);
comp_status pb_lib_eval_ptr(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            ir_value* out);

// An integer whose value is known at compile time (folded constant).
inline bool pb_lib_is_int_constant(const pb_value* v) {
  return v->kind == PB_VALUE_INT && v->is_int_const && (!v->has_ir || v->ir.kind == IR_VALUE_CONST_INT);
}

// Integer kinds, whose variables have an i64 slot.
inline bool pb_lib_is_integer_kind(u32 kind) {
  switch (kind) {
    case PB_TYPE_BYTE:
    case PB_TYPE_WORD:
    case PB_TYPE_DWORD:
    case PB_TYPE_INTEGER:
    case PB_TYPE_LONG:
    case PB_TYPE_QUAD:
    case PB_TYPE_BOOL:
      return true;
    default:
      return false;
  }
}

// The USING form of PRINT and PRINT #: `text` begins with USING, then the
// format, a separator and the value. `formatted` receives the new string
// of bestof_format_using, which the caller writes and frees; it stays
// without a value (id 0) when the text has no separator.
comp_status pb_lib_format_using(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                ir_value* formatted);

// The variable a statement names: the name as written, else the name
// without one type-suffix character, as expressions find it ("s$" finds s).
pb_var* pb_lib_find_var(pb_lower_ctx* ctx, string_view name);

// Bounds-clamped sub-views.
string_view pb_lib_slice(string_view text, u64 from, u64 to);
string_view pb_lib_after(string_view text, u64 position);

}  // namespace korvex
