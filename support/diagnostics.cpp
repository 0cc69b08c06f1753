#include "support/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace korvex {

comp_status diagnostic_sink_init(comp_status* status, diagnostic_sink* sink, arena* a) {
  if (!sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "diagnostic_sink_init");
  *sink = diagnostic_sink{};
  sink->arena = a;
  return vector_init(status, &sink->records, a, sizeof(diagnostic), 16);
}

comp_status diagnostic_emit(comp_status* status, diagnostic_sink* sink, const diagnostic* d) {
  if (!sink || !d) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "diagnostic_emit");
  comp_status s = vector_push(status, &sink->records, d);
  if (!comp_status_is_ok(&s)) return s;
  if (d->severity == DIAG_WARNING) ++sink->warning_count;
  if (d->severity == DIAG_ERROR || d->severity == DIAG_FATAL) ++sink->error_count;
  return comp_status_ok(status);
}

bool diagnostic_has_errors(const diagnostic_sink* sink) { return sink && sink->error_count != 0; }

void diagnostic_clear(diagnostic_sink* sink) {
  if (!sink) return;
  vector_clear(&sink->records);
  sink->error_count = 0;
  sink->warning_count = 0;
}

void diagnostic_dispose(diagnostic_sink* sink) {
  if (!sink) return;
  vector_dispose(&sink->records);
  sink->error_count = 0;
  sink->warning_count = 0;
  sink->arena = nullptr;
}

const char* diagnostic_severity_name(u32 severity) {
  switch (severity) {
    case DIAG_NOTE: return "note";
    case DIAG_WARNING: return "warning";
    case DIAG_ERROR: return "error";
    case DIAG_FATAL: return "fatal";
    default: return "diagnostic";
  }
}

comp_status diagnostic_emit_error(comp_status* status, diagnostic_sink* sink, u32 code, text_span span,
                                  const char* category, const char* format, ...) {
  if (!sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "diagnostic_emit");
  char stack_text[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(stack_text, sizeof stack_text, format, args);
  va_end(args);
  if (n < 0) n = 0;
  string_view text{stack_text, static_cast<u64>(n)};
  char* owned = nullptr;
  if (static_cast<u64>(n) >= sizeof stack_text) {
    // Long message: format again into an arena buffer of the exact size.
    owned = static_cast<char*>(arena_alloc(sink->arena, static_cast<u64>(n) + 1, 1));
    if (owned) {
      va_start(args, format);
      std::vsnprintf(owned, static_cast<size_t>(n) + 1, format, args);
      va_end(args);
    }
  } else {
    owned = arena_strdup(sink->arena, &text);
  }
  if (!owned) return comp_status_fail(status, STATUS_NO_MEMORY, "diagnostic_emit");
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.code = code;
  d.span = span;
  d.message = string_view{owned, static_cast<u64>(n)};
  d.category = sv(category);
  return diagnostic_emit(status, sink, &d);
}

}  // namespace korvex
