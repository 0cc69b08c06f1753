// The pointer spellings of the core's operations: views and spans passed by
// pointer, results through out-parameters. Each forwards to the value form.
#include "frontend/basic/pb_frontend.h"

namespace korvex {

namespace {
// Lets callers that hold text views and source spans by address use the overloads that take them
// by value. Arguments pass through three small converters: a null view becomes one with null data
// and length 0, a null span becomes a value-initialised one, and PB_NPOS becomes -1. The converted
// argument types then steer overload resolution to the value form, so a wrapper does not call
// itself. Nothing is kept between calls, and status, context and arena pointers are handed on
// untouched. Where a wrapper assigns through `*out` itself, the caller must supply a non-null
// address, apart from the few that test it first.
string_view view_of(const string_view* text) { return text ? *text : string_view{nullptr, 0}; }
text_span span_of(const text_span* span) { return span ? *span : text_span{}; }
// Gives searches a signed result. A match on the first character stays 0, so callers must test for
// `< 0` and not for zero.
i64 signed_index(u64 index) { return index == PB_NPOS ? -1 : static_cast<i64>(index); }
}  // namespace

// The overloads differ only in their parameter: the call without arguments picks the form that
// returns the type, which is then stored through `out`.
void pb_ir_void(ir_type* out) { *out = pb_ir_void(); }
void pb_ir_i64(ir_type* out) { *out = pb_ir_i64(); }
void pb_ir_f64(ir_type* out) { *out = pb_ir_f64(); }
void pb_ir_ptr(ir_type* out) { *out = pb_ir_ptr(); }
void pb_type_int(pb_type* out) { *out = pb_type_int(); }
void pb_type_string(pb_type* out) { *out = pb_type_string(); }

// The arena parameter is unnamed and ignored; it only fills its place in the signature. `out_name`
// may be null when just the type is wanted, as the value form still runs with `out_type`.
void pb_strip_suffix(string_view* out_name, arena*, const string_view* name, pb_type* out_type) {
  string_view stripped = pb_strip_suffix(view_of(name), out_type);
  if (out_name) *out_name = stripped;
}

comp_status pb_parse_type_text(comp_status* status, pb_frontend* fe, const string_view* text,
                               const text_span* span, pb_type* out) {
  return pb_parse_type_text(status, fe, view_of(text), span_of(span), out);
}

// `out` and `text` may be the same variable: view_of copies the view first, and the assignment
// happens after the value form has returned.
void pb_trim(string_view* out, const string_view* text) { *out = pb_trim(view_of(text)); }
// Any nonzero flag counts as set, so `left` 2 acts the same as `left` 1.
void pb_trimmed_string_sv(string_view* out, const string_view* text, u8 left, u8 right) {
  *out = pb_trimmed_string_sv(view_of(text), left != 0, right != 0);
}
bool pb_sv_ieq(const string_view* a, const string_view* b) { return pb_sv_ieq(view_of(a), view_of(b)); }
bool pb_sv_ieq_cstr(const string_view* text, const char* keyword) { return pb_sv_ieq_cstr(view_of(text), keyword); }
bool pb_starts_with_i(const string_view* text, const char* keyword) {
  return pb_starts_with_i(view_of(text), keyword);
}
bool pb_starts_with_keyword(const string_view* text, const char* keyword) {
  return pb_starts_with_keyword(view_of(text), keyword);
}
void pb_after_keyword(string_view* out, const string_view* text, const char* keyword) {
  *out = pb_after_keyword(view_of(text), keyword);
}
bool pb_is_keyword_line(const string_view* text, const char* keyword) {
  return pb_is_keyword_line(view_of(text), keyword);
}
// With the match at index 4 this returns 4, and with no match -1, where the value form would give
// PB_NPOS.
i64 pb_find_char_top(const string_view* text, u8 c) { return signed_index(pb_find_char_top(view_of(text), c)); }
i64 pb_find_keyword_top(const string_view* text, const char* keyword) {
  return signed_index(pb_find_keyword_top(view_of(text), keyword));
}
i64 pb_find_assignment_eq(const string_view* text) { return signed_index(pb_find_assignment_eq(view_of(text))); }

void pb_arena_sv(string_view* out, arena* a, const string_view* text) { *out = pb_arena_sv(a, view_of(text)); }
void pb_join_sv(string_view* out, arena* a, const string_view* left, const string_view* right) {
  *out = pb_join_sv(a, view_of(left), view_of(right));
}
void pb_upper_sv(string_view* out, arena* a, const string_view* text) { *out = pb_upper_sv(a, view_of(text)); }
void pb_lower_sv(string_view* out, arena* a, const string_view* text) { *out = pb_lower_sv(a, view_of(text)); }
void pb_i64_to_sv(string_view* out, arena* a, i64 value) { *out = pb_i64_to_sv(a, value); }

// The returned number and the success flag are separate. A caller that passes a null `ok` gets the
// number but cannot tell whether the parse succeeded.
i64 pb_parse_i64_sv(const string_view* text, u8* ok) {
  bool whole = false;
  // The value form reports through a bool, so a local one stands between it and the caller's u8.
  // It starts false, which leaves `*ok` at 0 unless the value form sets it.
  i64 v = pb_parse_i64_sv(view_of(text), &whole);
  if (ok) *ok = whole ? 1 : 0;
  return v;
}

// Follows the same flag rule as pb_parse_i64_sv: `*ok` becomes exactly 0 or 1, and the value is
// returned in both cases.
double pb_parse_double_sv(const string_view* text, u8* ok) {
  bool whole = false;
  double v = pb_parse_double_sv(view_of(text), &whole);
  if (ok) *ok = whole ? 1 : 0;
  return v;
}

// A null `span` still reports the message, but at a value-initialised span, so the position in the
// source is lost. The value form's status is returned unchanged.
comp_status pb_diag(comp_status* status, pb_frontend* fe, const text_span* span, const char* message) {
  return pb_diag(status, fe, span_of(span), message);
}
comp_status pb_diag_fn(comp_status* status, pb_lower_ctx* ctx, const text_span* span, const char* message) {
  return pb_diag_fn(status, ctx, span_of(span), message);
}

void pb_value_int_const(pb_value* out, i64 value) { *out = pb_value_int_const(value); }
void pb_value_float_const(pb_value* out, double value) { *out = pb_value_float_const(value); }
void pb_value_string_const(pb_value* out, pb_lower_ctx* ctx, const string_view* text) {
  *out = pb_value_string_const(ctx, view_of(text));
}
// The index changes from unsigned to signed on the way: 5 stays 5, while a u64 with all bits set
// arrives as -1.
void pb_value_pointer_const(pb_value* out, const string_view* target, u64 index) {
  *out = pb_value_pointer_const(view_of(target), static_cast<i64>(index));
}
// Unlike the constants above, nothing is assigned here: `out` goes to the value form, and that
// form's result is also returned.
ir_value pb_make_string_literal(ir_value* out, pb_lower_ctx* ctx, const string_view* text) {
  return pb_make_string_literal(out, ctx, view_of(text));
}

// The span is dropped, because the form called takes only the status and the context. Passing null
// or a real span makes no difference.
comp_status pb_ensure_open_block(comp_status* status, pb_lower_ctx* ctx, const text_span*) {
  return pb_ensure_open_block(status, ctx);
}

// A null name is looked up as an empty view. The pointer found is returned as it is, so changes
// made through it reach the same record the value form gave.
pb_var* pb_find_var(pb_lower_ctx* ctx, const string_view* name) { return pb_find_var(ctx, view_of(name)); }
pb_routine* pb_find_function(pb_frontend* fe, const string_view* name) {
  return pb_find_function(fe, view_of(name));
}
pb_udt* pb_find_struct(pb_frontend* fe, const string_view* name) { return pb_find_struct(fe, view_of(name)); }
pb_macro* pb_find_macro(pb_frontend* fe, const string_view* name) { return pb_find_macro(fe, view_of(name)); }
pb_hook* pb_find_hook(pb_frontend* fe, const string_view* name) { return pb_find_hook(fe, view_of(name)); }

// Only the name is converted. The form called takes `type` and `span` as pointers, so a null span
// stays null here and does not become an empty one.
pb_var* pb_create_var(pb_lower_ctx* ctx, const string_view* name, const pb_type* type, u64 element_count,
                      const text_span* span) {
  return pb_create_var(ctx, view_of(name), type, element_count, span);
}

// `out` is passed on rather than assigned here, so whether it is written on a failing status is
// decided by the value form.
comp_status pb_eval_expr(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span,
                         pb_value* out) {
  return pb_eval_expr(status, ctx, view_of(text), span_of(span), out);
}
comp_status pb_try_eval_expr(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                             const text_span* span, pb_value* out) {
  return pb_try_eval_expr(status, ctx, view_of(text), span_of(span), out);
}
comp_status pb_truthy_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                         ir_value* out) {
  return pb_truthy_ir(status, ctx, value, span_of(span), out);
}

pb_value pb_var_value(pb_lower_ctx* ctx, pb_var* var, const text_span* span) {
  return pb_var_value(ctx, var, span_of(span));
}
// Same work as the overload above, for callers that want a status and an out-parameter instead of
// a returned value.
comp_status pb_var_value(comp_status* status, pb_value* out, pb_lower_ctx* ctx, pb_var* var,
                         const text_span* span) {
  // The test comes before the inner call, so a null `out` fails without pb_var_value being run for
  // the variable.
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_var_value");
  *out = pb_var_value(ctx, var, span_of(span));
  // The status covers only the null test, since the inner form returns a pb_value and no status of
  // its own.
  return comp_status_ok(status);
}
comp_status pb_value_require_int_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                    const text_span* span, ir_value* out) {
  return pb_value_require_int_ir(status, ctx, value, span_of(span), out);
}
comp_status pb_value_require_float_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                      const text_span* span, ir_value* out) {
  return pb_value_require_float_ir(status, ctx, value, span_of(span), out);
}
comp_status pb_value_require_ptr_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                    const text_span* span, ir_value* out) {
  return pb_value_require_ptr_ir(status, ctx, value, span_of(span), out);
}
bool pb_string_to_int(const string_view* text, i64* out) { return pb_string_to_int(view_of(text), out); }

// `args` and `count` are handed on as a pair without a check, so `count` must match the array the
// caller built.
comp_status pb_emit_runtime_string_call(comp_status* status, pb_lower_ctx* ctx, const char* routine,
                                        const ir_value* args, u64 count, const text_span* span, pb_value* result) {
  return pb_emit_runtime_string_call(status, ctx, routine, args, count, span_of(span), result);
}
comp_status pb_emit_string_free_value(comp_status* status, pb_lower_ctx* ctx, const ir_value* value,
                                      const text_span* span) {
  return pb_emit_string_free_value(status, ctx, value, span_of(span));
}
comp_status pb_emit_string_var_cleanup(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  return pb_emit_string_var_cleanup(status, ctx, span_of(span));
}
comp_status pb_emit_console_cstr_literal(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                         const text_span* span) {
  return pb_emit_console_cstr_literal(status, ctx, view_of(text), span_of(span));
}
// A null `name` reaches the value form as an empty view, and `event` passes through unchanged.
comp_status pb_emit_hook_call(comp_status* status, pb_lower_ctx* ctx, const string_view* name, u32 event,
                              const text_span* span) {
  return pb_emit_hook_call(status, ctx, view_of(name), event, span_of(span));
}
comp_status pb_emit_exit_hooks(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  return pb_emit_exit_hooks(status, ctx, span_of(span));
}
// `predeclare` is handed on as the u8 it came as, without the `!= 0` that pb_trimmed_string_sv
// applies to its flags.
comp_status pb_parse_declaration_common(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span, u8 predeclare) {
  return pb_parse_declaration_common(status, ctx, view_of(line), span_of(span), predeclare);
}
// The span is the only argument that needs converting; a null one is accepted and becomes
// value-initialised.
comp_status pb_emit_container_init(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  return pb_emit_container_init(status, ctx, span_of(span));
}

}  // namespace korvex
