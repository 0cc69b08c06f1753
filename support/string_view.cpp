/*
 * Builds and compares byte slices without copying or owning their bytes. Lengths are checked
 * before data is touched, so empty views may carry null data.
 */
#include "support/string_view.h"

#include <cstring>

namespace korvex {

string_view sv_from_parts(string_view* out, const char* data, u64 length) {
  string_view v{data, length};
  if (out) *out = v;
  return v;
}

string_view sv_from_cstr(string_view* out, const char* text) {
  string_view v{text, text ? std::strlen(text) : 0};
  if (out) *out = v;
  return v;
}

// Two empty views are equal even if one has null data; null data with a nonzero length equals
// nothing, not even itself.
bool sv_equal(string_view a, string_view b) {
  if (a.length != b.length) return false;
  if (a.length == 0) return true;
  if (!a.data || !b.data) return false;
  return std::memcmp(a.data, b.data, a.length) == 0;
}

i32 sv_compare(string_view a, string_view b) {
  u64 n = a.length < b.length ? a.length : b.length;
  if (n > 0) {
    if (!a.data && b.data) return -1;
    if (a.data && !b.data) return 1;
    if (a.data && b.data) {
      int c = std::memcmp(a.data, b.data, n);  // memcmp compares unsigned bytes
      // memcmp promises only a sign, so the result is brought down to -1 or 1.
      if (c != 0) return c < 0 ? -1 : 1;
    }
  }
  // The common bytes match here, so length decides: "ab" against "abc" compares 2 bytes, then
  // gives -1.
  if (a.length < b.length) return -1;
  if (a.length > b.length) return 1;
  return 0;
}

bool sv_starts_with(string_view text, string_view prefix) {
  if (prefix.length > text.length) return false;
  if (prefix.length == 0) return true;
  if (!text.data || !prefix.data) return false;
  return std::memcmp(text.data, prefix.data, prefix.length) == 0;
}

bool sv_ends_with(string_view text, string_view suffix) {
  if (suffix.length > text.length) return false;
  if (suffix.length == 0) return true;
  if (!text.data || !suffix.data) return false;
  // For "main.cpp" and ".cpp" the comparison starts at offset 8 - 4 = 4.
  return std::memcmp(text.data + (text.length - suffix.length), suffix.data, suffix.length) == 0;
}

}  // namespace korvex
