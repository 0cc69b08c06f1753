// The assignment statement (the dispatcher's last resort), its typed VARIANT
// form, and the integer statements INCR, DECR and SWAP.
#include <cstring>

#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

bool is_float_kind(u32 kind) { return kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT; }

// Stores an i64 result into a variable by the variable's own type: float
// variables get the value converted, others the i64 as it is. Through the
// caller's address for a BYREF variable, into the named global for a GLOBAL.
comp_status store_i64_into(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* value,
                           const text_span* span) {
  if (!pb_var_holds_integer(var) && !is_float_kind(var->type.kind)) {
    // A VARIANT or other typed slot is written by the variable's own store
    // rules, never overwritten with a bare integer.
    pb_value v{};
    v.kind = PB_VALUE_INT;
    v.has_ir = 1;
    v.ir = *value;
    return pb_store_scalar(status, ctx, var, &v, span);
  }
  ir_value stored = *value;
  if (is_float_kind(var->type.kind)) {
    ir_type f64 = pb_ir_f64();
    ir_builder_emit_cast(&stored, &ctx->builder, value, &f64, span);
  }
  var->has_const_int = 0;
  var->has_const_float = 0;
  ir_value address{};
  if (!pb_var_data_address(ctx, var, span, &address)) return comp_status_ok(status);
  return ir_builder_emit_store(status, &ctx->builder, &address, &stored, span);
}

// The ")" that closes the "(" at `open`, PB_NPOS when none.
u64 closing_paren(string_view text, u64 open) {
  u64 depth = 0;
  for (u64 i = open; i < text.length; ++i) {
    if (text.data[i] == '(') ++depth;
    else if (text.data[i] == ')' && --depth == 0) return i;
  }
  return PB_NPOS;
}

// VARIANT#(v) = x, VARIANT%(v) = x, VARIANT$(v) = x: sets a VARIANT of the
// given type, making its block on first use.
comp_status lower_typed_variant(comp_status* status, pb_lower_ctx* ctx, string_view target, const pb_value* value,
                                const text_span* span) {
  char mark = target.data[7];
  u64 close = closing_paren(target, 8);
  if (close == PB_NPOS) return pb_diag_fn(status, ctx, span, "unclosed VARIANT typed assignment");
  string_view inner = pb_trim(string_view{target.data + 9, close - 9});
  ir_builder* b = &ctx->builder;
  ir_type i64 = pb_ir_i64();
  ir_type ptr = pb_ir_ptr();

  u64 open = pb_find_char_top(inner, '(');
  if (open != PB_NPOS && inner.data[inner.length - 1] == ')') {
    string_view name = pb_trim(string_view{inner.data, open});
    pb_var* array = pb_find_var(ctx, &name);
    if (array && array->type.kind == PB_TYPE_ARRAY && array->type.element &&
        array->type.element->kind == PB_TYPE_VARIANT) {
      if (!pb_ok(pb_ensure_open_block(status, ctx))) return *status;
      string_view index_text = pb_trim(string_view{inner.data + open + 1, inner.length - open - 2});
      pb_value index{};
      ir_value index_ir{}, offset{}, base{}, address{};
      if (!pb_ok(pb_eval_expr(status, ctx, &index_text, span, &index))) return *status;
      if (!pb_ok(pb_value_require_int_ir(status, ctx, &index, span, &index_ir))) return *status;
      if (index.is_int_const) {
        ir_value_make_const_int(&offset, &i64, index.int_value * 8);
      } else {
        ir_value eight{};
        ir_value_make_const_int(&eight, &i64, 8);
        ir_value wide = pb_as_i64(ctx, &index_ir, span);
        ir_builder_emit_binary(&offset, b, IR_OP_MUL, &i64, &wide, &eight, span);
      }
      if (array->is_dynamic_array && array->data_slot.id != 0) {
        ir_builder_emit_load(&base, b, &array->data_slot, &ptr, span);
      } else if (array->storage_made && array->storage.id != 0) {
        base = array->storage;
      } else {
        return pb_diag_fn(status, ctx, span, "VARIANT typed array target has no runtime slot");
      }
      ir_builder_emit_gep(&address, b, &base, &offset, &ptr, span);
      return pb_store_variant_at_address(status, ctx, &address, value, span);
    }
  }
  pb_var* var = pb_find_var(ctx, &inner);
  if (!var || var->type.kind != PB_TYPE_VARIANT || !var->storage_made)
    return pb_diag_fn(status, ctx, span, "VARIANT typed target must be a VARIANT variable");
  if (!pb_ok(pb_ensure_open_block(status, ctx))) return *status;
  ir_value slot_address{};
  pb_var_data_address(ctx, var, span, &slot_address);
  ir_value block{}, null_ptr{}, is_null{};
  ir_builder_emit_load(&block, b, &slot_address, &ptr, span);
  ir_value_make_const_int(&null_ptr, &ptr, 0);
  ir_builder_emit_cmp(&is_null, b, IR_OP_CMP_EQ, &block, &null_ptr, span);
  ir_basic_block* make = pb_new_label_block(ctx);
  ir_basic_block* join = pb_new_label_block(ctx);
  if (!make || !join) return comp_status_fail(status, STATUS_NO_MEMORY, "PB VARIANT blocks");
  if (!pb_ok(ir_builder_emit_cond_branch(status, b, &is_null, make, join, span))) return *status;
  ir_builder_set_block(b, make);
  ir_value fresh{};
  string_view init = sv("bestof_variant_init");
  ir_builder_emit_call(&fresh, b, &init, &ptr, nullptr, 0, span);
  if (!pb_ok(ir_builder_emit_store(status, b, &slot_address, &fresh, span))) return *status;
  if (!pb_ok(ir_builder_emit_branch(status, b, join, span))) return *status;
  ir_builder_set_block(b, join);
  ir_builder_emit_load(&block, b, &slot_address, &ptr, span);

  ir_value args[2] = {block, {}};
  const char* routine = nullptr;
  if (mark == '#') {
    // The run-time routine takes the double as its IEEE bit pattern in an
    // integer argument, like every double the core passes.
    ir_value f{};
    if (!pb_ok(pb_value_require_float_ir(status, ctx, value, span, &f))) return *status;
    ir_builder_emit_bitcast(&args[1], b, &f, &i64, span);
    routine = "bestof_variant_set_double";
  } else if (mark == '%') {
    ir_value n{};
    if (!pb_ok(pb_value_require_int_ir(status, ctx, value, span, &n))) return *status;
    args[1] = pb_as_i64(ctx, &n, span);
    routine = "bestof_variant_set_i64";
  } else {
    if (!pb_ok(pb_value_require_ptr_ir(status, ctx, value, span, &args[1]))) return *status;
    routine = "bestof_variant_set_string";
  }
  string_view callee = sv(routine);
  ir_value ignored{};
  ir_builder_emit_call(&ignored, b, &callee, &ptr, args, 2, span);
  return comp_status_ok(status);
}

bool is_typed_variant_target(string_view target) {
  return target.length >= 9 && std::memcmp(target.data, "VARIANT", 7) == 0 &&
         (target.data[7] == '#' || target.data[7] == '%' || target.data[7] == '$') && target.data[8] == '(';
}

// Splits "name, rest" at the first top-level comma.
bool split_pair(string_view text, string_view* first, string_view* second) {
  u64 comma = pb_find_char_top(text, ',');
  if (comma == PB_NPOS) {
    *first = pb_trim(text);
    *second = string_view{};
    return false;
  }
  *first = pb_trim(string_view{text.data, comma});
  *second = pb_trim(string_view{text.data + comma + 1, text.length - comma - 1});
  return true;
}

}  // namespace

comp_status pb_lower_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                const text_span* span) {
  u64 eq = pb_find_assignment_eq(*line);
  if (eq == PB_NPOS) return pb_diag_fn(status, ctx, span, "unsupported PB statement");
  string_view target = pb_trim(string_view{line->data, eq});
  string_view source = pb_trim(string_view{line->data + eq + 1, line->length - eq - 1});
  pb_value value{};
  if (!pb_ok(pb_eval_expr(status, ctx, &source, span, &value))) return *status;
  if (is_typed_variant_target(target)) return lower_typed_variant(status, ctx, target, &value, span);
  return pb_assign_lhs(status, ctx, &target, &value, span);
}

comp_status pb_lower_incr_decr(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span) {
  bool incr = pb_starts_with_keyword(*line, "INCR");
  string_view operands = pb_after_keyword(*line, incr ? "INCR" : "DECR");
  string_view name{}, amount_text{};
  bool has_amount = split_pair(operands, &name, &amount_text);
  pb_var* var = pb_find_var(ctx, &name);
  if (!var) return pb_diag_fn(status, ctx, span, "INCR/DECR: variable not found");
  pb_value current = pb_var_value(ctx, var, span);
  ir_value now{}, amount{}, result{};
  if (!pb_ok(pb_value_require_int_ir(status, ctx, &current, span, &now))) return *status;
  ir_type i64 = pb_ir_i64();
  if (has_amount) {
    pb_value value{};
    if (!pb_ok(pb_eval_expr(status, ctx, &amount_text, span, &value))) return *status;
    if (!pb_ok(pb_value_require_int_ir(status, ctx, &value, span, &amount))) return *status;
    amount = pb_as_i64(ctx, &amount, span);
  } else {
    ir_value_make_const_int(&amount, &i64, 1);
  }
  now = pb_as_i64(ctx, &now, span);
  ir_builder_emit_binary(&result, &ctx->builder, incr ? IR_OP_ADD : IR_OP_SUB, &i64, &now, &amount, span);
  return store_i64_into(status, ctx, var, &result, span);
}

comp_status pb_lower_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* operands,
                          const text_span* span) {
  string_view first_name{}, second_name{};
  if (!split_pair(*operands, &first_name, &second_name)) return pb_diag_fn(status, ctx, span, "SWAP: expected a, b");
  pb_var* first = pb_find_var(ctx, &first_name);
  pb_var* second = pb_find_var(ctx, &second_name);
  if (!first || !second) return pb_diag_fn(status, ctx, span, "SWAP: variable not found");
  pb_value a = pb_var_value(ctx, first, span);
  pb_value b = pb_var_value(ctx, second, span);
  ir_value av{}, bv{};
  if (!pb_ok(pb_value_require_int_ir(status, ctx, &a, span, &av))) return *status;
  if (!pb_ok(pb_value_require_int_ir(status, ctx, &b, span, &bv))) return *status;
  av = pb_as_i64(ctx, &av, span);
  bv = pb_as_i64(ctx, &bv, span);
  // Both values are read before either store, so no temporary slot is needed.
  if (!pb_ok(store_i64_into(status, ctx, first, &bv, span))) return *status;
  return store_i64_into(status, ctx, second, &av, span);
}

}  // namespace korvex
