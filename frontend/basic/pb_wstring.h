// BASIC WSTRING texts through expressions. A WSTRING holds its text as
// UTF-8 and counts it in UTF-16 units; every value of its kind says so
// (`pb_value::is_wstring`, or the wide kind 4 of a WSTRINGZ), from the place
// or FUNCTION it comes from, through joins and the builtins, so LEN and the
// text builtins count the same units wherever the value goes.
//
// The one rule for the builtins: a builtin given a WSTRING works on the
// UTF-16 forms of all its texts (the run time's bestof_utf16_... routines),
// so its positions, counts and lengths are UTF-16 units, and a text it
// gives is a WSTRING again. A surrogate pair cut in two leaves U+FFFD for
// the half that stays (bestof_utf16_to_text).
#pragma once

#include "frontend/basic/pb_frontend.h"

namespace korvex {

// Whether the text value counts UTF-16 units: a WSTRING's text or a wide
// (WSTRINGZ) value.
bool pb_value_counts_utf16(const pb_value* value);

// Marks a text value read from, or given by, a place or FUNCTION result of
// `kind`: a WSTRING's (also `WSTRING * n`) counts UTF-16 units.
void pb_value_take_text_kind(pb_value* value, pb_type_kind kind);

// Emits a call of the run-time routine `routine` (by name, result type
// `result`). With `utf16` and a text routine that has a UTF-16 form, the
// form is called instead on the UTF-16 forms of the text arguments, which
// are made and freed around it, and a text it gives is turned back into
// UTF-8; any other routine is called as it is.
ir_value pb_emit_text_routine(pb_lower_ctx* ctx, bool utf16, const char* routine, const ir_type& result,
                              const ir_value* args, u64 count, text_span span);

// The message that refuses a WSTRING given to the builtin `name` (whose
// pattern language matches bytes), or null when it takes one.
const char* pb_wstring_builtin_refusal(string_view name);
// Whether the text the builtin `name` gives stays an 8-bit text when it is
// given a WSTRING: a text in a code page, made from the UTF-8 one.
bool pb_wstring_builtin_gives_bytes(string_view name);

}  // namespace korvex
