// BASIC (DE/ZOROZ) front end, macros: a use expanded into the lines of
// its body, with its arguments and the body's own local names replaced.
#pragma once

#include "frontend/basic/pb_lower.h"

namespace korvex {

comp_status pb_expand_macro(comp_status* status, pb_lower_ctx* ctx, pb_macro* macro, const string_view* arguments,
                            const text_span* span);
string_view pb_macro_substitute_line(arena* a, const pb_macro* macro, string_view line, u64 argument_count,
                                     const string_view* arguments, i64 number);
bool pb_match_word_at(string_view text, u64 position, string_view word);

}  // namespace korvex
