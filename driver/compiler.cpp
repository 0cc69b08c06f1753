#include "driver/compiler.h"

#include <string_view>

#include "driver/pipeline_road.h"

namespace korvex {

// Block size of the compile's arena: a compile puts many small long-lived
// records there, and large blocks keep the calls to the C library few.
constexpr u64 kCompileArenaBlockBytes = 64 * 1024;

const char* compiler_diag_severity_name(u32 severity) {
  switch (severity) {
    case DIAG_NOTE: return "note";
    case DIAG_WARNING: return "warning";
    case DIAG_ERROR: return "error";
    case DIAG_FATAL: return "fatal";
    default: return "diagnostic";
  }
}

comp_status compiler_init(comp_status* status, compiler* c) {
  if (!c) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "compiler_init");
  *c = compiler{};
  KX_TRY(arena_init(status, &c->arena, kCompileArenaBlockBytes));
  comp_status s = pipeline_init(status, &c->pipeline, &c->arena);
  if (!comp_status_is_ok(&s)) arena_dispose(&c->arena);
  return s;
}

void compiler_dispose(compiler* c) {
  if (!c) return;
  pipeline_dispose(&c->pipeline);
  arena_dispose(&c->arena);
  *c = compiler{};
}

void compiler_write_diagnostics(std::FILE* out, const pipeline* p) {
  if (!out || !p) return;
  const vector* records = &p->diagnostics.records;
  for (u64 i = p->diagnostics_shown; i < records->count; ++i) {
    const diagnostic* d = vector_get<diagnostic>(records, i);
    const source_file* source =
        d->span.file_id != 0 ? source_manager_get_const(&p->sources, d->span.file_id) : nullptr;
    if (source) {
      line_position position{};
      line_map_get_position(&position, &source->line_map, d->span.start);
      diagnostic_write_text(out, string_view{source->path, source->path ? source->path_length : 0});
      std::fprintf(out, ":%u:%u: ", position.line, position.column);
    } else if (d->place.length) {
      diagnostic_write_text(out, d->place);
      std::fputs(": ", out);
    }
    std::fprintf(out, "%s: ", compiler_diag_severity_name(d->severity));
    diagnostic_write_text(out, d->message);
    std::fputc('\n', out);
  }
}

void compiler_print_diagnostics(const pipeline* p) { compiler_write_diagnostics(stderr, p); }

void compiler_print_warnings_so_far(pipeline* p) {
  if (!p || p->diagnostics.warning_count == 0) return;
  compiler_write_diagnostics(stderr, p);
  std::fflush(stderr);
  p->diagnostics_shown = p->diagnostics.records.count;
}

void compiler_write_status(std::FILE* out, const comp_status* status) {
  if (!out || !status || status->code == STATUS_OK || !status->message.data || status->message.length == 0)
    return;
  // The line is a message like any other: its code is for the exit code
  // alone. A message that already says it is an error keeps its own word.
  // Memory that ran out is said so and nothing more: which allocation met
  // it says nothing the user can act on. Only memory that really ran out is
  // said to: a status code alone may be a caller's choice for another failure.
  if (status->code == STATUS_NO_MEMORY && memory_was_exhausted()) {
    std::fputs("error: out of memory\n", out);
    return;
  }
  const std::string_view text(status->message.data, status->message.length);
  if (text.substr(0, 7) != "error: ") std::fputs("error: ", out);
  diagnostic_write_text(out, status->message);
  std::fputc('\n', out);
}

void compiler_print_status(const comp_status* status) { compiler_write_status(stderr, status); }

int compiler_exit_code(const comp_status* status, const diagnostic_sink* sink) {
  bool ok = comp_status_is_ok(status);
  if (ok && !diagnostic_has_errors(sink)) return 0;
  if (sink) {
    for (u64 i = 0; i < sink->records.count; ++i)
      if (vector_get<diagnostic>(&sink->records, i)->severity == DIAG_FATAL) return 2;
  }
  if (ok) return 1;
  switch (status->code) {
    case 1: return memory_was_exhausted() ? 2 : 1;
    case 11: return 2;
    case 2: return 3;
    default: return 1;
  }
}

int compiler_compile(compiler* c, int argc, char** argv) {
  if (!c) return 2;
  comp_status status{};
  memory_clear_exhausted();
  status = pipeline_run(&status, &c->pipeline, argc < 0 ? 0u : static_cast<u32>(argc), argv);
  const diagnostic_sink* sink = &c->pipeline.diagnostics;
  bool failed = !comp_status_is_ok(&status) || diagnostic_has_errors(sink);
  if (failed && memory_was_exhausted()) {
    // Whatever failed after memory ran out failed for that reason: the
    // errors it reported (a value missing, a block not made) would blame
    // the program. The line names the operation when the status is memory's.
    if (status.code != STATUS_NO_MEMORY) status = comp_status_fail(&status, STATUS_NO_MEMORY, "out of memory");
    compiler_print_status(&status);
    return compiler_exit_code(&status, nullptr);
  }
  if (failed) {
    compiler_print_diagnostics(&c->pipeline);
    // The status line stands for the errors a failure did not push.
    if (!diagnostic_has_errors(sink)) compiler_print_status(&status);
  } else if (sink->warning_count) {
    // The warnings of a compile that succeeded, with their notes; notes
    // alone explain nothing that happened.
    compiler_print_diagnostics(&c->pipeline);
  }
  return compiler_exit_code(&status, sink);
}

int compiler_main(int argc, char** argv) {
  compiler c;
  comp_status status{};
  // Only memory can fail here; that is said as anywhere else, with its code.
  if (!comp_status_is_ok(compiler_init(&status, &c))) {
    compiler_print_status(&status);
    return status.code == STATUS_NO_MEMORY ? compiler_exit_code(&status, nullptr) : 1;
  }
  int exit_code = compiler_compile(&c, argc, argv);
  compiler_dispose(&c);
  return exit_code;
}

}  // namespace korvex
