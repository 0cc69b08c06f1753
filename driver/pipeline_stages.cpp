#include "driver/pipeline_stages.h"

#include <cstring>

namespace korvex {

namespace {

// A stage whose subsystem is missing from this build: one error naming it,
// then the status the road reports for that stage's failure.
comp_status stage_unavailable(comp_status* status, pipeline* p, const char* what, u32 code,
                              const char* status_text) {
  text_span span{0, 0, 0};
  comp_status s = pipeline_emit_diag(status, p, &span, what);
  if (!comp_status_is_ok(&s)) return s;
  return comp_status_fail(status, code, status_text);
}

bool sv_starts(string_view text, const char* prefix) {
  u64 n = std::strlen(prefix);
  return text.length >= n && std::memcmp(text.data, prefix, n) == 0;
}

bool sv_ends(string_view text, const char* suffix) {
  u64 n = std::strlen(suffix);
  return text.length >= n && std::memcmp(text.data + text.length - n, suffix, n) == 0;
}

bool sv_contains(string_view text, const char* needle) {
  u64 n = std::strlen(needle);
  for (u64 i = 0; i + n <= text.length; ++i)
    if (std::memcmp(text.data + i, needle, n) == 0) return true;
  return false;
}

}  // namespace

comp_status pipeline_stage_target_init(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "target_init");
  string_view triple = p->options.target_triple;
  if (triple.length == 0) return comp_status_ok(status);  // the default description
  if (!sv_starts(triple, "x86_64") && !sv_starts(triple, "amd64"))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unsupported target architecture");
  if (!sv_ends(triple, "windows") && !sv_contains(triple, "windows") && !sv_contains(triple, "mingw"))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "unsupported target platform");
  return comp_status_ok(status);
}

void pipeline_stage_target_dispose(pipeline* p) {
  if (p) p->target = nullptr;
}

comp_status pipeline_stage_print_pipeline(comp_status* status, pipeline* p, std::FILE* out) {
  if (!p || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_print_pipeline");
  std::fprintf(out, "KORVEX optimization pipeline (-O%d):\n", static_cast<int>(p->options.opt_level));
  std::fprintf(out, "  <empty>\n");
  return comp_status_ok(status);
}

comp_status pipeline_stage_ast_init(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_context_init");
  p->ast = nullptr;
  return comp_status_ok(status);
}

comp_status pipeline_stage_unit_init(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_translation_unit_init");
  p->unit = nullptr;
  p->types = nullptr;
  return comp_status_ok(status);
}

void pipeline_stage_ast_dispose(pipeline* p) {
  if (!p) return;
  p->types = nullptr;
  p->unit = nullptr;
  p->ast = nullptr;
}

comp_status pipeline_stage_c_preprocess(comp_status* status, pipeline* p, const source_file* source,
                                        string_view* text) {
  (void)source;
  if (text) *text = string_view{nullptr, 0};
  // The preprocessor reports through the sink; the road stops on its errors.
  text_span span{0, 0, 0};
  return pipeline_emit_diag(status, p, &span, "C preprocessor is not available in this build");
}

comp_status pipeline_stage_module_init(comp_status* status, pipeline* p, string_view name) {
  (void)name;
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_module_init");
  p->module = nullptr;
  return comp_status_ok(status);
}

comp_status pipeline_stage_b64_frontend(comp_status* status, pipeline* p, const source_file* source) {
  (void)source;
  return stage_unavailable(status, p, "B64 front end is not available in this build", STATUS_FRONTEND,
                           "native B64 build failed");
}

comp_status pipeline_stage_pilot_frontend(comp_status* status, pipeline* p, const source_file* source) {
  (void)source;
  return stage_unavailable(status, p, "PILOT front end is not available in this build", STATUS_REPORTED,
                           "native PILOT build failed");
}

comp_status pipeline_stage_basic_frontend(comp_status* status, pipeline* p, const source_file* source) {
  (void)source;
  return stage_unavailable(status, p, "DE/ZOROZ front end is not available in this build", STATUS_FRONTEND,
                           "native DE/ZOROZ build failed");
}

comp_status pipeline_stage_c_frontend(comp_status* status, pipeline* p, const source_file* source) {
  (void)source;
  return stage_unavailable(status, p, "C front end is not available in this build", STATUS_FRONTEND,
                           "native C build failed");
}

comp_status pipeline_stage_verify_ir(comp_status* status, pipeline* p) {
  return stage_unavailable(status, p, "IR verifier is not available in this build", STATUS_FRONTEND,
                           "IR verifier: not available");
}

pipeline_ir_counts pipeline_stage_ir_counts(const pipeline* p) {
  (void)p;
  return pipeline_ir_counts{0, 0, 0};
}

comp_status pipeline_stage_dump_ir(comp_status* status, pipeline* p, string_view path) {
  (void)path;
  return stage_unavailable(status, p, "IR dump is not available in this build", STATUS_IO,
                           "pipeline_dump_ir_file");
}

comp_status pipeline_stage_inline_asm(comp_status* status, pipeline* p) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pipeline_stage_inline_asm");
  if (!p->pb_info) return comp_status_ok(status);  // no BASIC build record, no blocks
  return stage_unavailable(status, p, "assembler is not available in this build", STATUS_ENCODING,
                           "inline ASM assembly failed");
}

comp_status pipeline_stage_optimize(comp_status* status, pipeline* p) {
  return stage_unavailable(status, p, "optimizer is not available in this build", STATUS_FRONTEND,
                           "optimizer not available");
}

comp_status pipeline_stage_codegen(comp_status* status, pipeline* p) {
  return stage_unavailable(status, p, "x64 code generator is not available in this build", STATUS_CODEGEN,
                           "code generation not available");
}

pipeline_machine_counts pipeline_stage_machine_counts(const pipeline* p) {
  (void)p;
  return pipeline_machine_counts{0, 0, 0, 0};
}

comp_status pipeline_stage_write_asm(comp_status* status, pipeline* p, string_view path) {
  (void)path;
  return stage_unavailable(status, p, "assembly printer is not available in this build", STATUS_IO,
                           "x64_asm_print_module");
}

comp_status pipeline_stage_dump_machine(comp_status* status, pipeline* p, string_view path) {
  (void)path;
  return stage_unavailable(status, p, "machine-IR dump is not available in this build", STATUS_IO,
                           "pipeline_dump_machine_file");
}

comp_status pipeline_stage_write_object(comp_status* status, pipeline* p, string_view path) {
  (void)path;
  return stage_unavailable(status, p, "COFF writer is not available in this build", STATUS_IO,
                           "coff_writer_write_object");
}

comp_status pipeline_stage_assemble(comp_status* status, pipeline* p, const source_file* source,
                                    string_view object_path) {
  (void)source;
  (void)object_path;
  return stage_unavailable(status, p, "assembler is not available in this build", STATUS_REPORTED,
                           "assembly parse failed");
}

comp_status pipeline_stage_link(comp_status* status, pipeline* p, const std::vector<std::string>* made_objects,
                                string_view output_path, void* main_object) {
  (void)made_objects;
  (void)output_path;
  (void)main_object;
  if (p) p->link_succeeded = 0;
  return stage_unavailable(status, p, "linker is not available in this build", STATUS_LINK, "linker failed");
}

void pipeline_stage_dispose_outputs(pipeline* p) {
  if (!p) return;
  p->object = nullptr;
  p->machine = nullptr;
  p->module = nullptr;
}

}  // namespace korvex
