// The rule for names of the program's own definitions that the language
// reads as its own words, and the one table per scope that holds a single
// definition for each name.
#include "frontend/basic/pb_names.h"

#include "frontend/basic/pb_lower.h"

#include <string>
#include <vector>

#include "support/internal_error.h"

namespace korvex {

namespace {

// A kind of word of the language, the kinds of definition it would hide,
// and the message that refuses the definition.
struct reserved_words {
  bool (*holds)(string_view word);
  pb_definition hidden;
  const char* message;
};

constexpr const char* kOperatorVariable = "an operator cannot name a variable";
constexpr const char* kConstantVariable =
    "a constant of the language (TRUE, FALSE, EMPTY, NOTHING) cannot name a variable";
constexpr const char* kDeclarationVariable = "a declaration keyword cannot name a variable";

constexpr reserved_words kReservedWords[] = {
    // A line "Name(arguments)" is read as the statement of that keyword
    // before any macro.
    {pb_is_statement_word, pb_definition::macro, "a statement or declaration keyword cannot name a macro"},
    // Expressions read these before the program's routines: a FUNCTION of
    // such a name would never be called.
    {pb_is_operator_word, pb_definition::function, "an operator cannot name a FUNCTION"},
    {pb_is_expression_word, pb_definition::function,
     "a builtin that expressions read before the program's routines cannot name a FUNCTION"},
    // A line that starts with one of these is that statement, and every
    // block and jump of the routine reads it so: a routine of its name could
    // never be called by it.
    {pb_is_structure_word, pb_definition::function,
     "a keyword that gives the program its structure or moves control cannot name a FUNCTION"},
    {pb_is_structure_word, pb_definition::sub,
     "a keyword that gives the program its structure or moves control cannot name a SUB"},
    // A type text reads its type words before the program's records.
    {pb_is_type_word, pb_definition::type, "a type word cannot name a TYPE"},
    {pb_is_type_word, pb_definition::union_, "a type word cannot name a UNION"},
    {pb_is_type_word, pb_definition::typedef_, "a type word cannot name a TYPEDEF"},
    // "Flush:" would be read as the statement.
    {pb_is_statement_word, pb_definition::label, "a statement keyword cannot name a label"},
};

// Whether a line of a body that starts with `word` is read as its
// declaration whatever follows: every declaration word but SUB, which heads
// a routine only when a name follows it ("sub = 5" stores into a variable
// so named; "FUNCTION = 5" is a FUNCTION's result).
bool declares_whatever_follows(string_view word) { return pb_is_declaration_word(word) && !pb_sv_ieq_cstr(word, "SUB"); }

// A variable of these names could never be read or written: expressions
// read the operator or the constant first, and a line that starts with a
// declaration word is that declaration, never an assignment.
struct reserved_for_variables {
  bool (*holds)(string_view word);
  const char* message;
};
// A line that starts with REM is a comment, one that starts with DATA holds
// DATA items; USING after PRINT or LPRINT begins its mask.
bool is_rem(string_view word) { return pb_sv_ieq_cstr(word, "REM"); }
bool is_data(string_view word) { return pb_sv_ieq_cstr(word, "DATA"); }
// "%N" and "$T" are read as the equates of those names wherever they stand.
bool is_equate_name(string_view word) {
  return word.length > 1 && (word.data[0] == '%' || word.data[0] == '$') && pb_is_ident_start(static_cast<u8>(word.data[1]));
}
bool is_using(string_view word) { return pb_sv_ieq_cstr(word, "USING"); }

constexpr reserved_for_variables kReservedForVariables[] = {
    {pb_is_operator_word, kOperatorVariable},
    {pb_is_constant_word, kConstantVariable},
    {declares_whatever_follows, kDeclarationVariable},
    {is_rem, "REM begins a comment: it cannot name a variable"},
    {is_data, "DATA begins a line of DATA items: it cannot name a variable"},
    {is_equate_name, "a name written with % or $ before it is an equate: it cannot name a variable or parameter"},
    {is_using, "USING begins the mask of PRINT USING: it cannot name a variable"},
};

bool names_variable(pb_definition what) {
  switch (what) {
    case pb_definition::global:
    case pb_definition::local:
    case pb_definition::static_:
    case pb_definition::dim:
    case pb_definition::constant:
    case pb_definition::program_constant:
    case pb_definition::declaration:
    case pb_definition::parameter:
      return true;
    default:
      return false;
  }
}

}  // namespace

const char* pb_definition_name_clash(pb_definition what, string_view name) {
  if (names_variable(what)) {
    for (const reserved_for_variables& words : kReservedForVariables)
      if (words.holds(name)) return words.message;
    return nullptr;
  }
  for (const reserved_words& words : kReservedWords)
    if (words.hidden == what && words.holds(name)) return words.message;
  return nullptr;
}

// ---------------------------------------------------------------------------
// One key for a name
// ---------------------------------------------------------------------------

pb_name_key::pb_name_key(string_view name, pb_key_suffix suffix) {
  string_view bare = suffix == pb_key_suffix::kept ? name : pb_strip_suffix(name, nullptr);
  char* out = buffer_;
  if (bare.length > sizeof buffer_) {
    longer_.resize(bare.length);
    out = longer_.data();
  }
  for (u64 i = 0; i < bare.length; ++i) out[i] = static_cast<char>(pb_ascii_lower(static_cast<u8>(bare.data[i])));
  key_ = string_view{out, bare.length};
}

string_view pb_name_key_in(arena* a, string_view name) {
  pb_name_key key(name);
  return pb_arena_sv(a, *key.key());
}

bool pb_same_name(string_view a, string_view b) {
  pb_name_key ka(a), kb(b);
  return sv_equal(*ka.key(), *kb.key());
}

// ---------------------------------------------------------------------------
// One definition per name
// ---------------------------------------------------------------------------

namespace {

// Where a name is read: a variable, a routine and a macro all stand where a
// value or a statement is read; a type only after AS; a label only after
// GOTO and its kin; a field only after a record's '.'.
enum class name_space : char { value = 'v', type = 't', label = 'l', field = 'f' };

struct definition_row {
  pb_definition what;
  const char* word;  // as messages name it
  name_space space;
};

constexpr definition_row kDefinitions[] = {
    {pb_definition::macro, "MACRO", name_space::value},
    {pb_definition::function, "FUNCTION", name_space::value},
    {pb_definition::type, "TYPE", name_space::type},
    {pb_definition::union_, "UNION", name_space::type},
    {pb_definition::typedef_, "TYPEDEF", name_space::type},
    {pb_definition::sub, "SUB", name_space::value},
    {pb_definition::declare, "DECLARE", name_space::value},
    {pb_definition::import, "DECLARE", name_space::value},
    {pb_definition::global, "GLOBAL", name_space::value},
    {pb_definition::local, "LOCAL", name_space::value},
    {pb_definition::static_, "STATIC", name_space::value},
    {pb_definition::dim, "DIM", name_space::value},
    {pb_definition::constant, "CONST", name_space::value},
    {pb_definition::program_constant, "CONST", name_space::value},
    {pb_definition::declaration, "declaration", name_space::value},
    {pb_definition::parameter, "parameter", name_space::value},
    {pb_definition::field, "field", name_space::field},
    {pb_definition::label, "label", name_space::label},
};

const definition_row& row_of(pb_definition what) {
  for (const definition_row& row : kDefinitions)
    if (row.what == what) return row;
  internal_error("pb_names row_of", "definition kind %u has no row", static_cast<unsigned>(what));
}

// The space, then the name's key: "n%" and "N" are one variable's names.
std::string key_of(const pb_named& d) {
  pb_name_key name(d.name);
  std::string key(1, static_cast<char>(row_of(d.what).space));
  key.append(name.key()->data, name.key()->length);
  return key;
}

bool announces(pb_definition what) { return what == pb_definition::declare || what == pb_definition::import; }
bool is_routine(pb_definition what) { return what == pb_definition::sub || what == pb_definition::function; }
bool is_variable(pb_definition what) { return names_variable(what) && what != pb_definition::parameter; }

// Why the second definition `d` of a name may stand beside the first, `e`:
// null when it may, else the message that refuses it.
constexpr const char* kSecondDefinition = "the name is already defined by the ";

const char* refusal(pb_named* e, const pb_named& d) {
  // DECLAREs announce a routine: of the program's own (the SUB or FUNCTION
  // it names, whose header the DECLARE must repeat: pb_abi_check_routines)
  // or of a DLL. A DLL's routine and one of the program under one name
  // would be two routines.
  if (announces(e->what) && e->what == d.what) return nullptr;
  if ((e->what == pb_definition::declare && is_routine(d.what)) ||
      (d.what == pb_definition::declare && is_routine(e->what)))
    return nullptr;
  // A CONST of the program written again is an equate written again:
  // pb_check_equates refuses it when the values differ.
  if (e->what == pb_definition::program_constant && d.what == pb_definition::program_constant) return nullptr;
  // A GLOBAL written again inside a routine is the same variable there, in
  // the type it was declared with.
  if (e->what == pb_definition::global && d.what == pb_definition::global && (e->in_routine || d.in_routine))
    return sv_equal(e->type_text, d.type_text) ? nullptr : "GLOBAL declared again with another type than the ";
  // "LOCAL a() AS LONG" then "DIM a(n)": the DIM gives the array its
  // elements, once; a second would be a REDIM.
  if (is_variable(e->what) && e->unsized_array && d.what == pb_definition::dim && d.sized_array &&
      (d.type_text.length == 0 || sv_equal(e->type_text, d.type_text))) {
    e->unsized_array = false;
    return nullptr;
  }
  return kSecondDefinition;
}

}  // namespace

std::string pb_line_text(const pb_frontend* fe, text_span at, text_span here) {
  const source_file* file = nullptr;
  if (fe->source && fe->source->id == at.file_id) file = fe->source;
  else if (fe->sources) file = source_manager_get_const(fe->sources, at.file_id);
  if (!file) return "a line of its own";
  line_position position{};
  line_map_get_position(&position, &file->line_map, at.start);
  std::string text = "line " + std::to_string(position.line);
  if (at.file_id != here.file_id) text += " of " + std::string(file->base_name.data, file->base_name.length);
  return text;
}

namespace {

}  // namespace

comp_status pb_name_table_init(comp_status* status, pb_name_table* table, arena* a, u64 expected) {
  *table = pb_name_table{};
  KX_TRY(hash_map_init(status, &table->index, a, hash_map_next_power_of_two(2 * expected + 2)));
  return vector_init(status, &table->entries, a, sizeof(pb_named), expected + 1);
}

void pb_name_table_dispose(pb_name_table* table) {
  hash_map_dispose(&table->index);
  vector_dispose(&table->entries);
}

comp_status pb_define_name(comp_status* status, pb_frontend* fe, pb_name_table* table, const pb_named& d,
                           bool* refused) {
  *refused = false;
  if (d.name.length == 0) return comp_status_ok(status);
  // A DECLARE's name is asked as the SUB's or FUNCTION's it announces.
  pb_definition asked = announces(d.what) ? (d.announces_sub ? pb_definition::sub : pb_definition::function) : d.what;
  if (const char* clash = pb_definition_name_clash(asked, d.name)) {
    *refused = true;
    return pb_diag_named(status, fe, d.span, clash, d.name);
  }
  std::string key = key_of(d);
  string_view key_view{key.data(), key.size()};
  if (u64 found = hash_map_get(&table->index, &key_view)) {
    pb_named* first = vector_get<pb_named>(&table->entries, found - 1);
    const char* why = refusal(first, d);
    if (!why) {
      // The routine a DECLARE announced is what a later definition of its
      // name meets.
      if (announces(first->what) && is_routine(d.what)) *first = pb_named{first->name, d.what, d.span, d.order};
      return comp_status_ok(status);
    }
    *refused = true;
    // Reported at the later of the two, naming the earlier.
    bool second_later = d.order >= first->order;
    const pb_named& earlier = second_later ? *first : d;
    const pb_named& later = second_later ? d : *first;
    std::string message =
        std::string(why) + row_of(earlier.what).word + " at " + pb_line_text(fe, earlier.span, later.span);
    // The sink keeps the message by reference: it lives in the module's arena.
    string_view kept = pb_arena_sv(fe->module->arena, string_view{message.data(), message.size()});
    return pb_diag_named(status, fe, later.span, kept.data ? kept.data : kSecondDefinition, later.name);
  }
  KX_TRY(vector_push(status, &table->entries, &d));
  return hash_map_put(status, &table->index, &key_view, table->entries.count);
}

comp_status pb_define_routine_names(comp_status* status, pb_frontend* fe, pb_name_table* table,
                                    const pb_routine& routine, u64 order, bool* refused) {
  *refused = false;
  // A FUNCTION's name is its result's variable inside it. A SUB's name
  // has no value there: a variable of the SUB may take it.
  if (!routine.declare_only && !routine.is_sub) {
    pb_named own{};
    own.name = routine.name;
    own.what = pb_definition::function;
    own.span = routine.span;
    own.order = order;
    KX_TRY(pb_define_name(status, fe, table, own, refused));
  }
  for (u64 i = 0; i < routine.params.count && !*refused; ++i) {
    const pb_param* param = vector_get<pb_param>(&routine.params, i);
    pb_named d{};
    d.name = pb_param_array_name(param);
    d.what = pb_definition::parameter;
    // At the parameter's own name where the header's text holds it.
    d.span = param->span.end > param->span.start ? param->span : routine.span;
    d.order = order;
    KX_TRY(pb_define_name(status, fe, table, d, refused));
  }
  return comp_status_ok(status);
}

namespace {

// The first definition of `d`'s name in `table`, or null.
const pb_named* find_named(const pb_name_table* table, const pb_named& d) {
  std::string key = key_of(d);
  string_view key_view{key.data(), key.size()};
  u64 found = table->index.entries ? hash_map_get(&table->index, &key_view) : 0;
  return found ? vector_get<pb_named>(&table->entries, found - 1) : nullptr;
}

// The program's GLOBAL array of the name of `d`, declared "name()".
const pb_named* unsized_global(const pb_frontend* fe, const pb_named& d) {
  const pb_named* global = fe->module_names ? find_named(fe->module_names, d) : nullptr;
  return global && global->what == pb_definition::global && global->unsized_array ? global : nullptr;
}

// The program's GLOBAL array declared "name()" that the DIM `d` of the
// routine being lowered gives its bounds: a DIM with bounds of a name the
// routine does not define itself.
const pb_named* dimensioned_global(pb_lower_ctx* ctx, const pb_named& d) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (d.what != pb_definition::dim || !d.sized_array || find_named(state->names, d)) return nullptr;
  return unsized_global(ctx->fe, d);
}

}  // namespace

bool pb_names_unsized_global(const pb_frontend* fe, string_view name) {
  pb_named d{};
  d.name = name;
  d.what = pb_definition::dim;
  return unsized_global(fe, d) != nullptr;
}

comp_status pb_define_declared_names(comp_status* status, pb_lower_ctx* ctx, string_view statement, text_span span,
                                     pb_declaration_pass pass, bool* refused) {
  *refused = false;
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state || !state->names || !ctx->routine || ctx->routine->initializes_globals) return comp_status_ok(status);
  if (pass == pb_declaration_pass::ahead_module_global || pass == pb_declaration_pass::ahead_other_routine)
    return comp_status_ok(status);
  // A statement of the body's own lines, lowered where it stands, was
  // recorded when the line was read ahead.
  if (pass == pb_declaration_pass::lower && state->statement_depth == 1 &&
      pb_statement_predeclared(statement, true) != pb_predeclared::no)
    return comp_status_ok(status);
  pb_definition what = pb_declaration_kind(statement);
  (void)comp_status_ok(status);  // the walk below keeps the first failure here
  pb_for_each_declared_name(pb_scratch_arena(ctx), statement, [&](const pb_named& declared) {
    if (*refused || !comp_status_is_ok(*status)) return;
    pb_named d = declared;
    d.what = what;
    d.span = pb_span_of(ctx->fe, declared.name, span);
    d.order = state->definition_line;
    if (const pb_named* global = dimensioned_global(ctx, d)) {
      // "GLOBAL g() AS LONG", then "DIM g(3) AS DOUBLE" in a routine: the
      // DIM gives the program's array its bounds, in the type it was
      // declared with, as it does for a LOCAL.
      pb_named first = *global;
      if (refusal(&first, d)) {
        *refused = true;
        std::string message = std::string(kSecondDefinition) + "GLOBAL at " + pb_line_text(ctx->fe, first.span, d.span);
        string_view kept = pb_arena_sv(ctx->fe->module->arena, string_view{message.data(), message.size()});
        (void)pb_diag_named(status, ctx->fe, d.span, kept.data ? kept.data : kSecondDefinition, d.name);
        return;
      }
    }
    (void)pb_define_name(status, ctx->fe, state->names, d, refused);  // read below
  });
  return *status;
}

pb_definition pb_declaration_kind(string_view statement) {
  constexpr struct {
    const char* word;
    pb_definition what;
  } kKeywords[] = {{"DIM", pb_definition::dim},       {"LOCAL", pb_definition::local},
                   {"STATIC", pb_definition::static_}, {"GLOBAL", pb_definition::global},
                   {"CONST", pb_definition::constant}};
  for (const auto& k : kKeywords)
    if (pb_starts_with_keyword(statement, k.word)) return k.what;
  return pb_definition::declaration;
}

namespace {

// The text of a type as pb_named keeps it: capitals, no blanks.
string_view type_key(arena* a, string_view prefix, string_view text) {
  std::string key(prefix.data, prefix.length);
  for (u64 i = 0; i < text.length; ++i) {
    u8 c = static_cast<u8>(text.data[i]);
    if (!pb_is_space(c)) key.push_back(static_cast<char>(pb_ascii_upper(c)));
  }
  return pb_arena_sv(a, string_view{key.data(), key.size()});
}

}  // namespace

void pb_for_each_declared_name(arena* a, string_view statement, const std::function<void(const pb_named& d)>& each) {
  struct declarator {
    pb_named d;
    string_view as_text;  // after AS up to '=', empty without AS
    string_view suffix;
    bool has_as;
  };
  std::vector<declarator> found;
  string_view rest = pb_trim(statement);
  for (const char* keyword : {"DIM", "LOCAL", "STATIC", "GLOBAL", "CONST"})
    if (pb_starts_with_keyword(rest, keyword)) rest = pb_after_keyword(rest, keyword);
  // One declarator up to each top-level ',' ("a AS LONG = F(1, 2), b"); a
  // later one may repeat the keyword, as the declaration reads it.
  for (bool later = false; rest.length > 0; later = true) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view piece = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    rest = comma == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
    for (const char* keyword : {"DIM", "LOCAL", "STATIC", "GLOBAL", "CONST"})
      if (later && pb_starts_with_keyword(piece, keyword)) piece = pb_after_keyword(piece, keyword);
    string_view after = piece;
    string_view written = pb_scan_ident(&after);
    // "a.b AS LONG" names no variable: the declaration refuses it.
    string_view next = pb_trim(after);
    if (written.length == 0 || (next.length > 0 && next.data[0] != '(' && next.data[0] != '=' &&
                                !pb_starts_with_keyword(next, "AS")))
      continue;
    declarator one{};
    one.d.name = written;
    string_view bare = pb_strip_suffix(written, nullptr);
    one.suffix = string_view{written.data + bare.length, written.length - bare.length};
    after = pb_trim(after);
    if (after.length > 0 && after.data[0] == '(') {
      u64 close = pb_find_closing_paren(after, 0);
      bool empty = close != PB_NPOS && pb_trim(string_view{after.data + 1, close - 1}).length == 0;
      one.d.unsized_array = empty;
      one.d.sized_array = !empty;
    }
    u64 as = pb_find_keyword_top(piece, "AS");
    one.has_as = as != PB_NPOS;
    if (one.has_as) {
      string_view type = pb_trim(string_view{piece.data + as + 2, piece.length - as - 2});
      u64 eq = pb_find_assignment_eq(type);
      one.as_text = pb_trim(eq == PB_NPOS ? type : string_view{type.data, eq});
    }
    found.push_back(one);
  }
  // "a, b AS LONG": the names before an AS share its type.
  string_view shared{};
  for (u64 k = found.size(); k-- > 0;) {
    if (found[k].has_as) shared = found[k].as_text;
    else if (found[k].suffix.length == 0) found[k].as_text = shared;
  }
  for (const declarator& one : found) {
    pb_named d = one.d;
    string_view written = one.as_text.length > 0 ? one.as_text : one.suffix;
    string_view array = sv(d.unsized_array || d.sized_array ? "()" : "");
    d.type_text = written.length > 0 ? type_key(a, array, written) : string_view{};
    each(d);
  }
}

}  // namespace korvex
