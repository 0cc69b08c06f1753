// The walk over statement text that tracks string literals and brackets, and
// the top-level searches built on it.
#include "frontend/basic/pb_scan.h"

#include <cstring>

#include "frontend/basic/pb_frontend.h"

namespace korvex {

bool pb_scan_step(pb_scan_state* state, string_view text, u64* i) {
  if (text.data[*i] != '"') return !state->in_quotes;
  if (!state->in_quotes) {
    state->in_quotes = true;
  } else if (*i + 1 < text.length && text.data[*i + 1] == '"') {
    ++*i;  // an escaped quote: the string goes on
  } else {
    state->in_quotes = false;
  }
  return false;
}

void pb_scan_nest(pb_scan_state* state, u8 byte) {
  switch (byte) {
    case '(': ++state->parens; break;
    case ')': state->parens -= state->parens > 0; break;
    case '[': ++state->brackets; break;
    case ']': state->brackets -= state->brackets > 0; break;
    default: break;
  }
}

u64 pb_find_char_top(string_view text, u8 c) {
  return pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    return s.parens == 0 && static_cast<u8>(text.data[i]) == c;
  });
}

u64 pb_find_blank_top(string_view text) {
  return pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    return s.parens == 0 && (text.data[i] == ' ' || text.data[i] == '\t');
  });
}

u64 pb_find_char_unquoted(string_view text, u8 c) {
  return pb_scan_find(text, [&](u64 i, const pb_scan_state&) { return static_cast<u8>(text.data[i]) == c; });
}

u64 pb_find_keyword_top(string_view text, const char* keyword) {
  if (!keyword || !*keyword) return PB_NPOS;
  return pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    if (s.parens > 0) return false;
    if (i > 0 && pb_is_ident_part(static_cast<u8>(text.data[i - 1]))) return false;
    return pb_keyword_word_length(string_view{text.data + i, text.length - i}, keyword) != PB_NPOS;
  });
}

u64 pb_find_assignment_eq(string_view text) {
  return pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    if (text.data[i] != '=' || s.parens > 0) return false;
    char before = i > 0 ? text.data[i - 1] : ' ';
    char after = i + 1 < text.length ? text.data[i + 1] : ' ';
    // "a == b": the first '=' is refused for its follower, the second for
    // standing after an '='.
    return before != '<' && before != '>' && before != '=' && after != '=';
  });
}

u64 pb_find_closing_paren(string_view text, u64 open) {
  if (open >= text.length || text.data[open] != '(') return PB_NPOS;
  // The walk after the '(' starts one level in, so its first top-level ')'
  // is the one that closes it.
  u64 close = pb_find_char_top(string_view{text.data + open + 1, text.length - open - 1}, ')');
  return close == PB_NPOS ? PB_NPOS : open + 1 + close;
}

}  // namespace korvex
