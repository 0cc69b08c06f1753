// The names that the program's own definitions (MACRO, FUNCTION, TYPE and
// UNION) may not take: words the language reads as its own at a place where
// the definition would be used, so that the definition would be hidden
// there. One rule for every such word, asked where each definition is read.
#pragma once

#include "frontend/basic/pb_core.h"

namespace korvex {

// What the program defines under a name.
enum class pb_definition : u8 {
  macro,     // used as a statement, "Name(arguments)"
  function,  // called in expressions
  type,      // named after AS
  union_,    // named after AS
  typedef_,  // named after AS
};

// The message that refuses `name` for a definition of kind `what`, null
// when the name is free for it. A macro may not be named like a statement
// keyword (the statement is read first), a FUNCTION like an operator or a
// word that expressions read before the program's routines (TRUE, SIZEOF),
// a TYPE, UNION or TYPEDEF like a type word (AS LONG keeps its meaning).
const char* pb_definition_name_clash(pb_definition what, string_view name);

// Reports the clash of pb_definition_name_clash at `span`, naming `name`;
// ok and nothing reported when the name is free. `*refused` (when given)
// tells which.
comp_status pb_check_definition_name(comp_status* status, pb_frontend* fe, text_span span, pb_definition what,
                                     string_view name, bool* refused);

// Whether `word` is a word operator of expressions (AND, MOD, NOT ...).
bool pb_is_operator_word(string_view word);
// Whether `word` is the first word of a statement keyword (PRINT, KILL,
// INPUT, the GET of "GET #") or a word that begins a declaration (SUB,
// MACRO), ASCII case ignored.
bool pb_is_statement_word(string_view word);
// Whether `word` is read by expressions as a builtin's own form or a
// constant before any routine of the program (TRUE, SIZEOF, VARPTR ...).
bool pb_is_expression_word(string_view word);
// Whether `word` is a type word of AS (LONG, QUAD, STRINGZ, a container's
// word), ASCII case ignored.
bool pb_is_type_word(string_view word);

}  // namespace korvex
