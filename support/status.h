// The status record that every fallible operation writes through its first
// argument and also returns.
#pragma once

#include "support/string_view.h"

namespace korvex {

enum comp_status_code : u32 {
  STATUS_OK = 0,
  STATUS_NO_MEMORY = 1,
  STATUS_INVALID_ARGUMENT = 2,
  STATUS_NOT_FOUND = 3,
  STATUS_IO = 4,
  STATUS_REPORTED = 5,
  STATUS_DUPLICATE = 6,
  STATUS_FRONTEND = 7,
  STATUS_CODEGEN = 8,
  STATUS_ENCODING = 9,
  STATUS_LINK = 10,
};

struct [[nodiscard]] comp_status {
  u32 code;
  u32 detail;       // errno when a file cannot be opened, else 0
  string_view message;  // never owned: a literal or a static buffer
};

// The two helpers below run after nearly every operation, so they are inline.
inline comp_status comp_status_ok(comp_status* out) {
  comp_status s{0, 0, {nullptr, 0}};
  if (out) *out = s;
  return s;
}
comp_status comp_status_make(comp_status* out, u32 code, u32 detail, const string_view* message);
inline bool comp_status_is_ok(const comp_status* status) { return status && status->code == 0; }
// The same test of a status held or returned by value.
inline bool comp_status_is_ok(const comp_status& status) { return status.code == 0; }

// Shorthand for the common "code + literal message, detail 0" failure.
comp_status comp_status_fail(comp_status* out, u32 code, const char* message);

// Memory running out is noted where it happens: by the allocators (arena,
// small heap, heap) when a request comes back null, never by a status code,
// which a caller may choose for a step that failed for another reason. A step
// that only sees its own request come back empty then fails in its own words
// (no value to store, no block to branch to); a compile that fails after the
// note says only that memory ran out.
void memory_note_exhausted();
bool memory_was_exhausted();
// Forgets the note: each compile of a command line starts without it.
void memory_clear_exhausted();

// The early return of every fallible step: evaluates `call` (an expression
// yielding a comp_status) and, when it failed, returns that status from the
// enclosing function unchanged, so the first failure's cause travels up.
#define KX_TRY(call)                                                      \
  do {                                                                    \
    if (const ::korvex::comp_status kx_try_status_ = (call);              \
        !::korvex::comp_status_is_ok(kx_try_status_))                     \
      return kx_try_status_;                                              \
  } while (0)

}  // namespace korvex
