// The one walk over a BASIC statement's text that knows where string
// literals and brackets begin and end, and the searches built on it: "where
// is the next top-level ',' (':' , keyword, closing parenthesis ...)".
#pragma once

#include "support/string_view.h"

namespace korvex {

// "Not found" of every search over statement text.
inline constexpr u64 PB_NPOS = ~0ull;

// Where a walk stands. A double quote opens a string literal; inside one two
// quotes in a row are one escaped quote and any other quote closes it.
// Outside strings '(' and '[' nest and ')' and ']' unnest while nested; a
// surplus closer is an ordinary byte. The two kinds nest independently.
struct pb_scan_state {
  bool in_quotes = false;
  u64 parens = 0;    // parentheses open before the current byte
  u64 brackets = 0;  // square brackets open before the current byte
};

// Moves the walk onto the byte at *i. True when that byte stands outside
// string literals and is no quote: the caller may test it against the depths,
// which do not count the byte yet, and then hands it to pb_scan_nest. A
// doubled quote inside a string moves *i onto its second quote.
bool pb_scan_step(pb_scan_state* state, string_view text, u64* i);
// Counts the byte's bracket, if it is one, into the depths.
void pb_scan_nest(pb_scan_state* state, u8 byte);

// Index of the first byte outside string literals for which
// stop(index, const pb_scan_state&) holds, the state's depths not counting that byte yet;
// PB_NPOS when there is none.
template <typename Stop>
u64 pb_scan_find(string_view text, Stop&& stop) {
  pb_scan_state state;
  for (u64 i = 0; i < text.length; ++i) {
    if (!pb_scan_step(&state, text, &i)) continue;
    if (stop(i, state)) return i;
    pb_scan_nest(&state, static_cast<u8>(text.data[i]));
  }
  return PB_NPOS;
}

// First `c` outside string literals and parentheses. Searching for '(' finds
// the first top-level '('; a double quote is never found.
u64 pb_find_char_top(string_view text, u8 c);
// First blank or tab outside string literals and parentheses: where the
// first word of a text ends.
u64 pb_find_blank_top(string_view text);
// First `c` outside string literals, parentheses or not.
u64 pb_find_char_unquoted(string_view text, u8 c);
// First whole-word `keyword` (any letter case) outside string literals and
// parentheses: "AS" is found in "x AS LONG", not in "HAS", "ASC(" or "x AS$".
u64 pb_find_keyword_top(string_view text, const char* keyword);
// The assignment '=' outside string literals and parentheses: not part of
// "<=", ">=" or "==" ("a(i = 1) = 2" gives the second '=').
u64 pb_find_assignment_eq(string_view text);
// The ')' that closes the '(' at `open`; PB_NPOS when there is no '(' there
// or it is never closed.
u64 pb_find_closing_paren(string_view text, u64 open);

}  // namespace korvex
