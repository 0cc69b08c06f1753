// Small text routines of the C preprocessor, shared with the C front end: a
// prefix test and a trim over string views, the growable heap text buffer in
// which a text is built, and the one arena copy of a finished text.
#pragma once

#include <array>

#include "support/arena.h"

namespace korvex {

// What each byte value can be to the preprocessor and the tokenizer: one
// table, so a byte costs one load instead of a chain of comparisons.
enum c_char_bits : u8 {
  C_CHAR_SPACE = 1,        // space, tab, CR, LF, form feed, vertical tab
  C_CHAR_IDENT_START = 2,  // a letter or '_'
  C_CHAR_DIGIT = 4,        // '0' to '9'
  // A byte that may begin something other than itself in a source line: a
  // splice, a line end, a literal or a comment.
  C_CHAR_LINE_SPECIAL = 8,
};

inline constexpr std::array<u8, 256> c_char_table = [] {
  std::array<u8, 256> bits{};
  for (u8 c : {' ', '\t', '\n', '\v', '\f', '\r'}) bits[c] = C_CHAR_SPACE;
  for (int c = 'a'; c <= 'z'; ++c) bits[c] = C_CHAR_IDENT_START;
  for (int c = 'A'; c <= 'Z'; ++c) bits[c] = C_CHAR_IDENT_START;
  bits['_'] = C_CHAR_IDENT_START;
  for (int c = '0'; c <= '9'; ++c) bits[c] = C_CHAR_DIGIT;
  for (u8 c : {'\\', '\n', '\r', '"', '\'', '/'}) bits[c] |= C_CHAR_LINE_SPECIAL;
  return bits;
}();

inline bool c_char_has(char c, u8 bits) { return (c_char_table[static_cast<u8>(c)] & bits) != 0; }

// White space of the preprocessor: space, tab, CR, LF, form feed, vertical tab.
inline bool c_pp_is_space(char c) { return c_char_has(c, C_CHAR_SPACE); }
inline bool c_pp_is_ident_start(char c) { return c_char_has(c, C_CHAR_IDENT_START); }
inline bool c_pp_is_ident_part(char c) { return c_char_has(c, C_CHAR_IDENT_START | C_CHAR_DIGIT); }

// What a directive's operand begins with where a macro name is wanted and
// none stands: the run of name characters ("3x") or the one character
// ('$', a UTF-8 character whole) met; empty when the operand is blank or
// begins with an identifier.
string_view c_pp_non_identifier_name(string_view operand);

// False when the view is shorter than the prefix; an empty prefix is true.
bool c_sv_starts_with_cstr(const string_view* text, const char* prefix);
// The view without leading and trailing white space; written to `out` when
// it is not null and also returned.
string_view c_trim_sv(string_view* out, const string_view* text);

// Heap text buffer: three variables of the caller, all zero at the start; the
// caller frees `*data` with free() whether the appends succeeded or not.
// Capacity starts at 256 and doubles. Null pointers give status 2
// "c_append_heap"; overflow or a failed reallocation status 1
// "C include expand" (the buffer is left as it was).
comp_status c_append_heap(comp_status* status, char** data, u64* length, u64* capacity, const void* bytes,
                          u64 count);
comp_status c_append_sv_heap(comp_status* status, char** data, u64* length, u64* capacity,
                             const string_view* text);
// Copies `length` bytes and a NUL into the arena; `out` views the copy
// without the NUL. Null out: status 2 "c_arena_copy_heap"; allocation
// failure: status 1 "C preprocess arena copy".
comp_status c_arena_copy_heap(comp_status* status, arena* a, const char* data, u64 length, string_view* out);

}  // namespace korvex
