// Setting up and releasing the record of one compile.
#include "driver/pipeline.h"

#include "driver/pipeline_stages.h"

namespace korvex {

// The record is overwritten without releasing what it held, so a live one must go through
// pipeline_dispose first. The parts are set up as diagnostics, sources, syntax tree, options; when
// one fails, those before it are released in reverse order and its status is returned, leaving the
// caller nothing to dispose.
comp_status pipeline_init(comp_status* status, pipeline* p, arena* a) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_init");
  *p = pipeline{};
  p->arena = a;
  KX_TRY(diagnostic_sink_init(status, &p->diagnostics, a));
  comp_status s = source_manager_init(status, &p->sources, a);
  if (!comp_status_is_ok(&s)) {
    diagnostic_dispose(&p->diagnostics);
    return s;
  }
  s = pipeline_stage_ast_init(status, p);
  if (!comp_status_is_ok(&s)) {
    source_manager_dispose(&p->sources);
    diagnostic_dispose(&p->diagnostics);
    return s;
  }
  s = options_init(status, &p->options, a);
  if (!comp_status_is_ok(&s)) {
    pipeline_stage_ast_dispose(p);
    source_manager_dispose(&p->sources);
    diagnostic_dispose(&p->diagnostics);
    return s;
  }
  return comp_status_ok(status);
}

// The stage calls come before the pointers are nulled because they take the record itself and find
// their objects through it. The arena is only forgotten here, as it belongs to the caller.
void pipeline_dispose(pipeline* p) {
  if (!p) return;
  pipeline_stage_dispose_outputs(p);  // object, machine, module
  p->inline_objects.clear();
  p->asm_first_uses.clear();
  pipeline_stage_ast_dispose(p);      // types, unit, ast
  source_manager_dispose(&p->sources);
  options_dispose(&p->options);
  diagnostic_dispose(&p->diagnostics);
  pipeline_stage_target_dispose(p);
  p->unit = nullptr;
  p->types = nullptr;
  p->module = nullptr;
  p->machine = nullptr;
  p->object = nullptr;
  p->link_succeeded = 0;
  p->arena = nullptr;
}

// A null span becomes all zeros. The message travels as an argument of "%s", so a percent sign in
// it prints as it stands.
comp_status pipeline_emit_diag(comp_status* status, pipeline* p, const text_span* span, const char* message) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_emit_diag");
  text_span where = span ? *span : text_span{0, 0, 0};
  return diagnostic_emit_error(status, &p->diagnostics, 0, where, "driver/pipeline", "%s", message ? message : "");
}

}  // namespace korvex
