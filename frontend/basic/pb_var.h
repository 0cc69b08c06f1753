// BASIC front end: the records of values (what an expression gives: a folded
// constant, an IR value, or both) and of variables, with the small helpers
// that read them.
#pragma once

#include "frontend/basic/pb_type.h"
#include "ir/ir.h"
#include "support/string_view.h"
#include "support/vector.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Values and variables
// ---------------------------------------------------------------------------

enum pb_value_kind : u32 {
  PB_VALUE_INVALID = 0,
  PB_VALUE_INT = 1,
  PB_VALUE_FLOAT = 2,
  PB_VALUE_STRING = 3,
  PB_VALUE_WSTRING = 4,
  PB_VALUE_POINTER = 5,
};

struct pb_value {
  pb_value_kind kind;
  ir_value ir;
  u8 has_ir;
  u8 owned;  // fresh run-time string or VARIANT: the consumer takes it over or frees it
  u8 is_int_const;  // a constant integer: `int_value` holds it
  i64 int_value;
  u8 is_bool;
  u8 is_float_const;  // a constant float: `float_value` holds it
  double float_value;
  u8 is_string_const;  // a constant text: `text` holds it
  string_view text;
  u8 is_pointer_const;  // a constant pointer: the variable `pointer_target`, element `pointer_index`
  string_view pointer_target;
  i64 pointer_index;
  // Where the value was read from: the data address of the variable (for
  // a BYREF variable the caller's variable, for a GLOBAL its global); all
  // zero when the value was not read from a variable.
  ir_value address;
  // the type of the variable at `address`, or of the record field the
  // value was read from (a field read sets no address)
  pb_type_kind address_kind;
  i64 address_length;  // its fixed length (STRINGZ * n and the like), 0 when none
  u8 has_address;    // set with `address` by the statement layers that need it
  u8 is_udt_address;
  // A float read from a CUR place: its amount. A VARIANT assigned it keeps
  // it as a currency amount.
  u8 is_cur;
  u8 is_variant;
  u8 is_wstring;  // a text (kind 3) of a WSTRING, held as UTF-8: it counts UTF-16 units (pb_wstring.h)
  // A floating value of SINGLE precision (read from a SINGLE place,
  // returned as SINGLE, made by CSNG, or computed from such values and
  // integers): written as text in 7 significant digits instead of 15.
  u8 is_single;
  string_view udt_name;
  // The exact form of an amount, the amount times PB_CUR_FACTOR, beside its
  // float: `cur_scaled` (i64 IR) for a CUR amount read from a CUR place or
  // made by CUR arithmetic, `cur_scaled_value` for an amount known while
  // compiling (a CUR constant, or a decimal literal of at most four places).
  u8 has_cur_scaled;
  u8 has_cur_scaled_value;
  ir_value cur_scaled;
  i64 cur_scaled_value;
  // The variable the value was read from (set with `address`), or the array
  // whose element it is (`from_element`, with the element's place in
  // `element_position`): where an argument lent to a BYREF parameter as a
  // temporary is stored back when the routine returns.
  struct pb_var* read_from;
  u8 from_element;
  ir_value element_position;
  // The record field the value was read from, with the field's address:
  // an argument lent to a BYREF parameter is that field itself, or a
  // temporary stored back into it when the routine returns.
  const struct pb_udt_field* from_field;
  ir_value field_address;
  // A record written in its own parentheses, `(r)`: an expression, which a
  // BYREF record parameter does not take.
  u8 in_parentheses;
  // The operand as written in the source (a name, a call, `(r)`, `s + t`)
  // when the expression parser made the value; empty otherwise. A value of
  // the wrong kind is refused at it, naming it.
  string_view written;
};

struct pb_const_cell {
  u8 known;
  i64 value;
};

struct pb_field_value {
  string_view name;
  u8 known;
  i64 value;
};

// One dimension of a fixed array of several: its lower bound and the
// positions it spans (upper bound + 1), both counted after `shift`.
struct pb_array_dim {
  i64 lower;
  i64 extent;
  i64 shift;  // added to the dimension's subscripts: minus a negative lower bound as declared, else 0
};
inline constexpr u32 PB_ARRAY_MAX_DIMENSIONS = 8;

// The dimensions DIM gives a GLOBAL array declared "name()" when it writes
// several of them with constant bounds: every routine's record of the
// array has this shape, whichever routine's DIM gives it its elements, so
// its subscripts are checked and placed alike everywhere.
struct pb_global_shape {
  u32 rank;
  const pb_array_dim* dims;  // rank of them, in the module's arena
  text_span line;            // the first DIM that writes them
};

struct pb_var {
  string_view name;
  pb_type type;
  ir_value storage;
  u8 has_storage;
  // The values the variable is known to hold while it is lowered (a variable
  // without storage yields them; see pb_var_value).
  u8 has_const_int;  // `int_value` holds it
  i64 int_value;
  u8 has_const_float;  // `float_value` holds it
  double float_value;
  u8 has_const_text;  // `text` holds it
  string_view text;
  u8 has_const_pointer;  // the variable `pointer_target`, element `pointer_index`
  string_view pointer_target;
  i64 pointer_index;
  vector array_cells;   // pb_const_cell
  vector field_values;  // pb_field_value
  u8 is_dynamic_array;
  ir_value array_data;
  ir_value array_count;
  i64 lower_bound;
  i64 element_size;
  u8 by_reference;
  u8 is_global;
  u8 is_constant;  // a CONST of the routine: no statement stores into it
  // A CONST whose value is a constant (`CONST Stride = 3`, one of other
  // constants): the constant, which every read of the CONST is. Null for a
  // CONST whose value reads a variable, which is read from its place.
  const pb_value* constant_value;
  // Arrays (kind 12). A dynamic array keeps its lower bound at run time in
  // the slot (or GLOBAL's global) `array_lower` beside `array_data` and
  // `array_count`; a fixed array has `element_count` elements in its
  // storage, whose lower bound is the constant `lower_bound`.
  ir_value array_lower;
  u64 element_count;
  // A fixed array of more than one dimension: `rank` dimensions (0 or 1:
  // one), each with its lower bound and the positions it spans (upper
  // bound + 1, from subscript 0 on); the elements lie by the last
  // subscript first. The first dimension's lower bound is `lower_bound`.
  u32 rank;
  const pb_array_dim* dims;
  // A fixed array declared with a negative lower bound ("DIM a(-3 TO 4)")
  // is kept as the array of the same elements from subscript 0: every
  // subscript of its first dimension has this added where it is used, and
  // LBOUND and UBOUND have it taken off again. 0 for every other array.
  i64 subscript_shift;
  // An array parameter: the word of the caller's descriptor that says
  // whether the array lent has fixed bounds (1) or is dynamic (0); id 0
  // for every other array, whose kind is known while compiling.
  ir_value array_fixed;
};

// The subscripts of one element, one per dimension.
struct pb_subscripts {
  pb_value values[PB_ARRAY_MAX_DIMENSIONS];
  u32 count;
};

// Whether a double has an i64 value when cut toward zero: not a NaN, and
// within [-2^63, 2^63).
inline bool pb_double_fits_i64(double d) { return d >= -9223372036854775808.0 && d < 9223372036854775808.0; }
// A float constant as an integer: truncated toward zero, as the run-time
// conversion does. Out-of-range and NaN doubles have no i64 value (the
// conversions refuse them); they become 0 rather than undefined behaviour
// in the compiler itself.
inline i64 pb_double_to_i64(double d) { return pb_double_fits_i64(d) ? static_cast<i64>(d) : 0; }

// IR operands of the two constants the front end makes most: an i64, and
// the null pointer.
inline ir_value pb_i64_const(i64 value) {
  ir_value v{};
  ir_type t{IR_TYPE_I64, 64, 1};
  ir_value_make_const_int(&v, &t, value);
  return v;
}
inline ir_value pb_null_ptr() {
  ir_value v{};
  ir_type t{IR_TYPE_PTR, 64, 0};
  ir_value_make_const_int(&v, &t, 0);
  return v;
}

// True when the value carries the address it was read from: a temporary
// (a slot, a loaded reference) or the address of a GLOBAL's global.
inline bool pb_value_has_address(const pb_value* value) {
  return value->address.kind == IR_VALUE_GLOBAL || (value->address.kind == IR_VALUE_TEMP && value->address.id != 0);
}

// True for a text (a string or wide string, not a VARIANT, whose kind is
// known only at run time).
inline bool pb_value_is_text(const pb_value* value) {
  return (value->kind == PB_VALUE_STRING || value->kind == PB_VALUE_WSTRING) && !value->is_variant;
}

}  // namespace korvex
