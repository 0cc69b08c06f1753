// Numeric equates written as expressions (%MASK = &HFF, %LIMIT = %BASE * 2):
// their values are read once, after the declaration scan, by the expression
// reader, in a context outside any routine where only constants fold.
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// Reads `text` as one expression with the diagnostics it raises kept apart:
// true when it reads without error. The context has no IR function, so a
// value that needs code (a variable, a call) keeps none and is no constant.
bool read_quietly(pb_lower_ctx* ctx, string_view text, pb_value* out) {
  pb_frontend* fe = ctx->fe;
  diagnostic_sink quiet{};
  comp_status s{};
  if (!comp_status_is_ok(diagnostic_sink_init(&s, &quiet, fe->module->arena))) return false;
  diagnostic_sink* saved = fe->diagnostics;
  fe->diagnostics = &quiet;
  *out = pb_value{};
  bool ok = comp_status_is_ok(pb_eval_expr(&s, ctx, text, text_span{}, out)) && quiet.error_count == 0;
  fe->diagnostics = saved;
  return ok;
}

bool is_int_constant(const pb_value& v) {
  return v.kind == PB_VALUE_INT && v.is_int && !v.is_pointer && !v.is_variant && !v.is_udt_address;
}

// A float or a text: the equate keeps its text as written.
bool is_other_constant(const pb_value& v) {
  return (v.kind == PB_VALUE_FLOAT && v.is_float) || (v.kind == PB_VALUE_STRING && v.is_string && !v.is_variant);
}

// A context outside any routine for the time of one fold; it hands the
// string-literal numbers it used back to the front end.
struct constant_context {
  pb_lower_ctx ctx{};
  bool ready = false;
  constant_context(comp_status* status, pb_frontend* fe) {
    ready = comp_status_is_ok(pb_init_lower_context(status, &ctx, fe, nullptr));
  }
  ~constant_context() {
    if (!ready) return;
    ctx.fe->string_counter = ctx.string_counter;
    ir_builder_dispose(&ctx.builder);
  }
  constant_context(const constant_context&) = delete;
  constant_context& operator=(const constant_context&) = delete;
};

}  // namespace

void pb_fold_equate(pb_lower_ctx* ctx, pb_equate* e) {
  if (!ctx || !e || e->fold != PB_EQUATE_PENDING) return;
  pb_frontend* fe = ctx->fe;
  if (fe->equate_folds_open >= PB_MAX_EQUATE_FOLD_DEPTH) return;
  e->fold = PB_EQUATE_FOLDING;
  ++fe->equate_folds_open;
  pb_value v{};
  bool read = read_quietly(ctx, e->text_value, &v);
  --fe->equate_folds_open;
  if (read && is_int_constant(v)) {
    e->int_value = v.int_value;
    e->has_int = 1;
    e->has_text = 0;
  }
  e->fold = read && (is_int_constant(v) || is_other_constant(v)) ? PB_EQUATE_SETTLED : PB_EQUATE_NOT_CONSTANT;
}

bool pb_fold_constant_text(comp_status* status, pb_frontend* fe, string_view text, i64* value) {
  constant_context c(status, fe);
  pb_value v{};
  if (!c.ready || !read_quietly(&c.ctx, text, &v) || !is_int_constant(v)) return false;
  *value = v.int_value;
  return true;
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
