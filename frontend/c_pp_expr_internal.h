// Preprocessor-internal view of the expression evaluator.
#pragma once

#include "frontend/c_pp_expr.h"

namespace korvex {

// c_pp_eval_expr that also tells whether the whole text was a well-formed
// expression (#if reports the ones that are not).
i64 c_pp_eval_expr_checked(c_parser* parser, const string_view* text, bool* ok);

// sizeof of an operand that is not a builtin type name ("(struct S)", a
// typedef name): set by the C front end when its type model can answer;
// returns false when it cannot.
extern bool (*c_pp_sizeof_hook)(c_parser* parser, const string_view* operand, i64* size);

}  // namespace korvex
