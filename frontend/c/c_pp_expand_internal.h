// Preprocessor-internal interface of macro definition and expansion, used by
// the passes, which need to know where a line stopped and why.
#pragma once

#include <string>

#include "frontend/c/c_pp_expand.h"

namespace korvex {

struct c_pp_expand_result {
  std::string text;           // the expansion (valid when the status is ok)
  bool ends_with_func_name;   // the last token is a function-like macro name without "("
  u64 error_offset{};           // byte offset in the input of the macro name that failed
  bool incomplete{};            // the failure is a call whose ")" is not on the line
};

// The name of the layout change a pragma's text asks for ("pack(1)" after
// "#pragma" or inside _Pragma), or an empty view when it changes no layout:
// pack(), pack(8), push, pop and show keep the default packing.
string_view c_pragma_layout_change(string_view pragma);

// Status 5 "unsupported C layout attribute '<name>'", the text kept in the
// parser's arena.
comp_status c_layout_refusal(comp_status* status, c_parser* parser, const std::string& name);

// Expands one comment-free logical line. `conditional`: the operand of
// "defined" stays as written. A call whose ")" is missing gives status 5
// "unterminated C macro call"; a call with the wrong number of arguments
// status 5 "C macro call has the wrong number of arguments"; an attribute
// or pragma that would change a record's layout status 5 "unsupported C
// layout attribute" followed by its name; each sets error_offset and emits
// nothing.
comp_status c_pp_expand_text(comp_status* status, c_parser* parser, string_view line, bool conditional,
                             c_pp_expand_result* out);

// Whether expanding the line could change more than its outer white space:
// it names a macro or holds a _Pragma operator. A line for which this is
// false expands to itself, trimmed.
bool c_pp_line_needs_expansion(c_parser* parser, string_view line);

// The part of a #define line after the word "define". Errors (a missing or
// invalid name, a bad parameter list) give status 5 with their message and
// emit nothing. A definition that replaces a different one of the same name
// (C11 6.10.3p2: another kind, other parameters, or other tokens or spacing
// between them) puts the name in `redefined` when given.
comp_status c_pp_define(comp_status* status, c_parser* parser, string_view rest, std::string* redefined = nullptr);

}  // namespace korvex
