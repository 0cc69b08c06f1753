// The assignment statement (the dispatcher's last resort), its typed VARIANT
// form, the MID$ assignment form, TYPE SET, LSET and RSET, CLEAR, and the integer
// statements INCR, DECR, SWAP, SHIFT, ROTATE and BIT SET / RESET / TOGGLE.
#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_pointer.h"
#include "frontend/basic/pb_wstring.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// VARIANT#(r.v) = x and its % and $ forms for a VARIANT field of a record:
// the value, made a double, an integer or a text as the mark says, is set
// into the field's VARIANT.
comp_status typed_variant_field(comp_status* status, pb_lower_ctx* ctx, char mark, const pb_field_place& field,
                                string_view written, const pb_value* value, const text_span* span) {
  if (field.field->type.kind != PB_TYPE_VARIANT)
    return pb_report_named(status, ctx, *span, "VARIANT typed target must be a VARIANT variable, element or field", written);
  pb_value typed = *value;
  if (mark == '#') {
    typed = pb_value{};
    typed.kind = PB_VALUE_FLOAT;
    typed.has_ir = 1;
    KX_TRY(pb_value_require_float_ir(status, ctx, value, *span, &typed.ir));
  } else if (mark == '%') {
    ir_value n{};
    KX_TRY(pb_value_require_int_ir(status, ctx, value, *span, &n));
    typed = pb_lib_int_result(pb_as_i64(ctx, &n, span));
  } else if (!pb_value_is_text(value)) {
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, *span, &text));  // reports what is no text
  }
  return pb_store_field(status, ctx, field.address, field.field, &typed, *span);
}

// VARIANT#(v) = x, VARIANT%(v) = x, VARIANT$(v) = x: sets a VARIANT of the
// given type, making its block on first use.
comp_status lower_typed_variant(comp_status* status, pb_lower_ctx* ctx, string_view target, const pb_value* value,
                                const text_span* span) {
  char mark = target.data[7];
  u64 close = pb_find_closing_paren(target, 8);
  if (close == PB_NPOS) return pb_diag_fn(status, ctx, *span, "unclosed VARIANT typed assignment");
  string_view inner = pb_trim(string_view{target.data + 9, close - 9});
  ir_builder* b = &ctx->builder;
  ir_type i64 = pb_ir_i64();
  ir_type ptr = pb_ir_ptr();

  u64 open = pb_find_char_top(inner, '(');
  if (open != PB_NPOS && inner.data[inner.length - 1] == ')') {
    string_view name = pb_trim(string_view{inner.data, open});
    pb_var* array = pb_find_var(ctx, name);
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
  pb_field_place field{};
  KX_TRY(pb_find_field_place(status, ctx, inner, *span, &field));
  if (field.named) return typed_variant_field(status, ctx, mark, field, inner, value, span);
  pb_var* var = pb_find_var(ctx, inner);
  if (!var || var->type.kind != PB_TYPE_VARIANT || !var->has_storage)
    return pb_diag_named(status, ctx->fe, pb_span_of(ctx->fe, inner, *span),
                         "VARIANT typed target must be a VARIANT variable", inner);
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value slot_address{};
  pb_var_data_address(ctx, var, span, &slot_address);
  ir_value block{}, null_ptr{}, is_null{};
  ir_builder_emit_load(&block, b, &slot_address, &ptr, span);
  ir_value_make_const_int(&null_ptr, &ptr, 0);
  ir_builder_emit_cmp(&is_null, b, IR_OP_CMP_EQ, &block, &null_ptr, span);
  ir_basic_block* make = pb_new_label_block(ctx);
  ir_basic_block* join = pb_new_label_block(ctx);
  if (!make || !join) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC VARIANT blocks");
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
    KX_TRY(pb_value_require_float_ir(status, ctx, value, *span, &f));
    ir_builder_emit_bitcast(&args[1], b, &f, &i64, span);
    routine = "bestof_variant_set_double";
  } else if (mark == '%') {
    ir_value n{};
    KX_TRY(pb_value_require_int_ir(status, ctx, value, *span, &n));
    args[1] = pb_as_i64(ctx, &n, span);
    routine = "bestof_variant_set_i64";
  } else {
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, *span, &args[1]));
    routine = "bestof_variant_set_string";
  }
  string_view callee = sv(routine);
  ir_value ignored{};
  ir_builder_emit_call(&ignored, b, &callee, &ptr, args, 2, span);
  return comp_status_ok(status);
}

bool is_typed_variant_target(string_view target) {
  return target.length >= 9 && pb_starts_with_i(target, "VARIANT") &&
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

// The kinds INCR and DECR change: numbers, and a VARIANT holding one.
bool counts_by_amount(pb_type_kind kind) {
  return pb_type_kind_is_integer(kind) || pb_type_kind_is_float(kind) || kind == PB_TYPE_CUR || kind == PB_TYPE_VARIANT;
}

// Tokens that bind more loosely than + and &: after `t & tail` at the top
// level one of them would take (t & tail) as its operand. `-` and XOR share
// the level of + and & but are no joins.
bool ends_a_join(pb_token_kind kind) {
  switch (kind) {
    case PB_TOK_EQ: case PB_TOK_NE: case PB_TOK_LT: case PB_TOK_LE: case PB_TOK_GT: case PB_TOK_GE:
    case PB_TOK_AND: case PB_TOK_OR: case PB_TOK_NOT: case PB_TOK_EQV: case PB_TOK_IMP: case PB_TOK_IS:
    case PB_TOK_LIKE: case PB_TOK_ALIKE: case PB_TOK_MINUS: case PB_TOK_XOR: case PB_TOK_INVALID: case PB_TOK_COMMA:
      return true;
    default: return false;
  }
}

// The text after `name &` (or `name +`) when `source` is that variable's
// text joined with a tail and nothing else: the name reads the variable (no
// constant word of that name), no looser operator stands at the
// top level of the tail, and the tail calls no routine of the program (one
// could change the variable after its text was read). Empty otherwise.
string_view append_tail(pb_lower_ctx* ctx, const pb_var* var, string_view source) {
  pb_expr_lexer lx{};
  lx.ctx = ctx;
  lx.text = source;
  pb_expr_next(&lx);
  if (lx.token.kind != PB_TOK_NAME) return {};
  string_view name = lx.token.text;
  static constexpr const char* kWords[] = {"TRUE", "FALSE", "NOTHING", "EMPTY"};
  for (const char* word : kWords)
    if (pb_sv_ieq_cstr(name, word)) return {};
  if (pb_find_var(ctx, name) != var) return {};
  pb_expr_next(&lx);
  if (lx.token.kind != PB_TOK_AMP && lx.token.kind != PB_TOK_PLUS) return {};
  string_view tail = pb_trim(string_view{source.data + lx.pos, source.length - lx.pos});
  u32 depth = 0;
  for (pb_expr_next(&lx); lx.token.kind != PB_TOK_END; pb_expr_next(&lx)) {
    pb_token_kind kind = lx.token.kind;
    if (kind == PB_TOK_LPAREN || kind == PB_TOK_LBRACKET) ++depth;
    else if (kind == PB_TOK_RPAREN || kind == PB_TOK_RBRACKET) {
      if (depth == 0) return {};
      --depth;
    } else if ((depth == 0 && ends_a_join(kind)) ||
               (kind == PB_TOK_NAME && pb_find_function(ctx->fe, lx.token.text))) {
      return {};
    }
  }
  return tail;
}

// `t = t & tail` for a dynamic STRING variable t: the tail is appended to
// t's own text in place (bestof_str_append), which grows geometrically, so
// a loop of appends takes linear time instead of copying t every time.
// `taken` is false when the statement has another form (nothing is emitted
// then).
comp_status lower_append(comp_status* status, pb_lower_ctx* ctx, string_view target, string_view source,
                         const text_span* span, bool* taken) {
  *taken = false;
  pb_var* var = pb_find_var(ctx, target);
  if (!var || var->type.kind != PB_TYPE_STRING || var->type.fixed_length > 0 || !var->has_storage)
    return comp_status_ok(status);
  string_view tail_text = append_tail(ctx, var, source);
  if (tail_text.length == 0) return comp_status_ok(status);
  *taken = true;
  KX_TRY(pb_emit_hook_call(status, ctx, var->name, PB_HOOK_READ, *span));
  pb_value tail{}, narrowed{};
  ir_value text{}, slot{};
  KX_TRY(pb_eval_expr(status, ctx, tail_text, *span, &tail));
  if (!pb_value_is_text(&tail) && !tail.is_variant) {
    // The join's operator stands before the tail, after the blanks.
    const char* op = tail_text.data;
    while (op > source.data && pb_is_space(static_cast<u8>(op[-1]))) --op;
    return pb_report_operand(status, ctx, &tail, *span, pb_number_join_message(op[-1] == '&' ? PB_TOK_AMP : PB_TOK_PLUS));
  }
  KX_TRY(pb_value_wide_to_text(status, ctx, &tail, *span, &narrowed));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrowed, *span, &text));
  if (!pb_var_data_address(ctx, var, span, &slot)) return comp_status_fail(status, STATUS_FRONTEND, "BASIC append address");
  pb_call_routine(ctx, "bestof_str_append", pb_ir_void(), {slot, text}, span);
  // The tail was copied: a text or VARIANT made for it is done with.
  KX_TRY(pb_release_used_text(status, ctx, &narrowed, &text, *span));
  var->has_const_text = 0;
  return pb_emit_hook_call(status, ctx, var->name, PB_HOOK_ASSIGN, *span);
}

// A line that is no statement and no assignment: a word of the language
// (a statement keyword, a builtin) used where this compiler builds no
// statement of it is unsupported; any other word (a misspelt keyword) is
// unknown.
const char* no_statement_message(string_view word) {
  return pb_builtin_is_known(word) || pb_is_statement_word(word) ? "unsupported BASIC statement"
                                                                 : "unknown BASIC statement";
}

}  // namespace

comp_status pb_lower_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                const text_span* span) {
  // "10 PRINT x": a classic line number, which names no statement.
  string_view words = pb_trim(*line);
  u64 digits = 0;
  while (digits < words.length && words.data[digits] >= '0' && words.data[digits] <= '9') ++digits;
  if (digits > 0 && digits < words.length && pb_is_space(static_cast<u8>(words.data[digits])))
    return pb_diag_named(status, ctx->fe, *span, "line numbers are not supported: a line's number is a label ending in ':'",
                         string_view{words.data, digits});
  u64 eq = pb_find_assignment_eq(*line);
  if (eq == PB_NPOS) {
    string_view word = words;
    string_view name = pb_scan_ident(&word);
    // A byte no name holds (a control byte, one past ASCII) inside the
    // word belongs to it: "PR\x01INT" is named whole.
    u64 end = name.length;
    auto in_word = [](u8 c) { return pb_is_ident_part(c) || (c < 0x20 && !pb_is_space(c)) || c >= 0x7f; };
    while (end < words.length && in_word(static_cast<u8>(words.data[end]))) ++end;
    name = string_view{words.data, end};
    if (pb_find_macro(ctx->fe, name)) return pb_diag_named(status, ctx->fe, *span, PB_MACRO_WITHOUT_PARENTHESES, name);
    // A statement's keyword alone, whose statement reads its operand after
    // a blank ("ERROR", "DATA", "READ"): the operand is what is missing.
    if (name.length == words.length && pb_is_statement_word(name))
      return pb_diag_named(status, ctx->fe, *span, "statement needs an operand", name);
    return pb_diag_named(status, ctx->fe, *span, no_statement_message(name), name);
  }
  string_view target = pb_trim(string_view{line->data, eq});
  string_view source = pb_trim(string_view{line->data + eq + 1, line->length - eq - 1});
  bool appended = false;
  KX_TRY(lower_append(status, ctx, target, source, span, &appended));
  if (appended) return comp_status_ok(status);
  // A whole array cannot take a value: that is the fault of the line, not
  // an array read without a subscript on its right (`a = a + 1`).
  if (pb_var* whole = pb_find_var(ctx, target); whole && whole->type.kind == PB_TYPE_ARRAY)
    KX_TRY(pb_check_store_target(status, ctx, target, span));
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, source, *span, &value));
  if (is_typed_variant_target(target)) return lower_typed_variant(status, ctx, target, &value, span);
  return pb_assign_lhs(status, ctx, &target, &value, span);
}

comp_status pb_lower_incr_decr(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span) {
  bool incr = pb_starts_with_keyword(*line, "INCR");
  string_view operands = pb_after_keyword(*line, incr ? "INCR" : "DECR");
  string_view name{}, amount_text{};
  bool has_amount = split_pair(operands, &name, &amount_text);
  // INCR and DECR make no variable: the place is one that exists.
  if (!pb_names_field_or_element(name)) {
    pb_var* var = nullptr;
    KX_TRY(pb_find_store_var(status, ctx, name, nullptr, span, &var));
    if (!var) return pb_diag_named(status, ctx->fe, *span, "INCR/DECR: variable not found", name);
  }
  pb_type type = pb_lib_target_type(ctx, name);
  if (type.kind != PB_TYPE_INVALID && !counts_by_amount(type.kind))
    return pb_lib_refuse_place(status, ctx, incr ? "INCR" : "DECR", "changes number and VARIANT places", type, name, span);
  // The place changes as `place = place + amount` (or `- amount`) changes
  // it: the sum in the kinds of the two values, stored by the place's own
  // rules, so INCR x, 2.5 gives what the assignment gives in every kind.
  pb_value current{}, amount = pb_value_int_const(1), result{};
  pb_changed_place place{};
  KX_TRY(pb_changed_place_open(status, ctx, name, *span, &place));
  KX_TRY(pb_changed_place_read(status, ctx, &place, *span, &current));
  if (has_amount) KX_TRY(pb_eval_expr(status, ctx, amount_text, *span, &amount));
  if (pb_value_is_text(&amount) && amount.is_string_const) {
    ir_value refused{};
    return pb_value_require_int_ir(status, ctx, &amount, *span, &refused);
  }
  pb_expr_lexer lexer{};
  lexer.ctx = ctx;
  lexer.text = operands;
  lexer.span = *span;
  KX_TRY(pb_binary_numeric(status, &lexer, incr ? PB_TOK_PLUS : PB_TOK_MINUS, current, amount, &result));
  return pb_changed_place_store(status, ctx, &place, &result, *span);
}

namespace {

bool is_text_kind(pb_type_kind kind) {
  return kind == PB_TYPE_STRING || kind == PB_TYPE_WSTRING || kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
}
bool is_number_kind(pb_type_kind kind) {
  return pb_type_kind_is_float(kind) || pb_type_kind_is_integer(kind) || kind == PB_TYPE_CUR;
}

// The IR type of a variable whose whole value is its slot (an element's
// cell); void for the kinds that are buffers or records.
ir_type slot_ir_type(pb_type_kind kind) {
  switch (kind) {
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
    case PB_TYPE_GUID:
    case PB_TYPE_UDT:
    case PB_TYPE_ARRAY:
    case PB_TYPE_INVALID:
      return pb_ir_void();
    default:
      return pb_slot_ir_type(kind);
  }
}

// The same for a variable: its slot's type, or for a BYREF parameter the
// type of the place it was lent, in the kind's own width.
ir_type var_place_ir_type(const pb_var* var) {
  ir_type slot = slot_ir_type(var->type.kind);
  return slot.kind == IR_TYPE_VOID ? slot : pb_var_place_type(var);
}

// Bytes of a variable kept in a block of its own (a fixed buffer, a GUID, a
// record); 0 for the others.
u64 block_bytes(pb_lower_ctx* ctx, const pb_var* var) {
  switch (var->type.kind) {
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
      return var->type.fixed_length > 0 ? pb_type_byte_size(&var->type) : 0;
    case PB_TYPE_GUID:
      return pb_type_byte_size(&var->type);
    case PB_TYPE_UDT: {
      pb_udt* udt = pb_find_struct(ctx->fe, var->type.name);
      return udt ? udt->size : 0;
    }
    default:
      return 0;
  }
}

// Buffers and records of one size: the bytes change places through a
// block of the same size.
void swap_blocks(pb_lower_ctx* ctx, const ir_value& at_a, const ir_value& at_b, u64 bytes, const text_span* span) {
  ir_type block{IR_TYPE_PTR, static_cast<u32>(bytes * 8 < 64 ? 64 : bytes * 8), 0};
  ir_value temp = pb_emit_entry_alloca(ctx, &block, span);
  ir_value n = pb_i64_const(static_cast<i64>(bytes));
  pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {temp, at_a, n}, span);
  pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {at_a, at_b, n}, span);
  pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {at_b, temp, n}, span);
}

// SWAP of two variables of different kinds: each takes the other's value by
// its own store rules. Texts are first copied (a wide buffer's as its UTF-8
// form), so that the first store, which replaces the first variable's text
// or buffer, cannot change what the second store still reads. Each store
// takes its copy over or releases it once copied in.
comp_status swap_by_stores(comp_status* status, pb_lower_ctx* ctx, pb_var* first, pb_var* second,
                           const text_span* span) {
  pb_value a = pb_var_value(ctx, first, *span);
  pb_value b = pb_var_value(ctx, second, *span);
  pb_value* values[2] = {&a, &b};
  for (pb_value* v : values) {
    if (v->kind == PB_VALUE_WSTRING) {
      pb_value text{};
      KX_TRY(pb_value_wide_to_text(status, ctx, v, *span, &text));
      *v = text;
      continue;
    }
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
  return pb_store_scalar(status, ctx, second, &into_second, span);
}

// One operand of SWAP: the address of its place, its type, and the IR type
// its value has there (an element's or a variable's 8-byte cell, a record
// field's own width). An element's access stays open in `element` until
// the exchange is done.
struct swap_operand {
  ir_value address;
  pb_type type;
  ir_type memory;
  bool field;
  pb_lib_target element;
};

bool swap_place(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span, swap_operand* out) {
  if (!comp_status_is_ok(pb_lib_element_target(status, ctx, text, "SWAP: no array of that name", span, &out->element)))
    return false;
  if (out->element.element) {
    if (out->element.failed) return false;
    out->address = out->element.address;
    out->type = out->element.type;
    out->memory = slot_ir_type(out->type.kind);
    return true;
  }
  pb_field_place field{};
  if (!comp_status_is_ok(pb_find_field_place(status, ctx, text, *span, &field))) return false;
  if (field.named) {
    out->field = true;
    out->address = field.address;
    out->type = field.field->type;
    out->memory = slot_ir_type(out->type.kind).kind == IR_TYPE_VOID ? pb_ir_void() : pb_lib_field_memory_type(out->type);
    return true;
  }
  pb_var* var = pb_find_var(ctx, text);
  if (!var) {
    (void)pb_diag_named(status, ctx->fe, *span, "SWAP: variable not found", text);  // the caller reads *status on false
    return false;
  }
  if (!pb_var_data_address(ctx, var, span, &out->address)) {
    (void)pb_diag_fn(status, ctx, *span, "SWAP: variable has no storage");  // as above
    return false;
  }
  var->has_const_int = var->has_const_float = var->has_const_text = 0;
  out->type = var->type;
  out->memory = var_place_ir_type(var);
  return true;
}

// Two text places of which one at least is a STRING * n or WSTRING * n,
// which keeps its buffer: each takes a copy of the other's text by its own
// rules (n characters into a fixed place's buffer).
void swap_texts(pb_lower_ctx* ctx, const ir_value& a, const pb_type& type_a, const ir_value& b, const pb_type& type_b,
                const text_span* span) {
  ir_value text_a = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {pb_load(ctx, a, pb_ir_ptr(), *span)}, span);
  ir_value text_b = pb_call_routine(ctx, "bestof_strdup", pb_ir_ptr(), {pb_load(ctx, b, pb_ir_ptr(), *span)}, span);
  pb_store_owned_text_at(ctx, a, type_a, text_b, *span);
  pb_store_owned_text_at(ctx, b, type_b, text_a, *span);
}

comp_status swap_slots(comp_status* status, pb_lower_ctx* ctx, const swap_operand& a, const swap_operand& b,
                       const text_span* span);

// Two records of one TYPE exchange their bytes, but a STRING * n or
// WSTRING * n field keeps its buffer and takes a copy of the other's
// characters, as a record copy does.
void swap_records(pb_lower_ctx* ctx, const pb_udt* udt, const ir_value& at_a, const ir_value& at_b,
                  const text_span* span) {
  swap_blocks(ctx, at_a, at_b, udt->size, span);
  ir_type ptr = pb_ir_ptr();
  for (u64 i = 0; i < udt->fields.count; ++i) {
    const pb_udt_field* f = vector_get<pb_udt_field>(&udt->fields, i);
    if (!pb_is_fixed_text(f->type)) continue;
    ir_value offset = pb_i64_const(f->offset), field_a{}, field_b{};
    ir_builder_emit_gep(&field_a, &ctx->builder, &at_a, &offset, &ptr, span);
    ir_builder_emit_gep(&field_b, &ctx->builder, &at_b, &offset, &ptr, span);
    // The buffers go back to their own fields before the characters move.
    ir_value held_a = pb_load(ctx, field_a, ptr, *span), held_b = pb_load(ctx, field_b, ptr, *span);
    pb_emit_store(ctx, field_a, held_b, *span);
    pb_emit_store(ctx, field_b, held_a, *span);
    swap_texts(ctx, field_a, f->type, field_b, f->type, span);
  }
}


// SWAP where an operand is an array element or a record field: two places
// of one kind exchange their values, each read and written in the width
// its place holds it in (two texts exchange their pointers, but a STRING *
// n keeps its buffer and takes a copy).
comp_status swap_places(comp_status* status, pb_lower_ctx* ctx, string_view first, string_view second,
                        const text_span* span) {
  swap_operand a{}, b{};
  if (!swap_place(status, ctx, first, span, &a) || !swap_place(status, ctx, second, span, &b)) return *status;
  if (pb_type_is_pointed_text(a.type) || pb_type_is_pointed_text(b.type))
    return pb_refuse_pointed_text(status, ctx, "SWAP", pb_type_is_pointed_text(a.type) ? first : second, *span);
  pb_type_kind ka = a.type.kind, kb = b.type.kind;
  ir_type slot_type = slot_ir_type(ka);
  // Two `STRINGZ * n` buffers of one size (a field and a variable, say)
  // exchange their bytes, as two such variables do.
  bool buffers = (ka == PB_TYPE_STRINGZ || ka == PB_TYPE_WSTRINGZ) && a.type.fixed_length > 0;
  if (buffers && ka == kb && !a.element.element && !b.element.element &&
      pb_type_byte_size(&a.type) == pb_type_byte_size(&b.type)) {
    swap_blocks(ctx, a.address, b.address, pb_type_byte_size(&a.type), span);
    return comp_status_ok(status);
  }
  if (ka != kb || slot_type.kind == IR_TYPE_VOID || a.memory.kind == IR_TYPE_VOID)
    return a.element.element || b.element.element
               ? pb_diag_fn(status, ctx, *span, "SWAP: an element is exchanged only with a place of its own kind")
               : pb_diag_named(status, ctx->fe, *span, "SWAP: a record field is exchanged only with a place of its own kind",
                               a.field ? first : second);
  if (pb_is_fixed_text(a.type) || pb_is_fixed_text(b.type)) {
    swap_texts(ctx, a.address, a.type, b.address, b.type, span);
  } else {
    KX_TRY(swap_slots(status, ctx, a, b, span));
  }
  KX_TRY(pb_lib_element_done(status, ctx, b.element, span));
  return pb_lib_element_done(status, ctx, a.element, span);
}

// Two places of one kind exchange their values, each read and written in
// the width its place holds it in (two texts exchange their pointers).
comp_status swap_slots(comp_status* status, pb_lower_ctx* ctx, const swap_operand& a, const swap_operand& b,
                       const text_span* span) {
  ir_builder* builder = &ctx->builder;
  ir_value va{}, vb{};
  ir_builder_emit_load(&va, builder, &a.address, &a.memory, span);
  ir_builder_emit_load(&vb, builder, &b.address, &b.memory, span);
  // Each value is written in the width of the place it goes to.
  auto in_width = [&](const ir_value& value, const ir_type& memory) {
    if (value.type.kind == memory.kind) return value;
    ir_value cast{};
    ir_builder_emit_cast(&cast, builder, &value, &memory, span);
    return cast;
  };
  ir_value into_a = in_width(vb, a.memory), into_b = in_width(va, b.memory);
  KX_TRY(ir_builder_emit_store(status, builder, &a.address, &into_a, span));
  return ir_builder_emit_store(status, builder, &b.address, &into_b, span);
}

}  // namespace

comp_status pb_lower_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* operands,
                          const text_span* span) {
  string_view first_name{}, second_name{};
  if (!split_pair(*operands, &first_name, &second_name)) return pb_diag_fn(status, ctx, *span, "SWAP: expected a, b");
  // SWAP exchanges two places: a third operand is refused at it.
  if (u64 comma = pb_find_char_top(second_name, ','); comma != PB_NPOS)
    return pb_check_statement_end(status, ctx->fe, *span, string_view{second_name.data + comma + 1, second_name.length - comma - 1},
                                  "SWAP exchanges two places: a third operand has no partner");
  KX_TRY(pb_check_store_target(status, ctx, first_name, span));
  KX_TRY(pb_check_store_target(status, ctx, second_name, span));
  pb_var* first = pb_find_var(ctx, first_name);
  pb_var* second = pb_find_var(ctx, second_name);
  auto element_or_field = [](string_view name) {
    return pb_find_char_top(name, '(') != PB_NPOS || pb_find_char_top(name, '.') != PB_NPOS ||
           pb_is_pointer_place_text(name);
  };
  if ((!first || !second) && (element_or_field(first_name) || element_or_field(second_name)))
    return swap_places(status, ctx, first_name, second_name, span);
  if (!first || !second)
    return pb_diag_named(status, ctx->fe, *span, "SWAP: variable not found", first ? second_name : first_name);
  pb_type_kind ka = first->type.kind, kb = second->type.kind;
  ir_value at_a{}, at_b{};
  if (!pb_var_data_address(ctx, first, span, &at_a) || !pb_var_data_address(ctx, second, span, &at_b))
    return pb_diag_fn(status, ctx, *span, "SWAP: variable has no storage");
  first->has_const_int = first->has_const_float = first->has_const_text = 0;
  second->has_const_int = second->has_const_float = second->has_const_text = 0;
  ir_builder* b = &ctx->builder;
  ir_type slot_type = var_place_ir_type(first), other_type = var_place_ir_type(second);
  // Same kind in one slot each: the slots' contents change places in their
  // own IR type (two strings exchange their pointers; nothing is copied).
  bool same_slot = slot_type.kind != IR_TYPE_VOID && other_type.kind == slot_type.kind &&
                   other_type.bits == slot_type.bits &&
                   (ka == kb || (is_number_kind(ka) && is_number_kind(kb) && ka != PB_TYPE_CUR && kb != PB_TYPE_CUR &&
                                 pb_type_kind_is_float(ka) == pb_type_kind_is_float(kb)) ||
                    (pb_type_kind_is_text(ka) && pb_type_kind_is_text(kb)));
  if (same_slot && (pb_is_fixed_text(first->type) || pb_is_fixed_text(second->type))) {
    swap_texts(ctx, at_a, first->type, at_b, second->type, span);
    return comp_status_ok(status);
  }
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
    if (ka == PB_TYPE_UDT) {
      swap_records(ctx, pb_find_struct(ctx->fe, first->type.name), at_a, at_b, span);
    } else {
      swap_blocks(ctx, at_a, at_b, bytes, span);
    }
    return comp_status_ok(status);
  }
  if ((is_number_kind(ka) && is_number_kind(kb)) || (is_text_kind(ka) && is_text_kind(kb)))
    return swap_by_stores(status, ctx, first, second, span);
  // Refused at the pair, naming both places as written.
  string_view pair = pb_trim(*operands);
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, pair, *span),
                         "SWAP exchanges two numbers, two texts or two records of one TYPE, not " +
                             pb_variable_words(first->type) + " and " + pb_variable_words(second->type),
                         pair);
}

namespace {

// SHIFT, ROTATE and BIT change the bits of an integer place (a pointer
// variable's too): a place of another kind (a CUR, whose bits are its
// scaled amount, a float, a text) is refused, naming the statement and
// the kind.
comp_status check_bits_place(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view place,
                             const text_span* span) {
  KX_TRY(pb_check_store_target(status, ctx, place, span));
  pb_type type = pb_lib_target_type(ctx, place);
  if (type.kind == PB_TYPE_INVALID || pb_type_kind_is_integer(type.kind) || type.kind == PB_TYPE_POINTER)
    return comp_status_ok(status);
  return pb_lib_refuse_place(status, ctx, statement, "changes the bits of integer places", type, place, span);
}

// Rotates `value` (held in `bits` bits, 8 to 32) left by `places` modulo
// the width: the bits leaving at the top come back at the bottom.
ir_value emit_narrow_rotate(pb_lower_ctx* ctx, const ir_value& value, const ir_value& places, u32 bits,
                            const text_span* span) {
  ir_type i64 = pb_ir_i64();
  auto binary = [&](u32 opcode, const ir_value& a, const ir_value& b) {
    ir_value v{};
    ir_builder_emit_binary(&v, &ctx->builder, opcode, &i64, &a, &b, span);
    return v;
  };
  ir_value n = binary(IR_OP_AND, places, pb_i64_const(bits - 1));
  // The value is below 2^bits, so the right shift by bits - n (1 to bits)
  // brings in zeros.
  ir_value up = binary(IR_OP_SHL, value, n);
  ir_value down = binary(IR_OP_SHR, value, binary(IR_OP_SUB, pb_i64_const(bits), n));
  return binary(IR_OP_OR, up, down);
}

}  // namespace

// SHIFT LEFT|RIGHT place, count and ROTATE LEFT|RIGHT place, count. The
// place (a variable, an array element or a record field of an integer
// kind) is shifted as SHL and SHR shift (by the count AND 63), or rotated
// in its kind's width (8, 16, 32 or 64 bits) as ROTATE does, and written
// back by its own store rules, so a BYTE keeps its low 8 bits.
comp_status pb_lower_shift_rotate(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                  const text_span* span) {
  bool rotate = pb_starts_with_keyword(*line, "ROTATE");
  const char* word = rotate ? "ROTATE" : "SHIFT";
  string_view rest = pb_after_keyword(*line, word);
  bool left = pb_starts_with_keyword(rest, "LEFT");
  if (!left && !pb_starts_with_keyword(rest, "RIGHT"))
    return pb_diag_fn(status, ctx, *span, rotate ? "ROTATE needs LEFT or RIGHT" : "SHIFT needs LEFT or RIGHT");
  string_view place{}, count_text{};
  if (!split_pair(pb_after_keyword(rest, left ? "LEFT" : "RIGHT"), &place, &count_text) || place.length == 0 ||
      count_text.length == 0)
    return pb_diag_fn(status, ctx, *span, rotate ? "ROTATE needs a variable and a count" : "SHIFT needs a variable and a count");
  KX_TRY(check_bits_place(status, ctx, word, place, span));
  pb_value current{}, count{};
  pb_changed_place changed{};
  KX_TRY(pb_changed_place_open(status, ctx, place, *span, &changed));
  KX_TRY(pb_changed_place_read(status, ctx, &changed, *span, &current));
  pb_type_kind kind = current.address_kind;
  bool integer_place = current.kind == PB_VALUE_INT && !current.is_variant && !current.is_pointer_const &&
                       !current.is_udt_address && (kind == PB_TYPE_INVALID || pb_type_kind_is_integer(kind));
  if (!integer_place)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, pb_trim(place), *span),
                           rotate ? "ROTATE needs an integer variable" : "SHIFT needs an integer variable", pb_trim(place));
  KX_TRY(pb_eval_expr(status, ctx, count_text, *span, &count));
  ir_value x{}, n{};
  KX_TRY(pb_value_require_int_ir(status, ctx, &current, *span, &x));
  KX_TRY(pb_value_require_int_ir(status, ctx, &count, *span, &n));
  x = pb_as_i64(ctx, &x, span);
  n = pb_as_i64(ctx, &n, span);
  ir_type i64 = pb_ir_i64();
  ir_value zero = pb_i64_const(0);
  ir_value result{};
  u32 bits = pb_unsigned_kind_bits(kind);
  if (!rotate) {
    // SHL and SHR take the count AND 63.
    ir_value places{};
    ir_value mask = pb_i64_const(63);
    ir_builder_emit_binary(&places, &ctx->builder, IR_OP_AND, &i64, &n, &mask, span);
    ir_builder_emit_binary(&result, &ctx->builder, left ? IR_OP_SHL : IR_OP_SHR, &i64, &x, &places, span);
  } else {
    // Rotating right by n is rotating left by -n, modulo the width.
    if (!left) ir_builder_emit_binary(&n, &ctx->builder, IR_OP_SUB, &i64, &zero, &n, span);
    if (bits != 0) {
      result = emit_narrow_rotate(ctx, x, n, bits, span);
    } else {
      ir_value args[2] = {x, n};
      string_view callee = sv("bestof_rotate");
      ir_builder_emit_call(&result, &ctx->builder, &callee, &i64, args, 2, span);
    }
  }
  pb_value shifted{};
  shifted.kind = PB_VALUE_INT;
  shifted.has_ir = 1;
  shifted.ir = result;
  return pb_changed_place_store(status, ctx, &changed, &shifted, *span);
}

// ---------------------------------------------------------------------------
// MID$(var, start, count) = value
// ---------------------------------------------------------------------------

namespace {

// What MID$ assignment, LSET and RSET take: a text to change in its place.
constexpr const char* kTextPlaces = "changes string variables, elements and fields";

// A malformed MID$ statement fails the build with status 6; the message is
// also recorded on the line so the user sees where it stands.
comp_status mid_form_error(comp_status* status, pb_lower_ctx* ctx, const text_span* span, const char* message) {
  KX_TRY(pb_diag_fn(status, ctx, *span, message));
  return comp_status_fail(status, STATUS_DUPLICATE, message);
}

}  // namespace

comp_status pb_lower_mid_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span, bool* taken) {
  *taken = false;
  string_view text = *line;
  // The keyword matches in any case: "Mid$(a$, 1, 1) = ..." too.
  if (text.length <= 4 || !pb_starts_with_i(text, "MID$(")) return comp_status_ok(status);
  u64 close = pb_find_closing_paren(text, 4);
  if (close == PB_NPOS) return comp_status_ok(status);
  u64 eq = close + 1;
  while (eq < text.length && pb_is_space(static_cast<u8>(text.data[eq]))) ++eq;
  if (eq >= text.length || text.data[eq] != '=') return comp_status_ok(status);
  *taken = true;
  string_view inner = pb_trim(string_view{text.data + 5, close - 5});
  string_view value_text = pb_trim(string_view{text.data + eq + 1, text.length - eq - 1});
  u64 c1 = pb_find_char_top(inner, ',');
  string_view name = pb_trim(string_view{inner.data, c1 == PB_NPOS ? inner.length : c1});
  string_view remainder =
      c1 == PB_NPOS ? string_view{} : pb_trim(string_view{inner.data + c1 + 1, inner.length - c1 - 1});
  u64 c2 = pb_find_char_top(remainder, ',');
  if (c1 == PB_NPOS || c2 == PB_NPOS) return mid_form_error(status, ctx, span, "MID$ assignment requires MID$(var, start, count) = value");
  string_view start_text = pb_trim(string_view{remainder.data, c2});
  string_view count_text = pb_trim(string_view{remainder.data + c2 + 1, remainder.length - c2 - 1});
  // Only a string variable, element or field has a text to replace a part of.
  pb_lib_text_place place{};
  KX_TRY(pb_lib_find_text_place(status, ctx, name, span, &place));
  if (place.found == pb_lib_place_found::none ||
      (place.found == pb_lib_place_found::text && place.var && !place.element && !place.var->has_storage))
    return mid_form_error(status, ctx, span, "MID$ assignment: target variable not found");
  if (place.found == pb_lib_place_found::not_text)
    return pb_lib_refuse_place(status, ctx, "MID$ assignment", kTextPlaces, place.type, name, span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_value start{}, count{}, value{};
  KX_TRY(pb_eval_expr(status, ctx, start_text, *span, &start));
  KX_TRY(pb_eval_expr(status, ctx, count_text, *span, &count));
  KX_TRY(pb_eval_expr(status, ctx, value_text, *span, &value));
  ir_value start_ir{}, count_ir{}, value_ir{};
  KX_TRY(pb_value_require_int_ir(status, ctx, &start, *span, &start_ir));
  KX_TRY(pb_value_require_int_ir(status, ctx, &count, *span, &count_ir));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, *span, &value_ir));
  bool open = false;
  KX_TRY(pb_lib_open_text_place(status, ctx, name, span, &place, &open));
  if (open) {
    // The start and count of a WSTRING place are UTF-16 units (pb_wstring.h).
    ir_value current = pb_lib_place_text(ctx, place, span);
    ir_value args[4] = {current, pb_as_i64(ctx, &start_ir, span), pb_as_i64(ctx, &count_ir, span), value_ir};
    ir_value result = pb_emit_text_routine(ctx, place.type.kind == PB_TYPE_WSTRING, "bestof_str_mid_assign",
                                           pb_ir_ptr(), args, 4, *span);
    KX_TRY(pb_lib_replace_place_text(status, ctx, place, current, result, span));
    KX_TRY(pb_lib_close_text_place(status, ctx, place, span));
  }
  // What was made for the statement (a text, a VARIANT) is done with.
  KX_TRY(pb_release_used_text(status, ctx, &value, &value_ir, *span));
  KX_TRY(pb_release_used_text(status, ctx, &start, &start.ir, *span));
  return pb_release_used_text(status, ctx, &count, &count.ir, *span);
}

// ---------------------------------------------------------------------------
// TYPE SET
// ---------------------------------------------------------------------------

// TYPE SET target = source: the source record's bytes are copied into the
// target record, as many as the smaller of the two holds. A record of the
// target's own TYPE is assigned as a whole (its texts copied as an
// assignment copies them); between two TYPEs only records whose bytes are
// all their own are copied, since a text, VARIANT or object kept elsewhere
// would then belong to two records, or to a field of another kind.
comp_status pb_lower_type_set_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span) {
  string_view rest = pb_after_keyword(*line, "TYPE SET");
  u64 eq = pb_find_char_top(rest, '=');
  if (eq == PB_NPOS) return pb_report(status, ctx, *span, "TYPE SET requires target = source");
  string_view target_name = pb_trim(string_view{rest.data, eq});
  string_view source_text = pb_trim(string_view{rest.data + eq + 1, rest.length - eq - 1});
  pb_var* target = pb_find_var(ctx, target_name);
  pb_udt* target_udt = pb_record_of(ctx, target);
  if (!target_udt) return pb_report_named(status, ctx, *span, "TYPE SET requires a record variable as target", target_name);
  pb_value source{};
  KX_TRY(pb_eval_expr(status, ctx, source_text, *span, &source));
  pb_udt* source_udt = source.is_udt_address && pb_value_has_address(&source) ? pb_find_struct(ctx->fe, source.udt_name)
                                                                             : nullptr;
  if (!source_udt) return pb_report_named(status, ctx, *span, "TYPE SET requires a record as source", source_text);
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value base = target->by_reference ? pb_load(ctx, target->storage, pb_ir_ptr(), *span) : target->storage;
  if (source_udt == target_udt) {
    pb_copy_record(ctx, target_udt, base, source.address, *span);
    return comp_status_ok(status);
  }
  pb_type source_type{};
  source_type.kind = PB_TYPE_UDT;
  source_type.name = source_udt->name;
  if (!pb_plain_record(ctx->fe, &target->type) || !pb_plain_record(ctx->fe, &source_type))
    return pb_report_named(status, ctx, *span,
                           "TYPE SET between records of two TYPEs that hold texts or other values kept elsewhere is "
                           "not supported",
                           source_text);
  u64 bytes = source_udt->size < target_udt->size ? source_udt->size : target_udt->size;
  pb_call_routine(ctx, "memcpy", pb_ir_ptr(), {base, source.address, pb_i64_const(static_cast<i64>(bytes))}, span);
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// LSET, RSET, CLEAR, BIT SET / RESET / TOGGLE
// ---------------------------------------------------------------------------

comp_status pb_lower_lset_rset_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                         const text_span* span) {
  bool left = pb_starts_with_keyword(*line, "LSET");
  string_view rest = pb_after_keyword(*line, left ? "LSET" : "RSET");
  u64 eq = pb_find_char_top(rest, '=');
  if (eq == PB_NPOS) return pb_diag_fn(status, ctx, *span, left ? "LSET: expected =" : "RSET: expected =");
  string_view name = pb_trim(string_view{rest.data, eq});
  string_view value_text = pb_trim(string_view{rest.data + eq + 1, rest.length - eq - 1});
  pb_lib_text_place place{};
  KX_TRY(pb_lib_find_text_place(status, ctx, name, span, &place));
  if (place.found == pb_lib_place_found::none)
    return pb_diag_fn(status, ctx, *span, left ? "LSET: unknown variable" : "RSET: unknown variable");
  if (place.found == pb_lib_place_found::not_text ||
      (place.type.kind != PB_TYPE_STRING && place.type.kind != PB_TYPE_WSTRING && !pb_lib_is_buffer_place(place)))
    return pb_lib_refuse_place(status, ctx, left ? "LSET" : "RSET", kTextPlaces, place.type, name, span);
  if (pb_type_is_pointed_text(place.type)) return pb_refuse_pointed_text(status, ctx, left ? "LSET" : "RSET", name, *span);
  pb_value value{};
  ir_value text{};
  KX_TRY(pb_eval_expr(status, ctx, value_text, *span, &value));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, *span, &text));
  KX_TRY(pb_ensure_open_block(status, ctx));
  bool open = false;
  KX_TRY(pb_lib_open_text_place(status, ctx, name, span, &place, &open));
  if (open) {
    // The width is the target's fixed length (STRING * n), the characters
    // a STRINGZ * n buffer holds (n - 1), else its current length: the
    // field keeps its size. A WSTRING place counts UTF-16 units
    // (pb_wstring.h).
    bool buffer = pb_lib_is_buffer_place(place);
    bool utf16 = place.type.kind == PB_TYPE_WSTRING;
    ir_value width = pb_i64_const(buffer ? place.type.fixed_length - 1 : place.type.fixed_length);
    ir_value current = pb_lib_place_text(ctx, place, span);
    if (place.type.fixed_length <= 0) width = pb_emit_text_routine(ctx, utf16, "bestof_strlen", pb_ir_i64(), &current, 1, *span);
    ir_value args[2] = {text, width};
    ir_value result = pb_emit_text_routine(ctx, utf16, left ? "bestof_lset" : "bestof_rset", pb_ir_ptr(), args, 2, *span);
    KX_TRY(pb_lib_replace_place_text(status, ctx, place, current, result, span));
    KX_TRY(pb_lib_close_text_place(status, ctx, place, span));
  }
  return pb_release_used_text(status, ctx, &value, &text, *span);
}

comp_status pb_lower_clear_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                     const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  hash_map* map = &ctx->var_map;
  for (u64 i = 0; map->entries && i < map->capacity; ++i) {
    const hash_map_entry* entry = &map->entries[i];
    if (!entry->occupied || entry->tombstone) continue;
    auto* var = reinterpret_cast<pb_var*>(entry->value);
    // Container handles are left alone: the routine's end finalises them.
    if (!var || !var->has_storage || var->storage.id == 0 || var->is_global ||
        var->type.kind == PB_TYPE_CONTAINER)
      continue;
    ir_value address{};
    if (!pb_var_data_address(ctx, var, span, &address)) continue;
    // Zero in the slot's own width (a SINGLE's is 4 bytes).
    ir_type slot = pb_type_kind_is_float(var->type.kind) || pb_type_kind_is_integer(var->type.kind)
                       ? pb_var_place_type(var)
                       : pb_ir_i64();
    ir_value zero{};
    if (pb_type_kind_is_float(var->type.kind)) ir_value_make_const_float(&zero, &slot, 0.0);
    else ir_value_make_const_int(&zero, &slot, 0);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &zero, span));
    var->has_const_int = 0;
    var->has_const_float = 0;
    var->has_const_text = 0;
  }
  return comp_status_ok(status);
}

namespace {

// The BIT statements that change one bit of an integer variable.
enum class bit_change { set, reset, toggle, calc };

struct bit_form {
  const char* keyword;
  bit_change change;
};
constexpr bit_form kBitForms[] = {{"BIT SET", bit_change::set},       {"BIT RESET", bit_change::reset},
                                  {"BIT CLEAR", bit_change::reset},   {"BIT TOGGLE", bit_change::toggle},
                                  {"BIT CALC", bit_change::calc}};

// The new value of `old` with the bits of `mask` changed; BIT CALC sets
// them when `flag` (0 or 1) is 1 and clears them when it is 0.
ir_value changed_bits(pb_lower_ctx* ctx, bit_change change, const ir_value& old, const ir_value& mask,
                      const ir_value& flag, const text_span* span) {
  ir_type i64 = pb_ir_i64();
  ir_builder* b = &ctx->builder;
  auto binary = [&](ir_opcode op, const ir_value& l, const ir_value& r) {
    ir_value v{};
    ir_builder_emit_binary(&v, b, op, &i64, &l, &r, span);
    return v;
  };
  ir_value kept = binary(IR_OP_AND, old, binary(IR_OP_XOR, mask, pb_i64_const(-1)));
  switch (change) {
    case bit_change::set: return binary(IR_OP_OR, old, mask);
    case bit_change::reset: return kept;
    case bit_change::toggle: return binary(IR_OP_XOR, old, mask);
    case bit_change::calc: return binary(IR_OP_OR, kept, binary(IR_OP_AND, mask, binary(IR_OP_SUB, pb_i64_const(0), flag)));
  }
  internal_error("changed_bits", "bit change %d", static_cast<int>(change));
}

}  // namespace

// BIT SET|RESET|CLEAR|TOGGLE var, bit and BIT CALC var, bit, flag.
comp_status pb_lower_bit_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  const bit_form* form = nullptr;
  for (const bit_form& f : kBitForms)
    if (!form && pb_starts_with_keyword(*line, f.keyword)) form = &f;
  if (!form)
    return pb_report_named(status, ctx, *span, "BIT takes SET, RESET, CLEAR, TOGGLE or CALC", *line);
  KX_TRY(pb_ensure_open_block(status, ctx));
  bool calc = form->change == bit_change::calc;
  string_view rest = pb_after_keyword(*line, form->keyword);
  // var, bit (and flag): the last piece holds no further comma.
  string_view pieces[3];
  u64 count = calc ? 3 : 2;
  if (!pb_lib_split_operands(rest, count, pieces) || pb_find_char_top(pieces[count - 1], ',') != PB_NPOS ||
      pieces[0].length == 0 || pieces[1].length == 0 || pieces[count - 1].length == 0)
    return pb_report_named(status, ctx, *span,
                           calc ? "BIT CALC takes a variable, a bit number and a flag"
                                : "BIT statement takes a variable and a bit number",
                           rest);
  string_view name = pieces[0], bit_text = pieces[1], flag_text = pieces[2];
  // An array element or a record field is read, changed and stored back as
  // an assignment stores it.
  bool place = pb_names_field_or_element(name);
  pb_var* var = nullptr;
  pb_type implicit = pb_implicit_type(name);
  pb_changed_place changed{};
  KX_TRY(check_bits_place(status, ctx, "BIT", name, span));
  if (place)
    KX_TRY(pb_changed_place_open(status, ctx, name, *span, &changed));
  else
    KX_TRY(pb_find_store_var(status, ctx, name, &implicit, span, &var));
  // A text, VARIANT or record slot holds no bits to change.
  if (!place && (!pb_var_holds_integer(var) || !var->has_storage))
    return pb_report_named(status, ctx, *span, "BIT statement needs an integer variable", name);
  pb_value bit{};
  ir_value bit_ir{}, flag_ir = pb_i64_const(0);
  KX_TRY(pb_eval_expr(status, ctx, bit_text, *span, &bit));
  KX_TRY(pb_value_require_int_ir(status, ctx, &bit, *span, &bit_ir));
  bit_ir = pb_as_i64(ctx, &bit_ir, span);
  if (calc) {
    pb_value flag{};
    ir_value truth{};
    KX_TRY(pb_eval_expr(status, ctx, flag_text, *span, &flag));
    KX_TRY(pb_truthy_ir(status, ctx, &flag, *span, &truth));
    flag_ir = pb_as_i64(ctx, &truth, span);
  }
  ir_type i64 = pb_ir_i64();
  ir_value one = pb_i64_const(1), mask{}, address{}, old{};
  ir_builder* b = &ctx->builder;
  ir_builder_emit_binary(&mask, b, IR_OP_SHL, &i64, &one, &bit_ir, span);
  if (place) {
    pb_value now{};
    KX_TRY(pb_changed_place_read(status, ctx, &changed, *span, &now));
    KX_TRY(pb_value_require_int_ir(status, ctx, &now, *span, &old));
    old = pb_as_i64(ctx, &old, span);
    pb_value result = pb_lib_int_result(changed_bits(ctx, form->change, old, mask, flag_ir, span));
    return pb_changed_place_store(status, ctx, &changed, &result, *span);
  }
  pb_var_data_address(ctx, var, span, &address);
  old = pb_load_var_place(ctx, var, address, *span);
  old = pb_as_i64(ctx, &old, span);  // a pointer's bits
  ir_value result = changed_bits(ctx, form->change, old, mask, flag_ir, span);
  KX_TRY(pb_store_var_place(status, ctx, var, address, result, *span));
  var->has_const_int = 0;
  return comp_status_ok(status);
}

}  // namespace korvex
