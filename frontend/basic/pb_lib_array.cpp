// The ARRAY statements: SORT, SCAN, INSERT, DELETE, ASSIGN / COPY, REVERSE,
// SHIFT, SWAP and UNIQUE. Each finds the array variable (fixed or dynamic),
// takes its data pointer and element count, evaluates its operands and
// emits one run-time call; INSERT, DELETE and UNIQUE store the element
// count the routine returns into a dynamic array's count slot, SCAN its
// result into a variable.
//
// Elements are 8 bytes: integers, doubles or string pointers. The run-time
// routines count positions from 0, so every subscript operand has the
// array's lower bound taken off, and SCAN's position gets it added back;
// string arrays have routines of their own, which copy and free the texts,
// and floating arrays compare and scan as doubles.
//
// A form that does not fit (no parentheses, no such array, a missing comma)
// emits nothing and reports nothing.
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

enum element_form { ELEMENT_NONE, ELEMENT_INT, ELEMENT_FLOAT, ELEMENT_STRING };

// The array operand at the start of the operand text: "name(...)".
struct array_operand {
  pb_var* var;
  string_view tail;  // trimmed text after the closing parenthesis
  bool closed;       // a closing parenthesis was found
};

bool is_array(const pb_var* var) {
  return var && (var->is_dynamic_array || (var->type.kind == PB_TYPE_ARRAY && var->array_cells.count > 0));
}

element_form form_of(const pb_var* var) {
  const pb_type* element = var->type.element;
  u32 kind = element ? element->kind : 0;
  if (!element) {
    // No element type written: the name's suffix decides, as for scalars.
    char last = var->name.length ? var->name.data[var->name.length - 1] : 0;
    if (last == '$') return ELEMENT_STRING;
    if (last == '!' || last == '#' || last == '@') return ELEMENT_FLOAT;
    return ELEMENT_INT;
  }
  if (pb_lib_is_integer_kind(kind) || kind == PB_TYPE_POINTER) return ELEMENT_INT;
  if (kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT) return ELEMENT_FLOAT;
  if (kind == PB_TYPE_STRING) return ELEMENT_STRING;
  return ELEMENT_NONE;
}

bool find_array(pb_lower_ctx* ctx, string_view text, array_operand* out) {
  *out = array_operand{};
  u64 open = pb_find_char_top(text, '(');
  if (open == PB_NPOS) return false;
  string_view name = pb_trim(string_view{text.data, open});
  out->var = pb_find_var(ctx, name);
  if (!is_array(out->var)) return false;
  u64 close = pb_lib_find_closing_paren(text, open, true);
  if (close != PB_NPOS) {
    out->closed = true;
    out->tail = pb_trim(pb_lib_after(text, close + 1));
  }
  return true;
}

// The array named at the start of a statement's operands, of an element
// kind the routines know; any other element kind is reported.
bool statement_array(comp_status* status, pb_lower_ctx* ctx, string_view operands, bool need_close,
                     const text_span* span, array_operand* out) {
  if (!find_array(ctx, operands, out) || (need_close && !out->closed)) return false;
  if (form_of(out->var) != ELEMENT_NONE) return true;
  pb_diag_fn(status, ctx, span, "ARRAY: elements must be numbers or dynamic strings");
  return false;
}

// The data pointer and element count: a dynamic array's two slots, a fixed
// array's own storage and its declared count.
void load_array(pb_lower_ctx* ctx, pb_var* var, const text_span* span, ir_value* data, ir_value* count) {
  ir_type ptr = pb_ir_ptr();
  ir_type i64t = pb_ir_i64();
  if (var->is_dynamic_array) {
    ir_builder_emit_load(data, &ctx->builder, &var->data_slot, &ptr, span);
    ir_builder_emit_load(count, &ctx->builder, &var->bound_slot, &i64t, span);
    return;
  }
  if (var->storage.id == 0) {
    *data = var->storage;  // a GLOBAL's storage is its global's address
  } else {
    ir_value zero = pb_lib_i64_const(0);
    ir_builder_emit_gep(data, &ctx->builder, &var->storage, &zero, &ptr, span);
  }
  *count = pb_lib_i64_const(static_cast<i64>(var->array_cells.count));
}

// The routine changed the elements: none keeps a value known while
// compiling.
void forget_elements(pb_var* var) {
  for (u64 i = 0; i < var->array_cells.count; ++i) vector_get<pb_const_cell>(&var->array_cells, i)->known = 0;
}

// A dynamic array's count slot takes the count a routine returns; a fixed
// array keeps its count.
void store_count(pb_lower_ctx* ctx, pb_var* var, const ir_value* result, const text_span* span) {
  comp_status s;
  if (var->is_dynamic_array && result->id != 0) ir_builder_emit_store(&s, &ctx->builder, &var->bound_slot, result, span);
  forget_elements(var);
}

// The routine of a member for an element form.
const char* by_form(element_form form, const char* integers, const char* floats, const char* strings) {
  return form == ELEMENT_STRING ? strings : form == ELEMENT_FLOAT ? floats : integers;
}

// A subscript as a 0-based position: the value less the lower bound.
comp_status position_of(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, const pb_value* value,
                        const text_span* span, ir_value* out) {
  ir_value subscript{};
  if (!pb_ok(pb_lib_to_i64(status, ctx, value, span, &subscript))) return *status;
  if (var->lower_bound == 0) {
    *out = subscript;
    return comp_status_ok(status);
  }
  ir_type i64t = pb_ir_i64();
  ir_value bound = pb_lib_i64_const(var->lower_bound);
  ir_builder_emit_binary(out, &ctx->builder, IR_OP_SUB, &i64t, &subscript, &bound, span);
  return comp_status_ok(status);
}

// An element value as the routines take it: an i64, a double (`as_bits`:
// its bits in an i64, for the routines that only move words) or a text
// pointer.
comp_status element_value(comp_status* status, pb_lower_ctx* ctx, element_form form, const pb_value* value,
                          bool as_bits, const text_span* span, ir_value* out) {
  if (form == ELEMENT_STRING) return pb_value_require_ptr_ir(status, ctx, value, span, out);
  if (form == ELEMENT_INT) return pb_lib_to_i64(status, ctx, value, span, out);
  ir_value number{};
  if (!pb_ok(pb_value_require_float_ir(status, ctx, value, span, &number))) return *status;
  if (!as_bits) {
    *out = number;
    return comp_status_ok(status);
  }
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_bitcast(out, &ctx->builder, &number, &i64t, span);
  return comp_status_ok(status);
}

// "x, y" after the array: both evaluated, first x then y.
comp_status two_operands(comp_status* status, pb_lower_ctx* ctx, string_view tail, const text_span* span, bool* ok,
                         pb_value* x, pb_value* y) {
  *ok = false;
  u64 comma = pb_find_char_top(tail, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view x_text = pb_trim(string_view{tail.data, comma});
  string_view y_text = pb_trim(pb_lib_after(tail, comma + 1));
  if (x_text.length == 0 || y_text.length == 0) return comp_status_ok(status);
  if (!pb_ok(pb_eval_expr(status, ctx, &x_text, span, x))) return *status;
  if (!pb_ok(pb_eval_expr(status, ctx, &y_text, span, y))) return *status;
  *ok = true;
  return comp_status_ok(status);
}

enum pair_member { PAIR_INSERT, PAIR_SHIFT, PAIR_SWAP };

// INSERT (position, value), SHIFT (places, fill) and SWAP (position,
// position): the array, then "x, y".
comp_status lower_pair_member(comp_status* status, pb_lower_ctx* ctx, const string_view* line, pair_member member,
                              const text_span* span) {
  static const char* const kKeywords[] = {"ARRAY INSERT", "ARRAY SHIFT", "ARRAY SWAP"};
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  array_operand array{};
  if (!statement_array(status, ctx, pb_after_keyword(*line, kKeywords[member]), true, span, &array)) return *status;
  pb_var* var = array.var;
  element_form form = form_of(var);
  bool ok = false;
  pb_value xv{};
  pb_value yv{};
  if (!pb_ok(two_operands(status, ctx, array.tail, span, &ok, &xv, &yv)) || !ok) return *status;
  ir_value x{};
  ir_value y{};
  if (member == PAIR_SHIFT) {
    if (!pb_ok(pb_lib_to_i64(status, ctx, &xv, span, &x))) return *status;
  } else if (!pb_ok(position_of(status, ctx, var, &xv, span, &x))) {
    return *status;
  }
  if (member == PAIR_SWAP) {
    if (!pb_ok(position_of(status, ctx, var, &yv, span, &y))) return *status;
  } else if (!pb_ok(element_value(status, ctx, form, &yv, true, span, &y))) {
    return *status;
  }
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, var, span, &data, &count);
  if (member == PAIR_SWAP) {
    pb_lib_call(ctx, "bestof_array_swap_i64", pb_ir_void(), {data, count, x, y}, span);
  } else if (member == PAIR_INSERT) {
    ir_value result =
        pb_lib_call(ctx, by_form(form, "bestof_array_insert_i64", "bestof_array_insert_i64", "bestof_array_insert_str"),
                    pb_ir_i64(), {data, count, x, y}, span);
    store_count(ctx, var, &result, span);
  } else {
    pb_lib_call(ctx, by_form(form, "bestof_array_shift", "bestof_array_shift", "bestof_array_shift_str"), pb_ir_void(),
                {data, count, x, y}, span);
  }
  forget_elements(var);
  return comp_status_ok(status);
}

string_view drop_leading_comma(string_view tail) {
  if (tail.length > 0 && tail.data[0] == ',') return pb_trim(pb_lib_after(tail, 1));
  return tail;
}

}  // namespace

comp_status pb_lower_array_sort_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  array_operand array{};
  if (!statement_array(status, ctx, pb_after_keyword(*text, "ARRAY SORT"), false, span, &array)) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  pb_lib_call(ctx, by_form(form_of(array.var), "bestof_array_sort_i64", "bestof_array_sort_f64", "bestof_array_sort_str"),
              pb_ir_void(), {data, count}, span);
  forget_elements(array.var);
  return comp_status_ok(status);
}

comp_status pb_lower_array_scan_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  array_operand array{};
  if (!statement_array(status, ctx, pb_after_keyword(*text, "ARRAY SCAN"), true, span, &array)) return *status;
  u64 comma = pb_find_char_top(array.tail, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view x_text = pb_trim(string_view{array.tail.data, comma});
  string_view target_name = pb_trim(pb_lib_after(array.tail, comma + 1));
  if (x_text.length == 0 || target_name.length == 0) return comp_status_ok(status);
  element_form form = form_of(array.var);
  pb_value xv{};
  if (!pb_ok(pb_eval_expr(status, ctx, &x_text, span, &xv))) return *status;
  ir_value x{};
  if (!pb_ok(element_value(status, ctx, form, &xv, false, span, &x))) return *status;
  pb_var* target = pb_find_var(ctx, target_name);
  if (!target || !target->storage_made) return comp_status_ok(status);
  // The i64 result would corrupt a float or string slot.
  if (!pb_lib_is_integer_kind(target->type.kind))
    return pb_diag_fn(status, ctx, span, "ARRAY SCAN: result variable must be an integer variable");
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  ir_value found = pb_lib_call(ctx, by_form(form, "bestof_array_scan_i64", "bestof_array_scan_f64", "bestof_array_scan_str"),
                               pb_ir_i64(), {data, count, x}, span);
  // The subscript of the first match; one below the lowest subscript when
  // nothing matches.
  ir_value result = found;
  if (array.var->lower_bound != 0 && found.id != 0) {
    ir_type i64t = pb_ir_i64();
    ir_value bound = pb_lib_i64_const(array.var->lower_bound);
    ir_builder_emit_binary(&result, &ctx->builder, IR_OP_ADD, &i64t, &found, &bound, span);
  }
  if (result.id != 0) pb_lib_store_into_var(ctx, target, &result, span);
  target->has_const_int = 0;
  return comp_status_ok(status);
}

comp_status pb_lower_array_insert_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_INSERT, span);
}

comp_status pb_lower_array_delete_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  array_operand array{};
  if (!statement_array(status, ctx, pb_after_keyword(*text, "ARRAY DELETE"), true, span, &array)) return *status;
  if (array.tail.length == 0) return comp_status_ok(status);
  string_view x_text = drop_leading_comma(array.tail);
  pb_value xv{};
  ir_value x{};
  if (!pb_ok(pb_eval_expr(status, ctx, &x_text, span, &xv)) ||
      !pb_ok(position_of(status, ctx, array.var, &xv, span, &x)))
    return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  ir_value result = pb_lib_call(
      ctx, by_form(form_of(array.var), "bestof_array_delete_i64", "bestof_array_delete_i64", "bestof_array_delete_str"),
      pb_ir_i64(), {data, count, x}, span);
  store_count(ctx, array.var, &result, span);
  return comp_status_ok(status);
}

comp_status pb_lower_array_assign_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  const char* keyword = pb_starts_with_keyword(*text, "ARRAY ASSIGN") ? "ARRAY ASSIGN" : "ARRAY COPY";
  array_operand first{};
  if (!statement_array(status, ctx, pb_after_keyword(*text, keyword), true, span, &first)) return *status;
  if (first.tail.length == 0) return comp_status_ok(status);
  array_operand second{};
  if (!statement_array(status, ctx, drop_leading_comma(first.tail), false, span, &second)) return *status;
  if ((form_of(first.var) == ELEMENT_STRING) != (form_of(second.var) == ELEMENT_STRING))
    return pb_diag_fn(status, ctx, span, "ARRAY COPY: both arrays must hold strings, or neither");
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value first_data{};
  ir_value first_count{};
  ir_value second_data{};
  ir_value second_count{};
  load_array(ctx, first.var, span, &first_data, &first_count);
  load_array(ctx, second.var, span, &second_data, &second_count);
  const char* routine = form_of(first.var) == ELEMENT_STRING ? "bestof_array_copy_str" : "bestof_array_copy";
  pb_lib_call(ctx, routine, pb_ir_void(), {first_data, first_count, second_data, second_count}, span);
  forget_elements(second.var);
  return comp_status_ok(status);
}

comp_status pb_lower_array_reverse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  array_operand array{};
  if (!statement_array(status, ctx, pb_after_keyword(*text, "ARRAY REVERSE"), false, span, &array)) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  pb_lib_call(ctx, "bestof_array_reverse_i64", pb_ir_void(), {data, count}, span);
  forget_elements(array.var);
  return comp_status_ok(status);
}

comp_status pb_lower_array_shift_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                           const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_SHIFT, span);
}

comp_status pb_lower_array_swap_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_SWAP, span);
}

comp_status pb_lower_array_unique_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  array_operand array{};
  if (!statement_array(status, ctx, pb_after_keyword(*text, "ARRAY UNIQUE"), false, span, &array)) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  ir_value result = pb_lib_call(
      ctx, by_form(form_of(array.var), "bestof_array_unique", "bestof_array_unique_f64", "bestof_array_unique_str"),
      pb_ir_i64(), {data, count}, span);
  store_count(ctx, array.var, &result, span);
  return comp_status_ok(status);
}

}  // namespace korvex
