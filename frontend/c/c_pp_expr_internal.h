// Preprocessor-internal view of the expression evaluator.
#pragma once

#include "frontend/c/c_pp_expr.h"

namespace korvex {

// c_pp_eval_expr that also tells whether the whole text was a well-formed
// expression (#if reports the ones that are not).
i64 c_pp_eval_expr_checked(c_parser* parser, const string_view* text, bool* ok);

}  // namespace korvex
