// Numeric equates written as expressions (%MASK = &HFF, %LIMIT = %BASE * 2):
// their values are read once, after the declaration scan, by the expression
// reader, in a context outside any routine where only constants fold.
#include <string>

#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

namespace {

// Reads `text` as one expression with the diagnostics it raises kept apart:
// true when it reads without error; otherwise `why` (when given) receives
// the first of them. The context has no IR function, so a value that needs
// code (a variable, a call) keeps none and is no constant.
// With `stop`, the expression may end before the text does: `*stop`
// receives where (pb_eval_expr_prefix).
bool read_quietly(pb_lower_ctx* ctx, string_view text, pb_value* out, string_view* why = nullptr,
                  u64* stop = nullptr) {
  pb_frontend* fe = ctx->fe;
  diagnostic_sink quiet{};
  comp_status s{};
  if (!comp_status_is_ok(diagnostic_sink_init(&s, &quiet, fe->module->arena))) return false;
  diagnostic_sink* saved = fe->diagnostics;
  fe->diagnostics = &quiet;
  *out = pb_value{};
  comp_status read = pb_eval_expr_prefix(&s, ctx, text, text_span{}, out, stop);
  bool ok = comp_status_is_ok(read) && quiet.error_count == 0;
  fe->diagnostics = saved;
  if (!ok && why && quiet.records.count > 0) *why = vector_get<diagnostic>(&quiet.records, 0)->message;
  return ok;
}

bool is_int_constant(const pb_value& v) {
  return v.kind == PB_VALUE_INT && v.is_int_const && !v.is_pointer_const && !v.is_variant && !v.is_udt_address;
}

bool is_text_constant(const pb_value& v) { return v.kind == PB_VALUE_STRING && v.is_string_const && !v.is_variant; }

bool is_float_constant(const pb_value& v) { return v.kind == PB_VALUE_FLOAT && v.is_float_const && !v.is_variant; }

}  // namespace

bool pb_value_is_constant(const pb_value& v) {
  return is_int_constant(v) || is_float_constant(v) || is_text_constant(v);
}

namespace {

// A context outside any routine for the time of one fold; it hands the
// string-literal numbers it used back to the front end, and to the routine
// being lowered, whose own count runs ahead of the front end's. With
// `names`, the names of that routine are in sight: its CONSTs read as
// their values, and its other variables are no constants.
struct constant_context {
  pb_lower_ctx ctx{};
  bool ready = false;
  constant_context(comp_status* status, pb_frontend* fe, pb_lower_ctx* names = nullptr) {
    ready = comp_status_is_ok(pb_init_lower_context(status, &ctx, fe, nullptr));
    ctx.names_in_sight = names;
    if (fe->lowering && fe->lowering->string_counter > ctx.string_counter)
      ctx.string_counter = fe->lowering->string_counter;
  }
  ~constant_context() {
    if (!ready) return;
    pb_frontend* fe = ctx.fe;
    fe->string_counter = ctx.string_counter;
    if (fe->lowering && fe->lowering->string_counter < ctx.string_counter)
      fe->lowering->string_counter = ctx.string_counter;
    ir_builder_dispose(&ctx.builder);
  }
  constant_context(const constant_context&) = delete;
  constant_context& operator=(const constant_context&) = delete;
};

// Reads `text` as read_quietly does, in a context outside any routine, so
// that an equate met while a routine is lowered leaves no code in it. The
// routine's string-literal numbers go on in the front end meanwhile. With
// `names`, the names of the routine `ctx` (or of the routine in sight of
// the constant context `ctx`) are in sight.
bool read_outside_routines(pb_lower_ctx* ctx, string_view text, pb_value* out, bool names,
                           string_view* why = nullptr) {
  pb_lower_ctx* routine = !names ? nullptr : ctx->function ? ctx : ctx->names_in_sight;
  if (!ctx->function && ctx->names_in_sight == routine) return read_quietly(ctx, text, out, why);
  pb_frontend* fe = ctx->fe;
  fe->string_counter = ctx->string_counter;
  bool read = false;
  {
    comp_status s{};
    constant_context c(&s, fe, routine);
    read = c.ready && read_quietly(&c.ctx, text, out, why);
  }
  ctx->string_counter = fe->string_counter;
  return read;
}

}  // namespace

void pb_fold_equate(pb_lower_ctx* ctx, pb_equate* e) {
  if (!ctx || !e || (e->fold != PB_EQUATE_PENDING && e->fold != PB_EQUATE_PENDING_TEXT)) return;
  pb_frontend* fe = ctx->fe;
  if (fe->equate_folds_open >= PB_MAX_EQUATE_FOLD_DEPTH) return;
  bool text_equate = e->fold == PB_EQUATE_PENDING_TEXT;
  e->fold = PB_EQUATE_FOLDING;
  ++fe->equate_folds_open;
  // The value is read with every equate in sight, also where a condition
  // of #IF asks for it, each as the equate's own line finds it.
  u64 horizon = fe->equate_horizon, line = fe->read_line;
  fe->equate_horizon = 0;
  fe->read_line = e->defined_at;
  pb_value v{};
  string_view why{};
  bool read = read_outside_routines(ctx, e->text_value, &v, false, &why);
  fe->equate_horizon = horizon;
  fe->read_line = line;
  --fe->equate_folds_open;
  if (!read && pb_starts_with_i(why, "division by zero")) e->divides_by_zero = 1;
  if (read && is_text_constant(v)) {
    e->text_value = pb_arena_sv(fe->module->arena, v.text);
    e->text_folded = 1;
  }
  // A text equate whose value is no constant text keeps its text as written.
  if (text_equate) {
    e->fold = PB_EQUATE_SETTLED;
    return;
  }
  if (read && is_int_constant(v)) {
    e->int_value = v.int_value;
    e->has_int = 1;
    e->has_text = 0;
  }
  // A number that reads as a float (3.5, %N / 2) is that float.
  if (read && is_float_constant(v) && !e->whole_number) {
    e->float_value = v.float_value;
    e->has_float = 1;
    e->has_text = 0;
  }
  bool constant = read && (e->whole_number ? is_int_constant(v) : pb_value_is_constant(v));
  e->fold = constant ? PB_EQUATE_SETTLED : PB_EQUATE_NOT_CONSTANT;
}

bool pb_fold_constant_text(comp_status* status, pb_frontend* fe, string_view text, i64* value) {
  constant_context c(status, fe);
  pb_value v{};
  if (!c.ready || !read_quietly(&c.ctx, text, &v) || !is_int_constant(v)) return false;
  *value = v.int_value;
  return true;
}

bool pb_read_constant(pb_frontend* fe, string_view text, pb_value* out, string_view* why) {
  comp_status s{};
  constant_context c(&s, fe);
  return c.ready && read_quietly(&c.ctx, text, out, why);
}

u64 pb_constant_end(pb_frontend* fe, string_view text) {
  comp_status s{};
  constant_context c(&s, fe);
  pb_value ignored{};
  u64 stop = PB_NPOS;
  return c.ready && read_quietly(&c.ctx, text, &ignored, nullptr, &stop) ? stop : PB_NPOS;
}

bool pb_read_routine_constant(pb_lower_ctx* ctx, string_view text, pb_value* out) {
  return read_outside_routines(ctx, text, out, true);
}

bool pb_fold_constant_int(pb_lower_ctx* ctx, string_view text, i64* value) {
  pb_value v{};
  if (!pb_read_routine_constant(ctx, text, &v) || !is_int_constant(v)) return false;
  *value = v.int_value;
  return true;
}

namespace {

bool equate_present(const pb_equate* e) { return e->has_int || e->has_float || e->has_text; }

// Two settled equates hold the same value: the same number (1 and 1.0
// alike), or the same text.
bool same_value(const pb_equate* a, const pb_equate* b) {
  bool a_number = a->has_int || a->has_float, b_number = b->has_int || b->has_float;
  if (a_number != b_number) return false;
  if (!a_number) return sv_equal(a->text_value, b->text_value);
  if (a->has_int && b->has_int) return a->int_value == b->int_value;
  double x = a->has_int ? static_cast<double>(a->int_value) : a->float_value;
  double y = b->has_int ? static_cast<double>(b->int_value) : b->float_value;
  return x == y;
}

// The equate's name as its definition writes it: "%LIMIT", "$TITLE", or
// the bare name of a CONST or #DEFINE.
std::string written_name(const pb_equate* e) {
  std::string name(e->name.data, e->name.length);
  return e->sigil ? std::string(1, static_cast<char>(e->sigil)) + name : name;
}

comp_status report_equate_at(comp_status* status, pb_frontend* fe, const pb_equate* e, const std::string& message) {
  std::string text = message + " '" + written_name(e) + "'";
  return pb_diag_text(status, fe, e->span, pb_arena_sv(fe->module->arena, string_view{text.data(), text.size()}));
}

// The line number of a span of the source; 0 for a span elsewhere.
u32 line_of(const pb_frontend* fe, text_span span) {
  if (!fe->source || span.file_id != fe->source->id) return 0;
  line_position at{};
  line_map_get_position(&at, &fe->source->line_map, span.start);
  return at.line;
}

}  // namespace

namespace {

// An equate whose value did not read as a constant is read again with the
// diagnostics on, at its own line: a value is one whole expression, so text
// left after it ("%A = 5 junk", "$B = \"x\" \"y\"") or an expression cut
// short ("$D = \"t\" +") is refused at its column where it is defined, used
// or not.
comp_status read_value_aloud(comp_status* status, pb_lower_ctx* ctx, const pb_equate* e) {
  bool settled = e->fold == PB_EQUATE_SETTLED && (e->sigil != '$' || e->text_folded || !e->has_text);
  if (settled || e->fold == PB_EQUATE_FOLDING || e->text_value.length == 0) return comp_status_ok(status);
  return pb_check_constant_reads(status, ctx->fe, e->text_value, e->span);
}

}  // namespace

comp_status pb_check_constant_reads(comp_status* status, pb_frontend* fe, string_view text, text_span line) {
  // Only a value that does not read as one whole expression is refused
  // here; a name no constant has is reported where the value is used.
  {
    comp_status quiet{};
    constant_context c(&quiet, fe);
    pb_value ignored{};
    string_view why{};
    if (!c.ready || read_quietly(&c.ctx, text, &ignored, &why)) return comp_status_ok(status);
    if (!pb_starts_with_i(why, "unexpected text") && !pb_starts_with_i(why, "a value is missing"))
      return comp_status_ok(status);
  }
  const u64 errors = fe->diagnostics->error_count;
  comp_status read{};
  {
    constant_context c(&read, fe);
    pb_value ignored{};
    if (c.ready) (void)pb_eval_expr(&read, &c.ctx, text, line, &ignored);
  }
  if (pb_errors_reported(fe, errors)) return comp_status_fail(status, STATUS_REPORTED, "constant value");
  return comp_status_ok(status);
}

comp_status pb_check_equate(comp_status* status, pb_lower_ctx* ctx, pb_equate* e, pb_equate* first) {
  pb_frontend* fe = ctx->fe;
  pb_fold_equate(ctx, e);
  if (e->divides_by_zero) return report_equate_at(status, fe, e, "division by zero in the value of equate");
  KX_TRY(read_value_aloud(status, ctx, e));
  if (!first || first == e || !equate_present(first) || !equate_present(e)) return comp_status_ok(status);
  pb_fold_equate(ctx, first);
  if (first->fold == PB_EQUATE_FOLDING || e->fold == PB_EQUATE_FOLDING || same_value(first, e))
    return comp_status_ok(status);
  std::string message = "equate defined again with another value";
  if (u32 line = line_of(fe, first->span)) message += " than at line " + std::to_string(line);
  return report_equate_at(status, fe, e, message);
}

comp_status pb_check_equates(comp_status* status, pb_frontend* fe) {
  constant_context c(status, fe);
  if (!c.ready) return *status;
  for (u64 i = 0; i < fe->equates.count; ++i) {
    pb_equate* e = vector_get<pb_equate>(&fe->equates, i);
    if (!e->removes) KX_TRY(pb_check_equate(status, &c.ctx, e, pb_equate_met_by(fe, e)));
  }
  return comp_status_ok(status);
}

comp_status pb_fold_equates(comp_status* status, pb_frontend* fe) {
  bool pending = false;
  for (u64 i = 0; i < fe->equates.count && !pending; ++i)
    pending = vector_get<pb_equate>(&fe->equates, i)->fold == PB_EQUATE_PENDING;
  if (!pending) return comp_status_ok(status);
  constant_context c(status, fe);
  if (!c.ready) return *status;
  // An equate may name one written after it: its lookup in the expression
  // reader folds that one first.
  for (u64 i = 0; i < fe->equates.count; ++i) pb_fold_equate(&c.ctx, vector_get<pb_equate>(&fe->equates, i));
  return comp_status_ok(status);
}

}  // namespace korvex
