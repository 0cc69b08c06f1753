// Preprocessor constant expressions: the text of an #if/#elif condition
// evaluated to a 64-bit value.
#pragma once

#include "support/types.h"
#include "support/string_view.h"

namespace korvex {

struct c_parser;

// Values are intmax_t (i64) or uintmax_t (u64) as C11 6.10.1p4 says: a
// constant with a u suffix or above INT64_MAX is unsigned, and the usual
// arithmetic conversions apply (-1 < 0u is 0); +, -, * and negation wrap.
// Division or remainder by 0 gives 0. Every identifier left after
// expansion gives 0, keywords included (as gcc reads it, (unsigned)-1 is
// (0)-1); "defined X" and "defined(X)" test both macro tables. Text that
// cannot be read gives 0 for the part that cannot be read; nothing is
// reported. The result is the value's bits as an i64.
i64 c_pp_eval_expr(c_parser* parser, const string_view* text);

// An #if condition evaluated, with what #if reports about it.
struct c_pp_expr_result {
  i64 value{};  // 0 unless `ok`
  // The whole text is a well-formed expression with a value: no division
  // or remainder by 0 in an operand that is evaluated, no floating constant.
  bool ok{};
  bool divided_by_zero{};           // well formed, but an evaluated / or % has a zero right operand
  string_view floating_constant{};  // the first floating constant of the text, else empty
  // The first escape of a character constant that C gives no meaning (its
  // backslash and character, within the text), else empty.
  string_view unknown_escape{};
};
c_pp_expr_result c_pp_eval_expr_checked(c_parser* parser, const string_view* text);

}  // namespace korvex
