// Macro definition and expansion: "#define" lines become macro records, and a
// line of text is macro-expanded with arguments, stringizing (#), token
// pasting (##), variable arguments and _Pragma removal. A macro is never
// expanded again inside its own expansion, so self-referential macros stop.
#pragma once

#include "frontend/c/c_pp_macros.h"
#include "support/status.h"

namespace korvex {

// One "#define" line (it begins with the 7 bytes "#define"). A line without
// a name, or with an unclosed parameter list, defines nothing. The value of
// an object-like macro: 1 for an empty text, the number for a numeric text,
// else the #if value of the text at this moment. Any earlier macro of that
// name (of either kind) is removed first.
comp_status c_parse_define_directive(comp_status* status, c_parser* parser, const string_view* line);

// Expands the macros of one line; the result is an arena copy. A call of a
// function-like macro whose ")" is missing gives status 5
// "unterminated C macro call" (no diagnostic: the caller reports it).
comp_status c_expand_function_macros_line(comp_status* status, c_parser* parser, const string_view* line,
                                          string_view* out);
// The same for the condition of #if/#elif: the operand of "defined" stays as
// written.
comp_status c_expand_condition_line(comp_status* status, c_parser* parser, const string_view* line,
                                    string_view* out);

}  // namespace korvex
