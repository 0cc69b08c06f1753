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

namespace {

// Keeps, once, a note that the sink's limit was reached.
comp_status note_limit(comp_status* status, diagnostic_sink* sink, u8* noted, const char* text) {
  if (*noted) return comp_status_ok(status);
  *noted = 1;
  diagnostic note{};
  note.severity = DIAG_NOTE;
  note.message = sv(text);
  note.category = sv("diagnostics");
  return vector_push(status, &sink->records, &note);
}

}  // namespace

static_assert(DIAG_MAX_ERRORS == 20, "the note below names the limit");

comp_status diagnostic_emit(comp_status* status, diagnostic_sink* sink, const diagnostic* d) {
  if (!sink || !d) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "diagnostic_emit");
  // Fatal diagnostics are always kept: they decide the exit code.
  // Past a limit a diagnostic is only counted, and the first one dropped
  // leaves a note in its place.
  if (d->severity == DIAG_ERROR && sink->error_count >= DIAG_MAX_ERRORS) {
    ++sink->error_count;
    return note_limit(status, sink, &sink->errors_dropped, "too many errors; stopping after the first 20");
  }
  if (d->severity == DIAG_WARNING && sink->warning_count >= DIAG_MAX_WARNINGS) {
    ++sink->warning_count;
    return note_limit(status, sink, &sink->warnings_dropped, "too many warnings; later ones are not shown");
  }
  // An error counts even when its record cannot be kept, so a run whose
  // report ran out of memory still fails; reporters may go on past it.
  if (d->severity == DIAG_ERROR || d->severity == DIAG_FATAL) ++sink->error_count;
  KX_TRY(vector_push(status, &sink->records, d));
  if (d->severity == DIAG_WARNING) ++sink->warning_count;
  return comp_status_ok(status);
}

bool diagnostic_has_errors(const diagnostic_sink* sink) { return sink && sink->error_count != 0; }

bool diagnostic_limit_reached(const diagnostic_sink* sink) { return sink && sink->errors_dropped; }

void diagnostic_clear(diagnostic_sink* sink) {
  if (!sink) return;
  vector_clear(&sink->records);
  sink->error_count = 0;
  sink->warning_count = 0;
  sink->errors_dropped = 0;
  sink->warnings_dropped = 0;
}

void diagnostic_keep_first_error(diagnostic_sink* sink) {
  if (!sink) return;
  u64 kept = 0, warnings = 0;
  bool error = false;
  while (kept < sink->records.count && !error) {
    const u32 severity = vector_get<diagnostic>(&sink->records, kept++)->severity;
    error = severity == DIAG_ERROR || severity == DIAG_FATAL;
    if (severity == DIAG_WARNING) ++warnings;
  }
  if (!error) return;
  sink->records.count = kept;
  sink->error_count = 1;
  sink->warning_count = warnings;
  sink->errors_dropped = 0;
  sink->warnings_dropped = 0;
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

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at text[i] (no overlong form, no surrogate, nothing above
// U+10FFFF); 0 when the bytes there are none.
u64 utf8_sequence_length(string_view text, u64 i) {
  u8 lead = static_cast<u8>(text.data[i]);
  u64 length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || text.length - i < length) return 0;
  u8 second = static_cast<u8>(text.data[i + 1]);
  // The second byte's range excludes the overlong forms and the surrogates.
  u8 low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  u8 high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (u64 k = 2; k < length; ++k)
    if ((static_cast<u8>(text.data[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

void diagnostic_write_text(std::FILE* out, string_view text) {
  if (!out || !text.data) return;
  u64 start = 0;  // the run of printable bytes not yet written
  for (u64 i = 0; i < text.length; ++i) {
    u8 byte = static_cast<u8>(text.data[i]);
    if (byte >= 0x20 && byte < 0x7F) continue;
    // A character written in UTF-8 prints as it is; any other byte does
    // not print as itself.
    u64 sequence = byte >= 0x80 ? utf8_sequence_length(text, i) : 0;
    if (sequence > 0) {
      i += sequence - 1;
      continue;
    }
    std::fwrite(text.data + start, 1, i - start, out);
    std::fprintf(out, "\\x%02x", byte);
    start = i + 1;
  }
  std::fwrite(text.data + start, 1, text.length - start, out);
}

namespace {

// Formats the message into the sink's arena and emits it.
comp_status emit_formatted(comp_status* status, diagnostic_sink* sink, u32 severity, u32 code, text_span span,
                           const char* category, const char* format, va_list args) {
  if (!sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "diagnostic_emit");
  char stack_text[1024];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(stack_text, sizeof stack_text, format, args);
  if (n < 0) n = 0;
  string_view text{stack_text, static_cast<u64>(n)};
  char* owned = nullptr;
  if (static_cast<u64>(n) >= sizeof stack_text) {
    // Long message: format again into an arena buffer of the exact size.
    owned = static_cast<char*>(arena_alloc(sink->arena, static_cast<u64>(n) + 1, 1));
    if (owned) std::vsnprintf(owned, static_cast<size_t>(n) + 1, format, again);
  } else {
    owned = arena_strdup(sink->arena, &text);
  }
  va_end(again);
  if (!owned) return comp_status_fail(status, STATUS_NO_MEMORY, "diagnostic_emit");
  diagnostic d{};
  d.severity = severity;
  d.code = code;
  d.span = span;
  d.message = string_view{owned, static_cast<u64>(n)};
  d.category = sv(category);
  return diagnostic_emit(status, sink, &d);
}

}  // namespace

comp_status diagnostic_emit_error(comp_status* status, diagnostic_sink* sink, u32 code, text_span span,
                                  const char* category, const char* format, ...) {
  va_list args;
  va_start(args, format);
  comp_status s = emit_formatted(status, sink, DIAG_ERROR, code, span, category, format, args);
  va_end(args);
  return s;
}

comp_status diagnostic_emit_warning(comp_status* status, diagnostic_sink* sink, u32 code, text_span span,
                                    const char* category, const char* format, ...) {
  va_list args;
  va_start(args, format);
  comp_status s = emit_formatted(status, sink, DIAG_WARNING, code, span, category, format, args);
  va_end(args);
  return s;
}

comp_status diagnostic_emit_note(comp_status* status, diagnostic_sink* sink, text_span span, const char* category,
                                 const char* format, ...) {
  va_list args;
  va_start(args, format);
  comp_status s = emit_formatted(status, sink, DIAG_NOTE, 0, span, category, format, args);
  va_end(args);
  return s;
}

bool diagnostic_last_error_kept(const diagnostic_sink* sink) {
  return sink && sink->error_count != 0 && sink->error_count <= DIAG_MAX_ERRORS;
}

}  // namespace korvex
