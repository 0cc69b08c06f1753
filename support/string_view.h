// Non-owning byte slices: the text currency of the compiler.
#pragma once

#include "support/types.h"

namespace korvex {

struct string_view {
  const char* data;
  u64 length;
};

string_view sv_from_parts(string_view* out, const char* data, u64 length);
string_view sv_from_cstr(string_view* out, const char* text);
bool sv_equal(string_view a, string_view b);
// Orders by unsigned bytes over the common length, then shorter first.
i32 sv_compare(string_view a, string_view b);
bool sv_starts_with(string_view text, string_view prefix);
bool sv_ends_with(string_view text, string_view suffix);

// Convenience for literals and C strings: sv("abc").
inline string_view sv(const char* text) {
  string_view v;
  return sv_from_cstr(&v, text);
}

}  // namespace korvex
