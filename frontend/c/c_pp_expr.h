// Preprocessor constant expressions: the text of an #if/#elif condition (or
// of a static assertion) evaluated to a signed 64-bit value.
#pragma once

#include "support/types.h"
#include "support/string_view.h"

namespace korvex {

struct c_parser;

// Every value is an i64: +, -, * and negation wrap, comparisons are signed,
// the suffixes u, U, l, L change nothing. Division or remainder by 0 gives 0.
// Identifiers left after expansion give 0, except enumeration constants of
// the front end (a static assertion is evaluated here too); "defined X" and
// "defined(X)" test both macro tables; sizeof of a parenthesised type gives
// its size. Text that cannot be read gives 0 for the part that cannot be
// read; nothing is reported.
i64 c_pp_eval_expr(c_parser* parser, const string_view* text);
// c_pp_eval_expr that also tells whether the whole text was a well-formed
// expression (#if and static assertions report the ones that are not).
i64 c_pp_eval_expr_checked(c_parser* parser, const string_view* text, bool* ok);

}  // namespace korvex
