// The ARRAY statements: SORT, SCAN, INSERT, DELETE, ASSIGN / COPY, REVERSE,
// SHIFT, SWAP and UNIQUE. Each finds the array variable, loads its data
// pointer and element count, evaluates its operands as i64 and emits one
// run-time call; INSERT, DELETE and UNIQUE store the new element count, SCAN
// its result into a variable.
//
// A form that does not fit (no parentheses, no such array, a missing comma)
// emits nothing and reports nothing.
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

// The array operand at the start of the operand text: "name(...)".
struct array_operand {
  pb_var* var;
  string_view tail;  // trimmed text after the closing parenthesis
  bool closed;       // a closing parenthesis was found
};

bool find_array(pb_lower_ctx* ctx, string_view text, array_operand* out) {
  *out = array_operand{};
  u64 open = pb_find_char_top(text, '(');
  if (open == PB_NPOS) return false;
  string_view name = pb_trim(string_view{text.data, open});
  out->var = pb_find_var(ctx, name);
  if (!out->var) return false;
  u64 close = pb_lib_find_closing_paren(text, open, true);
  if (close != PB_NPOS) {
    out->closed = true;
    out->tail = pb_trim(pb_lib_after(text, close + 1));
  }
  return true;
}

void load_array(pb_lower_ctx* ctx, pb_var* var, const text_span* span, ir_value* data, ir_value* count) {
  ir_type ptr = pb_ir_ptr();
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_load(data, &ctx->builder, &var->data_slot, &ptr, span);
  if (count) ir_builder_emit_load(count, &ctx->builder, &var->bound_slot, &i64t, span);
}

void store_count(pb_lower_ctx* ctx, pb_var* var, const ir_value* result, const text_span* span) {
  comp_status s;
  if (result->id != 0) ir_builder_emit_store(&s, &ctx->builder, &var->bound_slot, result, span);
}

// The dynamic array named at the start of a statement's operands.
bool dynamic_array(pb_lower_ctx* ctx, const string_view* line, const char* keyword, bool need_close,
                   array_operand* out) {
  if (!find_array(ctx, pb_after_keyword(*line, keyword), out)) return false;
  if (!out->var->is_dynamic_array) return false;
  return !need_close || out->closed;
}

// "x, y" after the array: both evaluated, then both converted.
comp_status two_operands(comp_status* status, pb_lower_ctx* ctx, string_view tail, const text_span* span, bool* ok,
                         ir_value* x, ir_value* y) {
  *ok = false;
  u64 comma = pb_find_char_top(tail, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view x_text = pb_trim(string_view{tail.data, comma});
  string_view y_text = pb_trim(pb_lib_after(tail, comma + 1));
  if (x_text.length == 0 || y_text.length == 0) return comp_status_ok(status);
  pb_value xv{};
  pb_value yv{};
  if (!pb_ok(pb_eval_expr(status, ctx, &x_text, span, &xv))) return *status;
  if (!pb_ok(pb_eval_expr(status, ctx, &y_text, span, &yv))) return *status;
  if (!pb_ok(pb_lib_to_i64(status, ctx, &xv, span, x))) return *status;
  if (!pb_ok(pb_lib_to_i64(status, ctx, &yv, span, y))) return *status;
  *ok = true;
  return comp_status_ok(status);
}

enum pair_member { PAIR_INSERT, PAIR_SHIFT, PAIR_SWAP };

// INSERT, SHIFT and SWAP: array, then "x, y".
comp_status lower_pair_member(comp_status* status, pb_lower_ctx* ctx, const string_view* line, pair_member member,
                              const text_span* span) {
  static const char* const kKeywords[] = {"ARRAY INSERT", "ARRAY SHIFT", "ARRAY SWAP"};
  static const char* const kRoutines[] = {"bestof_array_insert_i64", "bestof_array_shift", "bestof_array_swap_i64"};
  const char* keyword = kKeywords[member];
  const char* routine = kRoutines[member];
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  array_operand array{};
  if (!dynamic_array(ctx, line, keyword, true, &array)) return comp_status_ok(status);
  bool ok = false;
  ir_value x{};
  ir_value y{};
  if (!pb_ok(two_operands(status, ctx, array.tail, span, &ok, &x, &y)) || !ok) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  bool is_swap = member == PAIR_SWAP;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, is_swap ? nullptr : &count);
  if (is_swap) {
    pb_lib_call(ctx, routine, pb_ir_void(), {data, x, y}, span);
  } else if (member == PAIR_INSERT) {
    ir_value result = pb_lib_call(ctx, routine, pb_ir_i64(), {data, count, x, y}, span);
    store_count(ctx, array.var, &result, span);
  } else {
    pb_lib_call(ctx, routine, pb_ir_void(), {data, count, x, y}, span);
  }
  return comp_status_ok(status);
}

// REVERSE and UNIQUE: the array alone.
comp_status lower_whole_array(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const char* keyword,
                              const char* routine, bool stores_count, const text_span* span) {
  array_operand array{};
  if (!dynamic_array(ctx, line, keyword, false, &array)) return comp_status_ok(status);
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  if (stores_count) {
    ir_value result = pb_lib_call(ctx, routine, pb_ir_i64(), {data, count}, span);
    store_count(ctx, array.var, &result, span);
  } else {
    pb_lib_call(ctx, routine, pb_ir_void(), {data, count}, span);
  }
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
  if (!find_array(ctx, pb_after_keyword(*text, "ARRAY SORT"), &array)) return comp_status_ok(status);
  // The elements from LBOUND to UBOUND are sorted: an array declared
  // (1 TO 4) keeps its unused element 0 out of the order.
  if (array.var->type.kind != PB_TYPE_ARRAY || !array.var->storage_made) return comp_status_ok(status);
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  if (!pb_array_elements_in_bounds(ctx, array.var, *span, &data, &count)) return comp_status_ok(status);
  pb_lib_call(ctx, "bestof_array_sort_i64", pb_ir_void(), {data, count}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_array_scan_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  array_operand array{};
  if (!dynamic_array(ctx, text, "ARRAY SCAN", true, &array)) return comp_status_ok(status);
  u64 comma = pb_find_char_top(array.tail, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view x_text = pb_trim(string_view{array.tail.data, comma});
  string_view target_name = pb_trim(pb_lib_after(array.tail, comma + 1));
  if (x_text.length == 0 || target_name.length == 0) return comp_status_ok(status);
  pb_value xv{};
  if (!pb_ok(pb_eval_expr(status, ctx, &x_text, span, &xv))) return *status;
  ir_value x{};
  if (!pb_ok(pb_lib_to_i64(status, ctx, &xv, span, &x))) return *status;
  pb_var* target = pb_find_var(ctx, target_name);
  if (!target || !target->storage_made) return comp_status_ok(status);
  // The i64 result would corrupt a float or string slot.
  if (!pb_lib_is_integer_kind(target->type.kind))
    return pb_diag_fn(status, ctx, span, "ARRAY SCAN: result variable must be an integer variable");
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  ir_value result = pb_lib_call(ctx, "bestof_array_scan_i64", pb_ir_i64(), {data, count, x}, span);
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
  if (!dynamic_array(ctx, text, "ARRAY DELETE", true, &array)) return comp_status_ok(status);
  if (array.tail.length == 0) return comp_status_ok(status);
  string_view x_text = drop_leading_comma(array.tail);
  ir_value x{};
  if (!pb_ok(pb_lib_eval_i64(status, ctx, x_text, span, &x))) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value data{};
  ir_value count{};
  load_array(ctx, array.var, span, &data, &count);
  ir_value result = pb_lib_call(ctx, "bestof_array_delete_i64", pb_ir_i64(), {data, count, x}, span);
  store_count(ctx, array.var, &result, span);
  return comp_status_ok(status);
}

comp_status pb_lower_array_assign_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  const char* keyword = pb_starts_with_keyword(*text, "ARRAY ASSIGN") ? "ARRAY ASSIGN" : "ARRAY COPY";
  string_view operands = pb_after_keyword(*text, keyword);
  u64 open = pb_find_char_top(operands, '(');
  if (open == PB_NPOS) return comp_status_ok(status);
  u64 close = pb_lib_find_closing_paren(operands, open, true);
  if (close == PB_NPOS) return comp_status_ok(status);
  string_view first_name = pb_trim(string_view{operands.data, open});
  string_view tail = pb_trim(pb_lib_after(operands, close + 1));
  if (tail.length == 0) return comp_status_ok(status);
  tail = drop_leading_comma(tail);
  u64 second_open = pb_find_char_top(tail, '(');
  if (second_open == PB_NPOS) return comp_status_ok(status);
  string_view second_name = pb_trim(string_view{tail.data, second_open});
  pb_var* first = pb_find_var(ctx, first_name);
  pb_var* second = pb_find_var(ctx, second_name);
  if (!first || !second || !first->is_dynamic_array || !second->is_dynamic_array) return comp_status_ok(status);
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value first_data{};
  ir_value first_count{};
  ir_value second_data{};
  ir_value second_count{};
  load_array(ctx, first, span, &first_data, &first_count);
  load_array(ctx, second, span, &second_data, &second_count);
  pb_lib_call(ctx, "bestof_array_copy", pb_ir_void(), {first_data, first_count, second_data, second_count}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_array_reverse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  return lower_whole_array(status, ctx, text, "ARRAY REVERSE", "bestof_array_reverse_i64", false, span);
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
  return lower_whole_array(status, ctx, text, "ARRAY UNIQUE", "bestof_array_unique", true, span);
}

}  // namespace korvex
