// The rule for names of the program's own definitions that the language
// reads as its own words: which words each kind of definition may not take,
// and the message that refuses it at its line.
#include "frontend/basic/pb_names.h"

namespace korvex {

namespace {

// A kind of word of the language, the kinds of definition it would hide,
// and the message that refuses the definition.
struct reserved_words {
  bool (*holds)(string_view word);
  pb_definition hidden;
  const char* message;
};

constexpr reserved_words kReservedWords[] = {
    // A line "Name(arguments)" is read as the statement of that keyword
    // before any macro.
    {pb_is_statement_word, pb_definition::macro, "a statement or declaration keyword cannot name a macro"},
    // Expressions read these before the program's routines: a FUNCTION of
    // such a name would never be called.
    {pb_is_operator_word, pb_definition::function, "an operator cannot name a FUNCTION"},
    {pb_is_expression_word, pb_definition::function,
     "a builtin that expressions read before the program's routines cannot name a FUNCTION"},
    // A type text reads its type words before the program's records.
    {pb_is_type_word, pb_definition::type, "a type word cannot name a TYPE"},
    {pb_is_type_word, pb_definition::union_, "a type word cannot name a UNION"},
    {pb_is_type_word, pb_definition::typedef_, "a type word cannot name a TYPEDEF"},
};

}  // namespace

const char* pb_definition_name_clash(pb_definition what, string_view name) {
  for (const reserved_words& words : kReservedWords)
    if (words.hidden == what && words.holds(name)) return words.message;
  return nullptr;
}

comp_status pb_check_definition_name(comp_status* status, pb_frontend* fe, text_span span, pb_definition what,
                                     string_view name, bool* refused) {
  const char* message = pb_definition_name_clash(what, name);
  if (refused) *refused = message != nullptr;
  if (!message) return comp_status_ok(status);
  return pb_diag_named(status, fe, span, message, name);
}

}  // namespace korvex
