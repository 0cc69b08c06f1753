// Diagnostic records and the sink that keeps them in emission order.
#pragma once

#include <cstdio>

#include "support/text.h"

namespace korvex {

enum diagnostic_severity : u32 {
  DIAG_NOTE = 0,
  DIAG_WARNING = 1,
  DIAG_ERROR = 2,
  DIAG_FATAL = 3,
};

struct diagnostic {
  u32 severity;
  u32 code;  // producer's number: 1 assembler, 10001 BASIC front end, else 0
  text_span span;
  string_view message;   // must outlive the sink (literal or arena copy)
  string_view category;  // producing component, e.g. "driver/options"
  string_view note;
  // A file the message concerns as a whole, when the span names no source
  // (a link error's object, named by the source it was compiled from);
  // printed before the severity as a position would be. Outlives the sink.
  string_view place;
};

// A sink keeps the first DIAG_MAX_ERRORS errors and DIAG_MAX_WARNINGS
// warnings; later ones are counted but not kept, and one note says so, so
// bad input cannot flood the output. Producers that loop over their input
// stop once diagnostic_limit_reached says so.
inline constexpr u64 DIAG_MAX_ERRORS = 20;
inline constexpr u64 DIAG_MAX_WARNINGS = 1000;

struct diagnostic_sink {
  vector records;  // diagnostic by value
  u64 error_count;
  u64 warning_count;
  korvex::arena* arena;
  u8 errors_dropped;    // an error past the limit was dropped and noted
  u8 warnings_dropped;  // a warning past the limit was dropped and noted
};

comp_status diagnostic_sink_init(comp_status* status, diagnostic_sink* sink, arena* a);
// An error counts even when its record cannot be kept for want of memory,
// so diagnostic_has_errors still fails the run, and a reporter that goes on
// past it may drop the status of the emit.
comp_status diagnostic_emit(comp_status* status, diagnostic_sink* sink, const diagnostic* d);
bool diagnostic_has_errors(const diagnostic_sink* sink);
// True once an error past the limit was dropped.
bool diagnostic_limit_reached(const diagnostic_sink* sink);
void diagnostic_clear(diagnostic_sink* sink);
// Keeps the records up to the first error and drops the rest: for a compile
// whose later errors only follow from the first (a file read as the wrong
// language). The counts follow what is kept.
void diagnostic_keep_first_error(diagnostic_sink* sink);
void diagnostic_dispose(diagnostic_sink* sink);

// Printed name of a severity: "note", "warning", "error", "fatal", else "diagnostic".
const char* diagnostic_severity_name(u32 severity);

// Writes a message text for a terminal: a byte that does not print (a
// control byte, DEL, a zero byte inside the text, a byte that is no part of
// a well-formed UTF-8 character) is shown as \xNN, so what a message
// quotes from an input can neither cut the line short nor reach the
// terminal as a command. A null text writes nothing.
void diagnostic_write_text(std::FILE* out, string_view text);

// Convenience for producers: emit an error (severity 2) whose message is copied
// into the sink's arena, formatted printf-style.
comp_status diagnostic_emit_error(comp_status* status, diagnostic_sink* sink, u32 code, text_span span,
                                  const char* category, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
// The same for a warning (severity 1), which does not fail the run.
comp_status diagnostic_emit_warning(comp_status* status, diagnostic_sink* sink, u32 code, text_span span,
                                    const char* category, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
// The same for a note (severity 0), which says more about the error before it.
comp_status diagnostic_emit_note(comp_status* status, diagnostic_sink* sink, text_span span, const char* category,
                                 const char* format, ...) __attribute__((format(printf, 5, 6)));
// True when the latest error was kept, not dropped past the limit: a note
// about it is worth keeping too.
bool diagnostic_last_error_kept(const diagnostic_sink* sink);

}  // namespace korvex
