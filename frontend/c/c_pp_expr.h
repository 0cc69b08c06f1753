// Preprocessor constant expressions: the text of an #if/#elif condition
// evaluated to a 64-bit value.
#pragma once

#include "support/types.h"
#include "support/string_view.h"

namespace korvex {

struct c_parser;

// Values are intmax_t (i64) or uintmax_t (u64) as C11 6.10.1p4 says: a
// constant with a u suffix or above INT64_MAX, and a sizeof, are unsigned,
// and the usual arithmetic conversions apply (-1 < 0u is 0); +, -, * and
// negation wrap. Division or remainder by 0 gives 0. Identifiers left after
// expansion give 0; "defined X" and "defined(X)" test both
// macro tables; sizeof of a parenthesised type gives its size. Text that
// cannot be read gives 0 for the part that cannot be read; nothing is
// reported. The result is the value's bits as an i64.
i64 c_pp_eval_expr(c_parser* parser, const string_view* text);
// c_pp_eval_expr that also tells whether the whole text was a well-formed
// expression (#if reports the ones that are not). A
// division or remainder by 0 in an operand that is evaluated makes it not
// well-formed, and sets `divided_by_zero` when given. `unknown_escape`, when
// given, gets the first escape of a character constant that C gives no
// meaning (its backslash and character, within `text`), else an empty view.
i64 c_pp_eval_expr_checked(c_parser* parser, const string_view* text, bool* ok, bool* divided_by_zero = nullptr,
                           string_view* unknown_escape = nullptr);

}  // namespace korvex
