/*
 * Keeps the out-of-memory note as one flag that stays set until it is cleared, and builds statuses
 * that go back both by value and, when out is not null, through out.
 */
#include "support/status.h"

namespace korvex {

namespace {

// Single-threaded, as the compiler is.
bool memory_exhausted = false;

}  // namespace

void memory_note_exhausted() { memory_exhausted = true; }
bool memory_was_exhausted() { return memory_exhausted; }
void memory_clear_exhausted() { memory_exhausted = false; }

comp_status comp_status_make(comp_status* out, u32 code, u32 detail, const string_view* message) {
  comp_status s{code, detail, message ? *message : string_view{nullptr, 0}};
  if (out) *out = s;
  return s;
}

comp_status comp_status_fail(comp_status* out, u32 code, const char* message) {
  string_view m = sv(message);
  return comp_status_make(out, code, 0, &m);
}

}  // namespace korvex
