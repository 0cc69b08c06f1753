// The statement dispatcher: decides by keyword tests on the trimmed text
// what one statement is and hands it to its lowering. The tests run in a
// fixed order and the first that matches decides; a keyword that begins a
// longer keyword is tested after the longer one ("ELSEIF" before "IF",
// "PRINT #" before "PRINT").
#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_lower.h"

#include <string>
#include <unordered_set>

namespace korvex {

namespace {

const pb_line_statement_row kLineStatementRows[] = {
    {"ARRAY SORT", pb_lower_array_sort_statement},
    {"ARRAY SCAN", pb_lower_array_scan_statement},
    {"ARRAY INSERT", pb_lower_array_insert_statement},
    {"ARRAY DELETE", pb_lower_array_delete_statement},
    {"ARRAY ASSIGN", pb_lower_array_assign_statement},
    {"ARRAY COPY", pb_lower_array_assign_statement},
    {"ARRAY REVERSE", pb_lower_array_reverse_statement},
    {"ARRAY SHIFT", pb_lower_array_shift_statement},
    {"ARRAY SWAP", pb_lower_array_swap_statement},
    {"ARRAY UNIQUE", pb_lower_array_unique_statement},
    {"MEMORY FILL", pb_lower_memory_fill},
    {"MEMORY COPY", pb_lower_memory_copy},
    {"MEMORY SWAP", pb_lower_memory_swap},
    {"GLOBAL ALLOC", pb_lower_global_stmt},
    {"GLOBAL FREE", pb_lower_global_stmt},
    {"GLOBAL LOCK", pb_lower_global_stmt},
    {"GLOBAL UNLOCK", pb_lower_global_stmt},
    {"GLOBAL SIZE", pb_lower_global_stmt},
    {"GLOBAL HANDLE", pb_lower_global_stmt},
    {"GLOBAL FLAGS", pb_lower_global_stmt},
    {"CLIPBOARD GET", pb_lower_clipboard_get_statement},
    {"CLIPBOARD SET", pb_lower_clipboard_set_statement},
    {"NAME", pb_lower_name_statement},
    {"FILESCAN", pb_lower_filescan_statement},
    {"POKE$", pb_lower_poke_str_statement},
    {"POKE", pb_lower_poke_statement},
    {"FIELD", pb_lower_field_statement},
    {"LOCK", pb_lower_lock_unlock_statement},
    {"UNLOCK", pb_lower_lock_unlock_statement},
    {"DIALOG", pb_lower_dialog_statement},
    {"CONTROL", pb_lower_control_statement},
    {"XTHREAD", pb_lower_xthread_statement},
    {"THREAD", pb_lower_thread_statement},
    {"TCP", pb_lower_tcp_statement},
    {"UDP", pb_lower_udp_statement},
    {"HOST", pb_lower_host_statement},
    {"COMM", pb_lower_comm_statement},
    {"REGISTER KEY", pb_lower_register_statement},
    {"REGISTER SET", pb_lower_register_statement},
    {"REGISTER GET", pb_lower_register_statement},
    {"REGISTER CLOSE", pb_lower_register_statement},
    {"REGISTER DELETE", pb_lower_register_statement},
    {"SPLIT", pb_lower_split_statement},
    {"PARSE", pb_lower_parse_statement},  // "PARSE$" is no PARSE: '$' is a name byte
};

const pb_single_arg_statement_row kSingleArgStatementRows[] = {
    {"MKDIR", "bestof_mkdir"}, {"CHDIR", "bestof_chdir"},         {"RMDIR", "bestof_rmdir"},
    {"KILL", "bestof_kill"},   {"PLAY WAVE", "bestof_play_wave"}, {"CHDRIVE", "bestof_chdrive"},
};

}  // namespace

std::span<const pb_line_statement_row> pb_line_statement_rows() { return kLineStatementRows; }
std::span<const pb_single_arg_statement_row> pb_single_arg_statement_rows() { return kSingleArgStatementRows; }

namespace {

// The first word of a keyword or line in capitals ("END IF" gives "END",
// "WAITKEY$" gives "WAITKEY"); empty when the text does not begin with a
// name byte. Words longer than any keyword are cut, which keeps them apart
// from every keyword's word all the same.
std::string upper_first_word(string_view text) {
  std::string word;
  for (u64 i = 0; i < text.length && word.size() < 24 && pb_is_ident_part(static_cast<u8>(text.data[i])); ++i)
    word.push_back(static_cast<char>(pb_ascii_upper(static_cast<u8>(text.data[i]))));
  return word;
}

struct stmt_line {
  pb_lower_ctx* ctx;
  string_view text;
  const text_span* span;
  // Set while the keyword rows are run once to list the first words they
  // test: every test records its keyword's word and fails.
  std::unordered_set<std::string>* collect = nullptr;

  bool record(const char* keyword) const {
    collect->insert(upper_first_word(sv(keyword)));
    return false;
  }
  bool k(const char* keyword) const { return collect ? record(keyword) : pb_starts_with_keyword(text, keyword); }
  bool l(const char* keyword) const { return collect ? record(keyword) : pb_is_keyword_line(text, keyword); }
  bool p(const char* prefix) const { return collect ? record(prefix) : pb_starts_with_i(text, prefix); }
  string_view rest(const char* keyword) const { return pb_after_keyword(text, keyword); }
};

// "INPUT #1, A" fails the keyword test (the digit after "#" is an identifier
// byte), so these rows also take the plain prefix.
bool k_or_p(const stmt_line& s, const char* keyword) { return s.k(keyword) || s.p(keyword); }

comp_status open_block(comp_status* status, pb_lower_ctx* ctx) { return pb_ensure_open_block(status, ctx); }

// The first word of the line and the text after it, trimmed.
struct first_word {
  string_view word;
  string_view rest;
  bool separated;  // the word ends the line or a blank follows it
};

first_word split_first_word(string_view line) {
  u64 end = 0;
  while (end < line.length && pb_is_ident_part(static_cast<u8>(line.data[end]))) ++end;
  return {string_view{line.data, end}, pb_trim(string_view{line.data + end, line.length - end}),
          end == line.length || pb_is_space(static_cast<u8>(line.data[end]))};
}

// The arguments of "Name(arguments)" when the parenthesis after the name
// closes at the end of the line.
bool whole_call_arguments(string_view line, u64 open, string_view* arguments) {
  if (open == PB_NPOS || pb_find_closing_paren(line, open) != line.length - 1) return false;
  *arguments = pb_trim(string_view{line.data + open + 1, line.length - open - 2});
  return true;
}

// The program's routine that the line calls: "Name(arguments)", "Name" or
// "Name arguments" (a FUNCTION's value is dropped), never a line that
// assigns. Keywords that the statement table accepts without code give way
// to it, so a SUB named like one of them is called, not dropped.
pb_routine* own_routine_called(const stmt_line& s) {
  first_word w = split_first_word(s.text);
  if (w.word.length == 0) return nullptr;
  pb_routine* routine = pb_find_function(s.ctx->fe, &w.word);
  if (!routine || pb_find_assignment_eq(w.rest) != PB_NPOS) return nullptr;
  string_view arguments{};
  if (w.rest.length > 0 && w.rest.data[0] == '(' &&
      whole_call_arguments(s.text, static_cast<u64>(w.rest.data - s.text.data), &arguments))
    return routine;
  return w.separated ? routine : nullptr;
}

// "name = value" or "name(index) = value" where name is a variable of the
// routine or a GLOBAL: an assignment, even when the name is also a statement
// keyword (a variable called lock or field).
bool assigns_declared_variable(const stmt_line& s) {
  first_word w = split_first_word(s.text);
  if (w.word.length == 0) return false;
  u64 eq = pb_find_assignment_eq(s.text);
  if (eq == PB_NPOS || eq < w.word.length) return false;
  string_view between = pb_trim(string_view{s.text.data + w.word.length, eq - w.word.length});
  if (between.length > 0 &&
      (between.data[0] != '(' || pb_find_closing_paren(between, 0) != between.length - 1))
    return false;
  return pb_find_var(s.ctx, &w.word) != nullptr;
}

// A row accepted without code takes the line unless the line calls one of
// the program's routines.
comp_status accept_without_code(comp_status* status, const stmt_line& s, bool* taken) {
  *taken = own_routine_called(s) == nullptr;
  return comp_status_ok(status);
}

// DEFtype letter ranges, the integer ones first. They leave undeclared
// variables as they are: 64-bit integers unless a suffix names a type.
constexpr const char* kDefaultTypeWords[] = {"DEFINT", "DEFLNG", "DEFQUD", "DEFBYT", "DEFWRD",
                                             "DEFDWD", "DEFSNG", "DEFDBL", "DEFSTR", "DEFCUR", "DEFEXT"};
constexpr u32 kIntegerDefaultTypeWords = 3;

// A DEFtype line that would make undeclared variables other than the
// integers they are is refused, so a program that relies on it does not
// silently compute with integers.
comp_status lower_default_type(comp_status* status, const stmt_line& s, bool* taken) {
  if (!comp_status_is_ok(accept_without_code(status, s, taken)) || !*taken) return *status;
  string_view word = pb_default_type_refused(s.text);
  if (word.length == 0) return comp_status_ok(status);
  return pb_diag_fn_text(status, s.ctx, *s.span, pb_default_type_message(s.ctx->fe, word));
}

comp_status lower_declaration(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span) {
  KX_TRY(open_block(status, ctx));
  return pb_parse_declaration_common(status, ctx, &text, span, 0);
}

// Statements from the first keyword rows up to "PROCESS": library statements,
// block statements, loops and the statements lowered inline. Sets `taken`.
comp_status dispatch_keywords_in_order(comp_status* status, const stmt_line& s, bool* taken);

// The first words of all keywords the rows test, listed by running the rows
// once in collecting mode.
const std::unordered_set<std::string>& keyword_first_words() {
  static const std::unordered_set<std::string> words = [] {
    std::unordered_set<std::string> found;
    // "$$" also reaches the rows kept for lines that begin with "$".
    stmt_line probe{nullptr, string_view{"$$", 2}, nullptr, &found};
    comp_status status{};
    bool taken = false;
    dispatch_keywords_in_order(&status, probe, &taken);
    return found;
  }();
  return words;
}

// A keyword test can only pass when the line's first word is the first word
// of its keyword (a keyword is followed by a non-name byte or the line's
// end, and the prefix tests end in a blank or "#"), so a line whose first
// word begins no keyword (an assignment, a call) skips the rows at once.
comp_status dispatch_keywords(comp_status* status, const stmt_line& s, bool* taken) {
  if (!keyword_first_words().count(upper_first_word(pb_trim(s.text)))) {
    *taken = false;
    return comp_status_ok(status);
  }
  return dispatch_keywords_in_order(status, s, taken);
}

comp_status dispatch_keywords_in_order(comp_status* status, const stmt_line& s, bool* taken) {
  pb_lower_ctx* ctx = s.ctx;
  const string_view* line = &s.text;
  const text_span* span = s.span;
  *taken = true;
  string_view rest{};

  if (s.k("ELSEIF")) return pb_lower_elseif(status, ctx, line, span);
  if (s.k("IF")) return pb_lower_if(status, ctx, line, span);
  if (s.l("ELSE")) return pb_lower_else(status, ctx, line, span);
  if (s.l("END IF") || s.l("ENDIF")) return pb_lower_end_if(status, ctx, span);
  if (s.k("FOR")) return pb_lower_for(status, ctx, line, span);
  if (s.k("NEXT")) return pb_lower_next(status, ctx, line, span);
  if (s.k("WHILE")) return pb_lower_while(status, ctx, line, span);
  if (s.l("WEND")) return pb_lower_wend(status, ctx, span);
  if (s.k("DO")) return pb_lower_do(status, ctx, line, span);
  if (s.k("LOOP")) return pb_lower_loop(status, ctx, line, span);
  if (s.k("EXIT FOR") || s.k("EXIT DO") || s.k("EXIT LOOP")) return pb_lower_exit_loop(status, ctx, line, span);
  if (s.k("ITERATE FOR") || s.k("ITERATE DO") || s.k("ITERATE LOOP"))
    return pb_lower_iterate_loop(status, ctx, line, span);
  if (s.k("CALL")) return pb_lower_call_statement(status, ctx, line, span);
  if (s.p("LINE INPUT #")) {
    rest = s.rest("LINE INPUT");
    return pb_lower_input_file_line_statement(status, ctx, &rest, span);
  }
  if (k_or_p(s, "INPUT #")) {
    rest = s.rest("INPUT");
    return pb_lower_input_file_statement(status, ctx, &rest, span);
  }
  if (k_or_p(s, "PRINT #")) {
    rest = s.rest("PRINT");
    return pb_lower_print_file_statement(status, ctx, &rest, span);
  }
  if (k_or_p(s, "WRITE #")) {
    rest = s.rest("WRITE");
    return pb_lower_write_file_statement(status, ctx, &rest, span);
  }
  if (s.k("PRINT")) {
    rest = s.rest("PRINT");
    return pb_lower_console_statement(status, ctx, &rest, span, 1);
  }
  if (s.k("STDOUT")) {
    rest = s.rest("STDOUT");
    return pb_lower_console_statement(status, ctx, &rest, span, 0);
  }
  if (s.k("SLEEP")) {
    rest = s.rest("SLEEP");
    return pb_lower_sleep_statement(status, ctx, &rest, span);
  }
  if (s.k("RANDOMIZE")) return pb_lower_randomize_statement(status, ctx, line, span);
  for (const pb_single_arg_statement_row& row : kSingleArgStatementRows) {
    if (!s.k(row.keyword)) continue;
    rest = s.rest(row.keyword);
    return pb_lower_single_arg_statement(status, ctx, &rest, row.routine, span);
  }
  if (s.k("FILECOPY")) {
    rest = s.rest("FILECOPY");
    return pb_lower_dual_arg_statement(status, ctx, &rest, "bestof_filecopy", span);
  }
  if (s.l("WAITKEY$") || s.l("WAITKEY")) return pb_lower_waitkey_statement(status, ctx, span);
  if (s.k("OPENW")) return pb_lower_open_statement(status, ctx, line, span, 1);
  if (s.k("OPEN")) return pb_lower_open_statement(status, ctx, line, span, 0);
  if (s.l("CLOSE") || s.p("CLOSE ")) return pb_lower_close_statement(status, ctx, line, span);

  // A keyword test passes only on a line that begins with the keyword's
  // first word, and no test elsewhere in the order shares a first word with
  // these rows: where the table stands in the order changes nothing.
  for (const pb_line_statement_row& row : kLineStatementRows) {
    if (!s.k(row.keyword)) continue;
    // "GLOBAL size AS LONG" declares a variable named like a sub-keyword.
    if (pb_starts_with_keyword(sv(row.keyword), "GLOBAL") && !pb_is_global_memory_statement(s.text)) break;
    return row.lower(status, ctx, line, span);
  }
  using handler = comp_status (*)(comp_status*, pb_lower_ctx*, const string_view*, const text_span*);
  static constexpr struct {
    const char* keyword;
    handler lower;
  } hash_rows[] = {{"GET #", pb_lower_get_statement}, {"PUT #", pb_lower_put_statement},
                   {"SEEK #", pb_lower_seek_statement}};
  for (const auto& row : hash_rows) {
    if (!k_or_p(s, row.keyword)) continue;
    // The rest after the first word alone, so the handler's text begins with "#".
    char word[8] = {};
    for (u32 i = 0; row.keyword[i] && row.keyword[i] != ' '; ++i) word[i] = row.keyword[i];
    rest = s.rest(word);
    return row.lower(status, ctx, &rest, span);
  }
  static constexpr struct {
    const char* keyword;
    handler lower;
  } rest_rows[] = {{"READ$", pb_lower_read_str_statement},
                   {"WRITE$", pb_lower_write_str_statement},
                   {"FLUSH", pb_lower_flush_statement},
                   {"SETEOF", pb_lower_seteof_statement},
                   {"WRITE", pb_lower_write_statement}};
  for (const auto& row : rest_rows) {
    if (!s.k(row.keyword)) continue;
    rest = s.rest(row.keyword);
    return row.lower(status, ctx, &rest, span);
  }
  if (s.k("GUI")) return pb_lower_gui_statement(status, ctx, line, span);
  if (s.k("GRAPHIC")) return accept_without_code(status, s, taken);
  if (s.k("XPRINT")) return pb_lower_xprint_statement(status, ctx, line, span);
  if (s.k("LPRINT")) return pb_lower_lprint_statement(status, ctx, line, span);
  if (s.k("DISPLAY")) return pb_lower_display_statement(status, ctx, line, span);
  if (s.k("FONT")) return pb_lower_font_statement(status, ctx, line, span);
  if (s.k("MENU")) return pb_lower_menu_statement(status, ctx, line, span);
  if (s.k("ACCEL")) return pb_lower_accel_statement(status, ctx, line, span);
  if (s.k("ASSERT")) return pb_lower_assert_statement(status, ctx, line, span);
  // Accepted without code: object-model, type-default and graphics words.
  for (const char* keyword :
       {"OBJECT",     "MODULE",       "END MODULE",    "INTERFACE",  "IMPLEMENTATION", "IMPORT",     "CLASS",
        "METHOD",     "PROPERTY",     "EVENT",         "PREFIX",     "END PREFIX",
        "WITH",       "END WITH",     "END CLASS",     "END INTERFACE", "END METHOD", "END PROPERTY", "END EVENT",
        "RAISEEVENT", "INHERIT",      "OVERRIDE"})
    if (s.k(keyword)) return accept_without_code(status, s, taken);
  for (const char* keyword : kDefaultTypeWords)
    if (s.k(keyword)) return lower_default_type(status, s, taken);
  if (s.k("LINE") && !s.p("LINE INPUT")) return accept_without_code(status, s, taken);
  for (const char* keyword : {"CIRCLE", "PAINT", "POINT", "SCREEN"})
    if (s.k(keyword)) return accept_without_code(status, s, taken);
  if (s.k("SETATTR")) return pb_lower_setattr_statement(status, ctx, line, span);
  for (const char* keyword : {"PAGE", "TYPE SET", "CHAIN"})
    if (s.k(keyword)) return accept_without_code(status, s, taken);
  if (s.l("END")) return pb_lower_end_statement(status, ctx, line, span);
  if (s.k("DIR$ CLOSE")) return pb_lower_dir_close_statement(status, ctx, line, span);
  if (s.k("SAY")) return accept_without_code(status, s, taken);
  if (s.k("THREADED")) return lower_declaration(status, ctx, s.rest("THREADED"), span);
  if (s.k("REGISTER")) return lower_declaration(status, ctx, s.rest("REGISTER"), span);
  for (const char* keyword : {"DIM", "LOCAL", "STATIC", "GLOBAL", "CONST"})
    if (s.k(keyword)) return lower_declaration(status, ctx, s.text, span);
  if (s.k("ASM")) return accept_without_code(status, s, taken);
  if (s.k("MOUSEPTR")) return pb_lower_mouseptr_statement(status, ctx, line, span);
  if (s.k("PROCESS")) return pb_lower_process_statement(status, ctx, line, span);
  if (s.text.length > 1 && s.text.data[0] == '$') {
    for (const char* prefix : {"$IF", "$ENDIF", "$ELSE", "$DIM"})
      if (s.p(prefix)) return pb_diag_fn(status, ctx, span, "PB_UNIMPLEMENTED_CONDITIONAL_COMPILATION");
  }
  *taken = false;
  return comp_status_ok(status);
}

}  // namespace

string_view pb_default_type_refused(string_view statement) {
  for (u32 i = kIntegerDefaultTypeWords; i < sizeof kDefaultTypeWords / sizeof kDefaultTypeWords[0]; ++i)
    if (pb_starts_with_keyword(statement, kDefaultTypeWords[i])) {
      string_view text = pb_trim(statement);
      return pb_scan_ident(&text);
    }
  return string_view{};
}

bool pb_is_default_type_statement(string_view statement) {
  for (const char* keyword : kDefaultTypeWords)
    if (pb_starts_with_keyword(statement, keyword)) return true;
  return false;
}

string_view pb_default_type_message(pb_frontend* fe, string_view word) {
  arena* a = fe->module->arena;
  return pb_join_sv(a, pb_upper_sv(a, word),
                    sv(" is not supported: declare those variables with AS or a type suffix"));
}

namespace {

// The keyword rows for a line. A line that reads as a call of one of the
// program's routines ("Open x" with a SUB Open) but that a statement row
// takes would silently not call the routine: it is reported instead, in
// place of whatever the statement's own lowering said about it.
comp_status dispatch_statement_rows(comp_status* status, const stmt_line& s, bool* taken) {
  pb_routine* routine = own_routine_called(s);
  if (!routine) return dispatch_keywords(status, s, taken);
  pb_frontend* fe = s.ctx->fe;
  diagnostic_sink* sink = fe->diagnostics;
  diagnostic_sink scratch{};
  KX_TRY(diagnostic_sink_init(status, &scratch, fe->module->arena));
  fe->diagnostics = &scratch;
  comp_status r = dispatch_keywords(status, s, taken);
  fe->diagnostics = sink;
  if (!*taken) {
    comp_status replayed;
    for (u64 i = 0; i < scratch.records.count; ++i)
      diagnostic_emit(&replayed, sink, vector_get<diagnostic>(&scratch.records, i));
    diagnostic_dispose(&scratch);
    return r;
  }
  diagnostic_dispose(&scratch);
  arena* a = fe->module->arena;
  string_view message = pb_join_sv(
      a, pb_join_sv(a, pb_join_sv(a, routine->name, sv(" is a PB statement here, not a call of the routine ")),
                    routine->name),
      pb_join_sv(a, pb_join_sv(a, sv("; call the routine with CALL "), routine->name), sv(" or rename it")));
  return pb_diag_fn_text(status, s.ctx, *s.span, message);
}

// A user routine or macro named at the start of the line. Sets `taken`
// when the line was lowered; a call that fails to evaluate lets the line go
// on.
comp_status dispatch_call_form(comp_status* status, const stmt_line& s, bool* taken) {
  pb_lower_ctx* ctx = s.ctx;
  string_view line = s.text;
  *taken = false;
  u8 first = static_cast<u8>(line.data[0]);
  if (!pb_is_ident_start(first) || first == '%' || first == '$') return comp_status_ok(status);
  u64 paren = pb_find_char_top(line, '(');
  string_view name = pb_trim(paren == PB_NPOS ? line : string_view{line.data, paren});
  bool call_form = paren != PB_NPOS && line.data[line.length - 1] == ')';
  pb_routine* routine = call_form ? pb_find_function(ctx->fe, &name) : nullptr;
  string_view arguments{};
  bool whole = routine && whole_call_arguments(line, paren, &arguments);
  // "Two (1) + 1, 2": a routine called without parentheses whose first
  // argument begins with one goes on to the form below.
  if (routine && !whole && split_first_word(line).separated) routine = nullptr;
  if (routine) {
    // "Name(arguments)" calls the program's routine even where a builtin
    // has its name; a longer expression ("F(1) + G(2)") is evaluated whole.
    comp_status local{};
    if (whole) {
      KX_TRY(open_block(status, ctx));
      if (comp_status_is_ok(pb_emit_routine_call(&local, ctx, routine->name, arguments, *s.span))) *taken = true;
    } else {
      pb_value ignored{};
      if (comp_status_is_ok(pb_eval_expr(&local, ctx, &line, s.span, &ignored))) *taken = true;
    }
    if (*taken) pb_forget_known_values(ctx);
    return comp_status_ok(status);
  }
  // "Name" or "Name arg1, arg2": a routine called without parentheses
  // around its arguments (which may hold parentheses of their own: "Show
  // a(1)", "Show Twice(n)"); a FUNCTION's value is dropped.
  first_word w = split_first_word(line);
  pb_routine* sub = w.separated ? pb_find_function(ctx->fe, &w.word) : nullptr;
  if (sub && pb_find_assignment_eq(w.rest) == PB_NPOS) {
    KX_TRY(open_block(status, ctx));
    *taken = true;
    KX_TRY(pb_emit_routine_call(status, ctx, sub->name, w.rest, *s.span));
    pb_forget_known_values(ctx);
    return comp_status_ok(status);
  }
  if (call_form) {
    pb_macro* macro = pb_find_macro(ctx->fe, &name);
    if (macro && macro->body_lines.count > 0) {
      arguments = pb_trim(string_view{line.data + paren + 1, line.length - paren - 2});
      *taken = true;
      return pb_expand_macro(status, ctx, macro, &arguments, s.span);
    }
    // A builtin written as a statement, "FREE(p)": evaluated for its
    // effect, its value dropped.
    if (pb_builtin_lookup(name) && whole_call_arguments(line, paren, &arguments)) {
      KX_TRY(open_block(status, ctx));
      *taken = true;
      pb_value ignored{};
      KX_TRY(pb_eval_expr(status, ctx, &line, s.span, &ignored));
      pb_forget_known_values(ctx);
      return comp_status_ok(status);
    }
  }
  return comp_status_ok(status);
}

// A method call on a container variable: "obj.Add(5)".
bool dispatch_method_form(const stmt_line& s) {
  u64 dot = pb_find_char_top(s.text, '.');
  if (dot == PB_NPOS || dot == 0) return false;
  string_view name = pb_trim(string_view{s.text.data, dot});
  pb_var* var = pb_find_var(s.ctx, &name);
  if (!var || var->type.kind != PB_TYPE_CONTAINER || !var->storage_made) return false;
  pb_value ignored{};
  comp_status local{};
  return comp_status_is_ok(pb_eval_expr(&local, s.ctx, &s.text, s.span, &ignored));
}

// The rows from "RETURN" on; "LET" rejoins here with its keyword removed.
comp_status dispatch_tail(comp_status* status, const stmt_line& s) {
  pb_lower_ctx* ctx = s.ctx;
  const string_view* line = &s.text;
  const text_span* span = s.span;
  string_view rest{};
  if (s.k("RETURN")) {
    KX_TRY(open_block(status, ctx));
    return pb_lower_return(status, ctx, line, span);
  }
  if (s.l("EXIT FUNCTION") || s.l("EXIT SUB")) {
    KX_TRY(open_block(status, ctx));
    return pb_lower_exit_function(status, ctx, span);
  }
  if (s.k("ON") && !s.k("ON ERROR")) {
    rest = s.rest("ON");
    if (pb_find_keyword_top(rest, "GOTO") != PB_NPOS) return pb_lower_on_goto_or_gosub(status, ctx, &rest, span, 0);
    if (pb_find_keyword_top(rest, "GOSUB") != PB_NPOS) return pb_lower_on_goto_or_gosub(status, ctx, &rest, span, 1);
    return pb_diag_fn(status, ctx, span, "ON requires GOTO or GOSUB");
  }
  if (s.k("GOTO")) {
    rest = s.rest("GOTO");
    return pb_lower_goto(status, ctx, &rest, span);
  }
  if (s.k("GOSUB")) {
    KX_TRY(open_block(status, ctx));
    rest = s.rest("GOSUB");
    KX_TRY(pb_lower_gosub(status, ctx, &rest, span));
    pb_forget_known_values(ctx);
    return comp_status_ok(status);
  }
  if (s.text.length > 1 && s.text.data[s.text.length - 1] == ':') {
    string_view name = pb_trim(string_view{s.text.data, s.text.length - 1});
    return pb_lower_label(status, ctx, &name, span);
  }
  if (s.k("SELECT CASE")) {
    KX_TRY(open_block(status, ctx));
    rest = s.rest("SELECT CASE");
    for (const char* prefix : {"AS LONG ", "AS CONST$$ ", "AS CONST$ ", "AS CONST ", "AS "}) {
      if (!pb_starts_with_i(rest, prefix)) continue;
      u64 cut = 0;
      while (prefix[cut]) ++cut;
      rest = pb_trim(string_view{rest.data + cut, rest.length - cut});
      break;
    }
    return pb_lower_select_case(status, ctx, &rest, span);
  }
  if (s.k("CASE ELSE")) return pb_lower_case_else(status, ctx, span);
  if (s.k("CASE")) {
    rest = s.rest("CASE");
    return pb_lower_case(status, ctx, &rest, span);
  }
  if (s.l("END SELECT")) return pb_lower_end_select(status, ctx, span);
  if (s.l("EXIT SELECT")) return pb_lower_exit_select(status, ctx, span);
  if (s.k("INCR") || s.k("DECR")) {
    KX_TRY(open_block(status, ctx));
    return pb_lower_incr_decr(status, ctx, line, span);
  }
  if (s.k("SWAP")) {
    KX_TRY(open_block(status, ctx));
    rest = s.rest("SWAP");
    return pb_lower_swap(status, ctx, &rest, span);
  }
  if (s.k("SHIFT") || s.k("ROTATE")) {
    KX_TRY(open_block(status, ctx));
    return pb_lower_shift_rotate(status, ctx, line, span);
  }
  if (s.k("LSET") || s.k("RSET")) return pb_lower_lset_rset_statement(status, ctx, line, span);
  if (s.p("ON ERROR")) return pb_lower_on_error_statement(status, ctx, line, span);
  if (s.p("RESUME")) return pb_lower_resume_statement(status, ctx, line, span);
  if (s.p("ERROR ")) return pb_lower_error_statement(status, ctx, line, span);
  if (s.l("BEEP")) return pb_lower_beep_statement(status, ctx, line, span);
  if (s.p("SHELL ")) return comp_status_ok(status);
  if (s.l("ERRCLEAR")) return pb_lower_errclear_statement(status, ctx, line, span);
  if (s.p("MSGBOX ")) return pb_lower_msgbox_statement(status, ctx, line, span);
  if (s.k("OPTION BASE") || s.l("OPTION EXPLICIT")) return comp_status_ok(status);
  if (s.l("CLEAR")) return pb_lower_clear_statement(status, ctx, line, span);
  if (s.k("REPLACE")) return pb_lower_replace_statement(status, ctx, line, span);
  if (s.p("LINE INPUT")) return pb_lower_line_input_statement(status, ctx, line, span);
  if (s.p("INPUT ")) return pb_lower_input_statement(status, ctx, line, span);
  if (s.l("TRY") || s.l("CATCH") || s.p("CATCH ") || s.l("FINALLY") || s.l("END TRY"))
    return pb_lower_try_statement(status, ctx, line, span);
  if (s.p("DATA ")) return pb_lower_data_statement(status, ctx, line, span);
  if (s.p("READ ")) return pb_lower_read_statement(status, ctx, line, span);
  if (s.l("RESTORE")) return pb_lower_restore_statement(status, ctx, span);
  if (s.p("ERASE ")) return pb_lower_erase(status, ctx, line, span);
  if (s.p("REDIM ")) return pb_lower_redim(status, ctx, line, span);
  for (const char* keyword : {"BIT SET", "BIT RESET", "BIT TOGGLE"})
    if (s.k(keyword)) return pb_lower_bit_statement(status, ctx, line, span);
  if (s.k("BIT")) return comp_status_ok(status);
  KX_TRY(open_block(status, ctx));
  return pb_lower_assignment(status, ctx, line, span);
}

}  // namespace

namespace {
comp_status lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
}  // namespace

comp_status pb_lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span) {
  if (!ctx || !line || !span) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_lower_statement");
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state) return lower_statement(status, ctx, line, span);
  if (state->statement_depth >= PB_MAX_STATEMENT_DEPTH) return pb_report(status, ctx, *span, "PB statement nested too deeply");
  ++state->statement_depth;
  comp_status result = lower_statement(status, ctx, line, span);
  --state->statement_depth;
  return result;
}

namespace {

comp_status lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  stmt_line s{ctx, pb_trim(*line), span};
  if (s.text.length == 0) return comp_status_ok(status);
  if (ctx->in_asmdata || s.k("ASMDATA")) return pb_lower_asmdata_statement(status, ctx, &s.text, span);

  bool taken = false;
  if (s.text.length > 1 && s.text.data[0] == '#') {
    comp_status r = pb_lower_hook_meta(status, ctx, &s.text, span, &taken);
    if (taken || !comp_status_is_ok(r)) return r;
  }
  comp_status r = pb_lower_mid_assignment(status, ctx, &s.text, span, &taken);
  if (taken || !comp_status_is_ok(r)) return r;
  if (s.text.data[0] == '#') {
    string_view text = pb_trim(string_view{s.text.data + 1, s.text.length - 1});
    return pb_pp_handle(status, ctx, &text, span);
  }
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state && state->pp_skip.count > 0 && *vector_get<u32>(&state->pp_skip, state->pp_skip.count - 1) != 0)
    return comp_status_ok(status);
  // An equate in a body was recorded by the declaration scan; one read from
  // an included file is recorded as its line is reached.
  if (pb_is_equate_line(s.text)) return pb_record_equate_line(status, ctx->fe, s.text);

  if (assigns_declared_variable(s)) {
    KX_TRY(open_block(status, ctx));
    return pb_lower_assignment(status, ctx, &s.text, span);
  }
  r = dispatch_statement_rows(status, s, &taken);
  if (taken || !comp_status_is_ok(r)) return r;
  r = dispatch_call_form(status, s, &taken);
  if (taken || !comp_status_is_ok(r)) return r;
  if (dispatch_method_form(s)) return comp_status_ok(status);
  if (s.k("LET")) s.text = s.rest("LET");
  return dispatch_tail(status, s);
}

}  // namespace

}  // namespace korvex
