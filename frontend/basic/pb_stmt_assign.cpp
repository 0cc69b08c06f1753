// The assignment statement (the dispatcher's last resort), its typed VARIANT
// form, and the integer statements INCR, DECR and SWAP.
#include <cstring>

#include "frontend/basic/pb_lib_internal.h"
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

// VARIANT#(v) = x, VARIANT%(v) = x, VARIANT$(v) = x: sets a VARIANT of the
// given type, making its block on first use.
comp_status lower_typed_variant(comp_status* status, pb_lower_ctx* ctx, string_view target, const pb_value* value,
                                const text_span* span) {
  char mark = target.data[7];
  u64 close = pb_find_closing_paren(target, 8);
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
      KX_TRY(pb_ensure_open_block(status, ctx));
      string_view index_text = pb_trim(string_view{inner.data + open + 1, inner.length - open - 2});
      pb_subscripts index{};
      KX_TRY(pb_eval_subscripts(status, ctx, index_text, *span, &index));
      pb_array_access access{};
      KX_TRY(pb_array_access_begin(status, ctx, array, &index, *span, false, &access));
      KX_TRY(pb_store_variant_at_address(status, ctx, &access.address, value, span));
      return pb_array_access_end(status, ctx, &access, nullptr, *span, nullptr);
    }
  }
  pb_var* var = pb_find_var(ctx, &inner);
  if (!var || var->type.kind != PB_TYPE_VARIANT || !var->storage_made)
    return pb_diag_fn(status, ctx, span, "VARIANT typed target must be a VARIANT variable");
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value slot_address{};
  pb_var_data_address(ctx, var, span, &slot_address);
  ir_value block{}, null_ptr{}, is_null{};
  ir_builder_emit_load(&block, b, &slot_address, &ptr, span);
  ir_value_make_const_int(&null_ptr, &ptr, 0);
  ir_builder_emit_cmp(&is_null, b, IR_OP_CMP_EQ, &block, &null_ptr, span);
  ir_basic_block* make = pb_new_label_block(ctx);
  ir_basic_block* join = pb_new_label_block(ctx);
  if (!make || !join) return comp_status_fail(status, STATUS_NO_MEMORY, "PB VARIANT blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, b, &is_null, make, join, span));
  ir_builder_set_block(b, make);
  ir_value fresh{};
  string_view init = sv("bestof_variant_init");
  ir_builder_emit_call(&fresh, b, &init, &ptr, nullptr, 0, span);
  KX_TRY(ir_builder_emit_store(status, b, &slot_address, &fresh, span));
  KX_TRY(ir_builder_emit_branch(status, b, join, span));
  ir_builder_set_block(b, join);
  ir_builder_emit_load(&block, b, &slot_address, &ptr, span);

  ir_value args[2] = {block, {}};
  const char* routine = nullptr;
  if (mark == '#') {
    // The run-time routine takes the double as its IEEE bit pattern in an
    // integer argument, like every double the core passes.
    ir_value f{};
    KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &f));
    ir_builder_emit_bitcast(&args[1], b, &f, &i64, span);
    routine = "bestof_variant_set_double";
  } else if (mark == '%') {
    ir_value n{};
    KX_TRY(pb_value_require_int_ir(status, ctx, value, span, &n));
    args[1] = pb_as_i64(ctx, &n, span);
    routine = "bestof_variant_set_i64";
  } else {
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &args[1]));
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

// INCR or DECR of an array element or a record field: the place is read,
// changed by the amount (1 when none is given) in its own kind and written
// back, as the assignment `place = place + amount` does.
comp_status incr_decr_place(comp_status* status, pb_lower_ctx* ctx, string_view place, string_view amount, bool incr,
                            const text_span* span) {
  arena* a = ctx->fe->module->arena;
  string_view text = pb_join_sv(a, place, sv(incr ? " + (" : " - ("));
  text = pb_join_sv(a, text, amount.length > 0 ? amount : sv("1"));
  text = pb_join_sv(a, text, sv(")"));
  if (!text.data) return comp_status_fail(status, STATUS_NO_MEMORY, "INCR/DECR");
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, &text, span, &value));
  return pb_assign_lhs(status, ctx, &place, &value, span);
}

}  // namespace

comp_status pb_lower_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                const text_span* span) {
  u64 eq = pb_find_assignment_eq(*line);
  if (eq == PB_NPOS) return pb_diag_fn(status, ctx, span, "unsupported PB statement");
  string_view target = pb_trim(string_view{line->data, eq});
  string_view source = pb_trim(string_view{line->data + eq + 1, line->length - eq - 1});
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, &source, span, &value));
  if (is_typed_variant_target(target)) return lower_typed_variant(status, ctx, target, &value, span);
  return pb_assign_lhs(status, ctx, &target, &value, span);
}

comp_status pb_lower_incr_decr(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span) {
  bool incr = pb_starts_with_keyword(*line, "INCR");
  string_view operands = pb_after_keyword(*line, incr ? "INCR" : "DECR");
  string_view name{}, amount_text{};
  bool has_amount = split_pair(operands, &name, &amount_text);
  pb_var* var = pb_find_var_as_written(ctx, name);
  if (!var && (pb_find_char_top(name, '(') != PB_NPOS || pb_find_char_top(name, '.') != PB_NPOS))
    return incr_decr_place(status, ctx, name, has_amount ? amount_text : string_view{}, incr, span);
  if (!var) return pb_diag_fn(status, ctx, span, "INCR/DECR: variable not found");
  u32 opcode = incr ? IR_OP_ADD : IR_OP_SUB;
  ir_value place{};
  if (var->type.kind == PB_TYPE_CUR && pb_var_data_address(ctx, var, span, &place)) {
    // A CUR variable counts in its stored form: INCR adds 1, not 0.0001.
    ir_value now{}, amount{}, result{};
    ir_type i64 = pb_ir_i64();
    ir_builder_emit_load(&now, &ctx->builder, &place, &i64, span);
    pb_value amount_value = pb_value_int_const(1);
    if (has_amount) KX_TRY(pb_eval_expr(status, ctx, &amount_text, span, &amount_value));
    KX_TRY(pb_value_require_cur_ir(status, ctx, &amount_value, *span, &amount));
    ir_builder_emit_binary(&result, &ctx->builder, opcode, &i64, &now, &amount, span);
    var->has_const_int = 0;
    return ir_builder_emit_store(status, &ctx->builder, &place, &result, span);
  }
  pb_value current = pb_var_value(ctx, var, span);
  pb_value amount_value = pb_value_int_const(1);
  if (has_amount) KX_TRY(pb_eval_expr(status, ctx, &amount_text, span, &amount_value));
  if (is_float_kind(var->type.kind)) {
    // Floating variables count in f64: INCR of 1.5 gives 2.5.
    ir_value now{}, amount{}, result{};
    KX_TRY(pb_value_require_float_ir(status, ctx, &current, span, &now));
    KX_TRY(pb_value_require_float_ir(status, ctx, &amount_value, span, &amount));
    ir_type f64 = pb_ir_f64();
    ir_builder_emit_binary(&result, &ctx->builder, opcode, &f64, &now, &amount, span);
    var->has_const_float = 0;
    ir_value address{};
    if (!pb_var_data_address(ctx, var, span, &address)) return comp_status_ok(status);
    return ir_builder_emit_store(status, &ctx->builder, &address, &result, span);
  }
  ir_value now{}, amount{}, result{};
  KX_TRY(pb_value_require_int_ir(status, ctx, &current, span, &now));
  KX_TRY(pb_value_require_int_ir(status, ctx, &amount_value, span, &amount));
  ir_type i64 = pb_ir_i64();
  now = pb_as_i64(ctx, &now, span);
  amount = pb_as_i64(ctx, &amount, span);
  ir_builder_emit_binary(&result, &ctx->builder, opcode, &i64, &now, &amount, span);
  return store_i64_into(status, ctx, var, &result, span);
}

namespace {

bool is_text_kind(u32 kind) {
  return kind == PB_TYPE_STRING || kind == PB_TYPE_WSTRING || kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
}
bool is_number_kind(u32 kind) {
  return is_float_kind(kind) || (kind >= PB_TYPE_BYTE && kind <= PB_TYPE_QUAD) || kind == PB_TYPE_BOOL ||
         kind == PB_TYPE_CUR;
}

// The IR type of a variable whose whole value is its 8-byte slot; void for
// the kinds that are buffers or records.
ir_type slot_ir_type(u32 kind) {
  switch (kind) {
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
    case PB_TYPE_GUID:
    case PB_TYPE_UDT:
    case PB_TYPE_ARRAY:
    case PB_TYPE_INVALID:
      return pb_ir_void();
    default:
      return pb_ir_from_pb_kind(kind);
  }
}

// Bytes of a variable kept in a block of its own (a fixed buffer, a GUID, a
// record); 0 for the others.
u64 block_bytes(pb_lower_ctx* ctx, const pb_var* var) {
  switch (var->type.kind) {
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
      return var->type.fixed_length > 0 ? pb_type_byte_size(&var->type) : 0;
    case PB_TYPE_GUID:
      return 16;
    case PB_TYPE_UDT: {
      pb_udt* udt = pb_find_struct(ctx->fe, var->type.name);
      return udt ? udt->size : 0;
    }
    default:
      return 0;
  }
}

// SWAP of two variables of different kinds: each takes the other's value by
// its own store rules. Texts are first copied, so that the first store,
// which releases the first variable's old text, cannot free what the second
// store still reads; a copy no STRING took over is released afterwards.
comp_status swap_by_stores(comp_status* status, pb_lower_ctx* ctx, pb_var* first, pb_var* second,
                           const text_span* span) {
  pb_value a = pb_var_value(ctx, first, span);
  pb_value b = pb_var_value(ctx, second, span);
  pb_value* values[2] = {&a, &b};
  for (pb_value* v : values) {
    if (v->kind != PB_VALUE_STRING) continue;
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, v, *span, &text));
    pb_value copy{};
    copy.kind = PB_VALUE_STRING;
    copy.has_ir = 1;
    copy.owned = 1;
    copy.ir = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {text}, span);
    *v = copy;
  }
  pb_value into_first = b, into_second = a;
  KX_TRY(pb_store_scalar(status, ctx, first, &into_first, span));
  KX_TRY(pb_store_scalar(status, ctx, second, &into_second, span));
  if (b.owned && !(first->type.kind == PB_TYPE_STRING || first->type.kind == PB_TYPE_WSTRING))
    pb_emit_string_free_value(status, ctx, &b.ir, span);
  if (a.owned && !(second->type.kind == PB_TYPE_STRING || second->type.kind == PB_TYPE_WSTRING))
    pb_emit_string_free_value(status, ctx, &a.ir, span);
  return comp_status_ok(status);
}

// One operand of SWAP that names an array element or a variable: the
// address of its 8-byte cell and its kind.
// An element's access stays open in `element` until the exchange is done.
bool swap_place(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span, ir_value* address,
                u32* kind, pb_lib_target* element) {
  if (!comp_status_is_ok(pb_lib_element_target(status, ctx, text, "SWAP: no array of that name", span, element)))
    return false;
  if (element->element) {
    if (element->failed) return false;
    *address = element->address;
    *kind = element->type.kind;
    return true;
  }
  pb_var* var = pb_find_var_as_written(ctx, text);
  if (!var) {
    pb_diag_fn(status, ctx, span, "SWAP: variable not found");
    return false;
  }
  if (!pb_var_data_address(ctx, var, span, address)) {
    pb_diag_fn(status, ctx, span, "SWAP: variable has no storage");
    return false;
  }
  var->has_const_int = var->has_const_float = var->has_const_text = 0;
  *kind = var->type.kind;
  return true;
}

// SWAP where an operand is an array element: elements live in 8-byte cells
// in their kind's IR type, so two places of one kind exchange their cells'
// contents (two texts exchange their pointers; nothing is copied).
comp_status swap_elements(comp_status* status, pb_lower_ctx* ctx, string_view first, string_view second,
                          const text_span* span) {
  ir_value at_a{}, at_b{};
  u32 ka = 0, kb = 0;
  pb_lib_target element_a{}, element_b{};
  if (!swap_place(status, ctx, first, span, &at_a, &ka, &element_a) ||
      !swap_place(status, ctx, second, span, &at_b, &kb, &element_b))
    return *status;
  ir_type slot_type = slot_ir_type(ka);
  if (ka != kb || slot_type.kind == IR_TYPE_VOID || ka == PB_TYPE_VARIANT)
    return pb_diag_fn(status, ctx, span, "SWAP: an element is exchanged only with a place of its own kind");
  ir_builder* b = &ctx->builder;
  ir_value va{}, vb{};
  ir_builder_emit_load(&va, b, &at_a, &slot_type, span);
  ir_builder_emit_load(&vb, b, &at_b, &slot_type, span);
  KX_TRY(ir_builder_emit_store(status, b, &at_a, &vb, span));
  KX_TRY(ir_builder_emit_store(status, b, &at_b, &va, span));
  // A subscript outside its array skips the exchange.
  KX_TRY(pb_lib_element_done(status, ctx, element_b, span));
  return pb_lib_element_done(status, ctx, element_a, span);
}

}  // namespace

comp_status pb_lower_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* operands,
                          const text_span* span) {
  string_view first_name{}, second_name{};
  if (!split_pair(*operands, &first_name, &second_name)) return pb_diag_fn(status, ctx, span, "SWAP: expected a, b");
  pb_var* first = pb_find_var_as_written(ctx, first_name);
  pb_var* second = pb_find_var_as_written(ctx, second_name);
  if ((!first || !second) && (pb_find_char_top(first_name, '(') != PB_NPOS ||
                              pb_find_char_top(second_name, '(') != PB_NPOS))
    return swap_elements(status, ctx, first_name, second_name, span);
  if (!first || !second) return pb_diag_fn(status, ctx, span, "SWAP: variable not found");
  u32 ka = first->type.kind, kb = second->type.kind;
  ir_value at_a{}, at_b{};
  if (!pb_var_data_address(ctx, first, span, &at_a) || !pb_var_data_address(ctx, second, span, &at_b))
    return pb_diag_fn(status, ctx, span, "SWAP: variable has no storage");
  first->has_const_int = first->has_const_float = first->has_const_text = 0;
  second->has_const_int = second->has_const_float = second->has_const_text = 0;
  ir_builder* b = &ctx->builder;
  ir_type slot_type = slot_ir_type(ka);
  // Same kind in one slot each: the slots' contents change places in their
  // own IR type (two strings exchange their pointers; nothing is copied).
  bool same_slot = slot_type.kind != IR_TYPE_VOID && slot_ir_type(kb).kind == slot_type.kind &&
                   (ka == kb || (is_number_kind(ka) && is_number_kind(kb) && ka != PB_TYPE_CUR && kb != PB_TYPE_CUR &&
                                 is_float_kind(ka) == is_float_kind(kb)) ||
                    ((ka == PB_TYPE_STRING || ka == PB_TYPE_WSTRING) && (kb == PB_TYPE_STRING || kb == PB_TYPE_WSTRING)));
  if (same_slot) {
    ir_value va{}, vb{};
    ir_builder_emit_load(&va, b, &at_a, &slot_type, span);
    ir_builder_emit_load(&vb, b, &at_b, &slot_type, span);
    KX_TRY(ir_builder_emit_store(status, b, &at_a, &vb, span));
    return ir_builder_emit_store(status, b, &at_b, &va, span);
  }
  u64 bytes = block_bytes(ctx, first);
  if (ka == kb && bytes > 0 && bytes == block_bytes(ctx, second) &&
      (ka != PB_TYPE_UDT || pb_sv_ieq(first->type.name, second->type.name))) {
    // Buffers and records of one size: the bytes change places through a
    // block of the same size.
    ir_type block{IR_TYPE_PTR, static_cast<u32>(bytes * 8 < 64 ? 64 : bytes * 8), 0};
    ir_value temp = pb_emit_entry_alloca(ctx, &block, span);
    ir_value n = pb_i64_const(static_cast<i64>(bytes));
    pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {temp, at_a, n}, span);
    pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {at_a, at_b, n}, span);
    pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {at_b, temp, n}, span);
    return comp_status_ok(status);
  }
  if ((is_number_kind(ka) && is_number_kind(kb)) || (is_text_kind(ka) && is_text_kind(kb)))
    return swap_by_stores(status, ctx, first, second, span);
  return pb_diag_fn(status, ctx, span, "SWAP: variables of these types cannot be exchanged");
}

}  // namespace korvex
