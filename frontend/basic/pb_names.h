// The names of the program's own definitions: the words of the language
// that a kind of definition may not take (the definition would be hidden
// where it is used), and the one table per scope through which every
// definition goes, which keeps one meaning for each name. One rule for every
// such word and every second definition, asked where each definition is read.
#pragma once

#include <functional>
#include <string>

#include "frontend/basic/pb_context.h"
#include "frontend/basic/pb_core.h"

namespace korvex {

// What the program defines under a name.
enum class pb_definition : u8 {
  macro,       // used as a statement, "Name(arguments)"
  function,    // called in expressions
  type,        // named after AS
  union_,      // named after AS
  typedef_,    // named after AS
  sub,         // called as a statement
  declare,     // DECLARE without LIB: announces a SUB or FUNCTION of the program
  import,      // DECLARE ... LIB: a routine of a DLL
  global,      // GLOBAL
  local,       // LOCAL
  static_,     // STATIC
  dim,         // DIM
  constant,    // CONST inside a routine (a variable)
  program_constant,  // CONST outside the routines (an equate of the program)
  declaration, // THREADED, REGISTER: a variable
  parameter,   // a routine's parameter
  field,       // a field of a TYPE or UNION
  label,       // "name:" inside a routine
};

// The message that refuses `name` for a definition of kind `what`, null
// when the name is free for it. A macro may not be named like a word that
// begins a statement (the statement is read first), a FUNCTION like an
// operator or a word that expressions read before the program's routines
// (TRUE, SIZEOF), a TYPE, UNION or TYPEDEF like a type word (AS LONG keeps
// its meaning), a variable or parameter like an operator, TRUE, FALSE, EMPTY
// or NOTHING (expressions read those first) or a declaration word (a line
// that starts with it is a declaration: DECLARE, SUB, TYPE ...), a SUB or
// FUNCTION like a word that gives the
// program its structure or moves control (IF, FOR, GOTO, DATA, LET ...: the
// line would be read as the statement), and a label like a statement or
// declaration keyword.
const char* pb_definition_name_clash(pb_definition what, string_view name);

// Whether `word` is a word operator of expressions (AND, MOD, NOT ...).
bool pb_is_operator_word(string_view word);
// Whether `word` is the first word of a statement keyword (PRINT, KILL,
// INPUT, the GET of "GET #") or a word that begins a declaration (SUB,
// MACRO), ASCII case ignored.
bool pb_is_statement_word(string_view word);
// Whether `word` begins a declaration or a block that a line starting with it
// is always read as, before any statement or assignment (SUB, FUNCTION,
// DECLARE, TYPE, UNION, TYPEDEF, ENUM, MACRO, MACROTEMP, ASMDATA).
bool pb_is_declaration_word(string_view word);
// Whether `word` is the first word of a statement that gives the program its
// structure or moves control (IF, NEXT, GOTO, DATA, LET, LOCAL, SUB ...),
// ASCII case ignored: a routine of that name could never be called by it.
bool pb_is_structure_word(string_view word);
// Whether `word` is read by expressions as a builtin's own form or a
// constant before any routine of the program (TRUE, SIZEOF, VARPTR ...).
bool pb_is_expression_word(string_view word);
// Whether `word` is a constant that expressions read before any variable:
// TRUE, FALSE, NOTHING, EMPTY.
bool pb_is_constant_word(string_view word);
// Whether `word` is a type word of AS (LONG, QUAD, STRINGZ, a container's
// word), ASCII case ignored.
bool pb_is_type_word(string_view word);

// ---------------------------------------------------------------------------
// One key for a name
// ---------------------------------------------------------------------------

// The key of a name of the program: ASCII case folded and the type suffix
// dropped, so "n%", "N" and "n" are one name. The table of definitions, the
// routine's variables, the implicit variable a first store makes and the
// lookup of a routine by a call are all keyed by it. Held in a buffer of its
// own while it is used. Tables of words whose suffix is part of the word
// (a builtin's "PARSE$", a TYPE's name) keep the suffix and fold case only.
enum class pb_key_suffix : u8 { dropped, kept };
class pb_name_key {
 public:
  explicit pb_name_key(string_view name, pb_key_suffix suffix = pb_key_suffix::dropped);
  pb_name_key(const pb_name_key&) = delete;
  pb_name_key& operator=(const pb_name_key&) = delete;
  const string_view* key() const { return &key_; }

 private:
  char buffer_[256];
  std::string longer_;
  string_view key_;
};

// The key of `name` made in arena `a`, for a table that keeps it.
string_view pb_name_key_in(arena* a, string_view name);
// Whether two names are one name of the program.
bool pb_same_name(string_view a, string_view b);

// ---------------------------------------------------------------------------
// One definition per name
// ---------------------------------------------------------------------------

// A definition as its reader finds it.
struct pb_named {
  // As written (a variable's or routine's type suffix counts for no name of
  // its own); the text lives as long as the module: the source's lines, a
  // macro's expanded lines.
  string_view name;
  pb_definition what;
  text_span span;    // its line
  // Which of two definitions stands first: the index of its logical line
  // (an expanded or included line has its call's or #INCLUDE's).
  u64 order;
  bool unsized_array = false;  // "name()": a DIM may give the array its bounds once
  bool sized_array = false;    // "name(bounds)"
  bool in_routine = false;     // a GLOBAL written inside a routine: the program's GLOBAL declared there again
  bool announces_sub = false;  // a DECLARE of a SUB (else of a FUNCTION)
  // The type as written, capitals without blanks ("STRING*8", "()LONG" for
  // an array, the suffix of a suffixed name): what a GLOBAL declared again
  // and a DIM giving an array its bounds must repeat. Empty: none written.
  string_view type_text{};
};

// The names one scope defines: the module (routines, macros, GLOBALs,
// records), a routine (its own name, parameters, variables, labels) or a
// record (its fields). Made in `arena` by pb_name_table_init.
struct pb_name_table {
  hash_map index;  // space and lower-cased name -> index + 1 in entries
  vector entries;  // pb_named, the first definition of each name
};

// `expected`: about how many names it will hold. With a null arena the
// table owns its memory, which pb_name_table_dispose frees.
comp_status pb_name_table_init(comp_status* status, pb_name_table* table, arena* a, u64 expected);
void pb_name_table_dispose(pb_name_table* table);

// Records the definition `d` in the table: the one place every definition
// of the program goes through. A name pb_definition_name_clash refuses for
// it is refused at its line, naming it. A name the scope defines already
// in the same space (values, types, labels and fields are each their own)
// is refused, naming the name and the line of the first, at whichever of
// the two stands later, so that one report names both; `*refused` then
// holds. Kept: DECLAREs of one routine and the SUB or FUNCTION a DECLARE
// without LIB announces (pb_abi_check_routines compares their headers), a
// GLOBAL declared again inside a routine with the type it was declared
// with, and a DIM that gives an array declared "name()" its bounds, once.
comp_status pb_define_name(comp_status* status, pb_frontend* fe, pb_name_table* table, const pb_named& d,
                           bool* refused);

// Where a definition at `at` stands, as a message names it beside one at
// `here`: "line 3", or "line 3 of part.inc" in another file.
std::string pb_line_text(const pb_frontend* fe, text_span at, text_span here);

// The names a routine's header defines in the routine: a FUNCTION's own
// name (its result's variable, which no other variable of the routine may
// take) and its parameters, at the header's line (`order`: its index).
// The declaration scan refuses a clash among them; the routine's lowering
// starts its table with them.
comp_status pb_define_routine_names(comp_status* status, pb_frontend* fe, pb_name_table* table,
                                    const pb_routine& routine, u64 order, bool* refused);

// The variables a declaration statement (DIM, LOCAL, STATIC, GLOBAL, CONST,
// or the names after THREADED and REGISTER) declares, in written order,
// each given to `each` with its name as written, whether it is
// written as an array, and its type text as pb_named keeps it (made in
// `a`); `d.what`, `span` and `order` are the caller's to fill.
void pb_for_each_declared_name(arena* a, string_view statement, const std::function<void(const pb_named& d)>& each);

// Records the variables of a declaration statement among the names of the
// routine being lowered (pb_parse_declaration_common calls it first): when
// its own body's line is read ahead, and when a declaration that was not
// read ahead is lowered (a macro's, a single-line IF's, an included
// file's). GLOBAL lines of other places are the module's (the declaration
// scan records them). `*refused`: a name is refused, and reported.
comp_status pb_define_declared_names(comp_status* status, pb_lower_ctx* ctx, string_view statement, text_span span,
                                     pb_declaration_pass pass, bool* refused);

// Whether the program declares a GLOBAL array `name` as "name()", whose
// bounds a DIM in a routine gives.
bool pb_names_unsized_global(const pb_frontend* fe, string_view name);

// The definition kind of the declaration statement's keyword: DIM, LOCAL,
// STATIC, GLOBAL, CONST, or `declaration` for any other text.
pb_definition pb_declaration_kind(string_view statement);

}  // namespace korvex
