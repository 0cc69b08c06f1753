// The statement dispatcher: decides by keyword tests on the trimmed text
// what one statement is and hands it to its lowering. The statements are
// the rows of one table, tested in its order; the first that matches
// decides, so a keyword that begins a longer keyword comes after the longer
// one ("ELSEIF" before "IF", "PRINT #" before "PRINT").
#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_macro.h"
#include "frontend/basic/pb_stmt_window.h"
#include "frontend/basic/pb_names.h"
#include "support/internal_error.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_set>

namespace korvex {

namespace {

// ---------------------------------------------------------------------------
// Lowerings in the table's common form (status, context, text, span) for the
// statements whose own lowering takes another form.
// ---------------------------------------------------------------------------

using span_lowering = comp_status (*)(comp_status*, pb_lower_ctx*, const text_span*);

template <span_lowering Lower>
comp_status span_only(comp_status* status, pb_lower_ctx* ctx, const string_view*, const text_span* span) {
  return Lower(status, ctx, span);
}

template <u8 Newline>
comp_status console(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  return pb_lower_console_statement(status, ctx, text, span, Newline);
}

template <u8 Wide>
comp_status open_file(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return pb_lower_open_statement(status, ctx, line, span, Wide);
}

// The run-time routine that takes the one operand of a statement.
template <const char* Routine>
comp_status single_arg(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  return pb_lower_single_arg_statement(status, ctx, text, Routine, span);
}
constexpr char kMkdir[] = "bestof_mkdir";
constexpr char kChdir[] = "bestof_chdir";
constexpr char kRmdir[] = "bestof_rmdir";
constexpr char kKill[] = "bestof_kill";
constexpr char kPlayWave[] = "bestof_play_wave";
constexpr char kChdrive[] = "bestof_chdrive";

comp_status filecopy(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  return pb_lower_dual_arg_statement(status, ctx, text, "bestof_filecopy", "FILECOPY requires source, target", span);
}

comp_status declaration(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  return pb_parse_declaration_common(status, ctx, *text, *span, pb_declaration_pass::lower);
}

// DEFtype letter ranges other than the integer ones (DEFINT, DEFLNG,
// DEFQUD, which leave undeclared variables the 64-bit integers they are) are
// refused, so a program that relies on them does not silently compute with
// integers.
comp_status refuse_default_type(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                const text_span* span) {
  string_view word = pb_default_type_refused(*line);
  if (word.length == 0) return comp_status_ok(status);
  return pb_diag_fn_text(status, ctx, *span, pb_default_type_message(ctx->fe, word));
}

// DEFINT, DEFLNG and DEFQUD leave undeclared variables the 64-bit integers
// they are; their letter ranges are read to the statement's end.
comp_status read_default_type(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                              const text_span* span) {
  return pb_read_default_type(status, ctx->fe, *line, *span);
}

// Statements no run time carries out: refused at their line, naming the
// statement, instead of being accepted with nothing done.
comp_status refuse_statement(comp_status* status, pb_lower_ctx* ctx, string_view line, const text_span* span,
                             const char* reason) {
  string_view text = pb_trim(line);
  string_view word = pb_upper_sv(ctx->fe->module->arena, pb_scan_ident(&text));
  return pb_diag_fn_text(status, ctx, *span, pb_join_sv(ctx->fe->module->arena, word, sv(reason)));
}

comp_status refuse_graphics(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return refuse_statement(status, ctx, *line, span, " is not supported: there is no window to draw in");
}

comp_status refuse_chain(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return refuse_statement(status, ctx, *line, span, " is not supported: a program cannot hand over to another");
}

// SELECT opens its block as SELECT CASE; read as a statement of its own it
// would leave every CASE and the END SELECT without their SELECT.
comp_status refuse_select_without_case(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span) {
  return pb_report_named(status, ctx, *span, "SELECT is written SELECT CASE and the value it tests", *line);
}

// FILESCAN would count what a path or file holds and store the count
// nowhere a program could read it.
comp_status refuse_filescan(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return refuse_statement(status, ctx, *line, span, " is not supported: it stores its result nowhere");
}

comp_status refuse_inline_assembly(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  return refuse_statement(status, ctx, *line, span, " is not supported: there is no inline assembly in BASIC");
}

// OPTION EXPLICIT in a body: the routine's variables from here on must be
// declared (outside the routines it holds for the whole program).
comp_status option_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  bool explicit_declarations = false;
  pb_option_fault fault = pb_read_option(ctx->fe, *line, &explicit_declarations);
  if (fault.message.length > 0)
    return pb_diag_named(status, ctx->fe, pb_span_of(ctx->fe, fault.named, *span), fault.message.data, fault.named);
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (explicit_declarations && state) state->explicit_declarations = 1;
  return comp_status_ok(status);
}

// Statements that no run time provides (objects, pages, speech): refused
// at their line instead of compiled into nothing.
comp_status refuse_without_run_time(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  return refuse_statement(status, ctx, *line, span, " is not supported: no run time provides it");
}

// The words of classes and interfaces: there are no objects to make, so a
// CLASS or METHOD line would stand for code that never exists. The message
// names the statement's word ("END CLASS" with its END).
comp_status refuse_class_word(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return pb_diag_fn_text(status, ctx, *span, pb_class_statement_message(ctx->fe, *line));
}

// Statements of the dialect that this compiler does not build (CLS,
// COLOR, LOCATE, STOP ...): refused naming the word, never dropped.
comp_status refuse_not_built(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view text = pb_trim(*line);
  return pb_diag_named(status, ctx->fe, *span, "unsupported BASIC statement", pb_scan_ident(&text));
}

// A DECLARE after another statement of a body's line ("%A = 1 : DECLARE
// ..."): DECLAREs stand outside the routines, where the declaration scan
// reads them; one at a line's start is refused by the body's walk.
comp_status refuse_declare(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return pb_diag_named(status, ctx->fe, pb_span_of(ctx->fe, *line, *span),
                       "DECLARE is declared outside the routines, not inside one", pb_trim(*line));
}

comp_status refuse_mouse_pointer(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                 const text_span* span) {
  return refuse_statement(status, ctx, *line, span, " is not supported: no run time shows a mouse pointer");
}

// A PREFIX block would put its text before each line up to END PREFIX;
// its lines alone would be lowered as something else.
comp_status refuse_prefix(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return pb_report_named(status, ctx, *span, "PREFIX blocks are not supported", *line);
}

// "$IF": metastatements are written with '#'; a '$' line would be taken for
// a text equate or nothing at all.
comp_status refuse_dollar_metastatement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span) {
  string_view word = pb_trim(*line);
  u64 end = 1;
  while (end < word.length && pb_is_ident_part(static_cast<u8>(word.data[end]))) ++end;
  return pb_diag_named(status, ctx->fe, *span, "metastatements are written with # (#IF, #ELSE, #ENDIF, #DIM), not $",
                       string_view{word.data, end});
}

// END followed by what no END statement takes ("END 3", "END WHILE"): END
// alone ends the program and takes no value; END IF, END SELECT, END TRY
// and END WITH end their blocks.
comp_status refuse_end_form(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  return pb_report_named(status, ctx, *span,
                         "END takes nothing after it, or the block it ends: IF, SELECT, TRY or WITH",
                         pb_trim(*line));
}

// RESTORE goes back to the routine's first DATA item; RESTORE label, which
// would go to the DATA after a label, is not built and would do the other.
comp_status refuse_restore_label(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                 const text_span* span) {
  string_view label = pb_after_keyword(*line, "RESTORE");
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, label, *span),
                         "RESTORE to a label is not supported: RESTORE alone goes back to the routine's first DATA item",
                         label);
}

comp_status refuse_def_fn(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view form = pb_def_fn_form(*line);
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, form, *span), PB_DEF_FN_MESSAGE, form);
}

comp_status on_goto_or_gosub(comp_status* status, pb_lower_ctx* ctx, const string_view* rest,
                             const text_span* span) {
  if (pb_starts_with_keyword(*rest, "LOCAL ERROR"))
    return pb_report_named(status, ctx, *span, "ON LOCAL ERROR is not supported: use ON ERROR", *rest);
  if (pb_find_keyword_top(*rest, "GOTO") != PB_NPOS) return pb_lower_on_goto_or_gosub(status, ctx, rest, span, 0);
  if (pb_find_keyword_top(*rest, "GOSUB") != PB_NPOS) return pb_lower_on_goto_or_gosub(status, ctx, rest, span, 1);
  return pb_diag_fn(status, ctx, *span, "ON requires GOTO or GOSUB");
}

// The routine's known values may change in the GOSUB's target.
comp_status gosub(comp_status* status, pb_lower_ctx* ctx, const string_view* rest, const text_span* span) {
  KX_TRY(pb_lower_gosub(status, ctx, rest, span));
  pb_forget_known_values(ctx);
  return comp_status_ok(status);
}

// "Name:" (pb_lower_label refuses a label named like a statement keyword
// and a label defined twice).
comp_status label(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view name = pb_trim(string_view{line->data, line->length - 1});
  return pb_lower_label(status, ctx, &name, span);
}

// SELECT CASE [AS LONG | AS CONST$$ | AS CONST$ | AS CONST | AS] selector:
// AS LONG and AS CONST convert the selector as a store into a LONG does;
// the other typing words change nothing here.
comp_status select_case(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span) {
  string_view rest = *text;
  bool as_long = false;
  for (const char* prefix : {"AS LONG ", "AS CONST$$ ", "AS CONST$ ", "AS CONST ", "AS "}) {
    const u64 cut = pb_keyword_length(rest, prefix);
    if (cut == PB_NPOS) continue;
    rest = pb_trim(string_view{rest.data + cut, rest.length - cut});
    // AS CONST compares whole numbers, as AS LONG does.
    as_long = std::strcmp(prefix, "AS LONG ") == 0 || std::strcmp(prefix, "AS CONST ") == 0;
    break;
  }
  return pb_lower_select_case(status, ctx, &rest, span, as_long);
}

// Guards of rows that leave some lines of their keyword to later rows.
bool not_line_input(string_view line) { return !pb_starts_with_i(line, "LINE INPUT"); }
bool not_on_error(string_view line) { return !pb_starts_with_keyword(line, "ON ERROR"); }
// The first character after the line's first word, 0 when nothing follows
// it: what tells a statement from an assignment, label or call of that name.
char after_first_word(string_view line) {
  string_view rest = pb_trim(line);
  pb_scan_ident(&rest);
  rest = pb_trim(rest);
  return rest.length == 0 ? '\0' : rest.data[0];
}
// "option = 5" assigns a variable named like the keyword.
bool not_assignment(string_view line) { return after_first_word(line) != '='; }
// "GLOBAL size AS LONG" declares a variable named like a sub-keyword.
bool global_memory(string_view line) { return pb_is_global_memory_statement(line); }
// "Global = 5" assigns a variable named like the keyword, "Local:" is a
// label: no declaration.
bool declares(string_view line) {
  const char next = after_first_word(line);
  return next != '=' && next != ':';
}
// Neither "word = value" (a variable of that name) nor "word(...)" (a
// builtin of that name called as a statement, "RESET()").
bool statement_form(string_view line) {
  const char next = after_first_word(line);
  return next != '=' && next != '(';
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

constexpr pb_keyword_test K = pb_keyword_test::word;
constexpr pb_keyword_test L = pb_keyword_test::whole_line;
constexpr pb_keyword_test P = pb_keyword_test::prefix;
constexpr pb_statement_text LINE = pb_statement_text::line;
constexpr pb_statement_text REST = pb_statement_text::after_keyword;
constexpr pb_statement_text HASH = pb_statement_text::from_hash;
constexpr u8 OPEN = PB_STMT_OPENS_BLOCK;
constexpr u8 LATE = PB_STMT_AFTER_CALLS;
constexpr u8 OPEN_LATE = PB_STMT_OPENS_BLOCK | PB_STMT_AFTER_CALLS;
constexpr u8 DEFTYPE = PB_STMT_DEFAULT_TYPE;
constexpr u8 OWNS_REST = PB_STMT_TAKES_LINE_REST;
constexpr u8 OPERAND = PB_STMT_NEEDS_OPERAND;
constexpr u8 STARTS = PB_STMT_STARTS_BLOCK;
constexpr u16 NONE = PB_STMT_TAKES_NO_OPERAND;

// A keyword test passes only on a statement that begins with the keyword's
// first word, so rows of different first words may stand in any order among
// themselves; within one first word the longer keyword comes first.
constexpr pb_statement_row kStatementRows[] = {
    // Blocks and loops.
    {"ELSEIF", K, LINE, pb_lower_elseif, OWNS_REST},
    {"IF", K, LINE, pb_lower_if, OWNS_REST | OPEN | STARTS},
    {"ELSE", K, LINE, pb_lower_else, NONE},
    {"END IF", K, LINE, span_only<pb_lower_end_if>, NONE},
    {"ENDIF", K, LINE, span_only<pb_lower_end_if>, NONE},
    {"FOR", K, LINE, pb_lower_for, OPEN | STARTS, pb_predeclared::for_counter},
    {"NEXT", K, LINE, pb_lower_next},
    {"WHILE", K, LINE, pb_lower_while, OPEN | STARTS | OPERAND},
    {"WEND", K, LINE, span_only<pb_lower_wend>, NONE},
    {"DO", K, LINE, pb_lower_do, OPEN | STARTS},
    {"LOOP", K, LINE, pb_lower_loop},
    {"EXIT FOR", K, LINE, pb_lower_exit_loop},
    {"EXIT DO", K, LINE, pb_lower_exit_loop},
    {"EXIT LOOP", K, LINE, pb_lower_exit_loop},
    {"EXIT WHILE", K, LINE, pb_lower_exit_loop},
    {"ITERATE FOR", K, LINE, pb_lower_iterate_loop},
    {"ITERATE DO", K, LINE, pb_lower_iterate_loop},
    {"ITERATE LOOP", K, LINE, pb_lower_iterate_loop},
    {"ITERATE WHILE", K, LINE, pb_lower_iterate_loop},
    {"ITERATE", K, LINE, pb_lower_iterate_loop},
    {"CALL", K, LINE, pb_lower_call_statement, OPEN},
    // Console and file statements.
    {"LINE INPUT #", P, HASH, pb_lower_input_file_line_statement, OPEN},
    {"INPUT #", P, HASH, pb_lower_input_file_statement, OPEN},
    {"PRINT #", P, HASH, pb_lower_print_file_statement, OPEN},
    {"WRITE #", P, HASH, pb_lower_write_file_statement, OPEN},
    {"PRINT", K, REST, console<1>},
    {"STDOUT", K, REST, console<0>},
    {"SLEEP", K, REST, pb_lower_sleep_statement, OPEN},
    {"RANDOMIZE", K, LINE, pb_lower_randomize_statement, OPEN},
    {"MKDIR", K, REST, single_arg<kMkdir>, OPERAND},
    {"CHDIR", K, REST, single_arg<kChdir>, OPERAND},
    {"RMDIR", K, REST, single_arg<kRmdir>, OPERAND},
    {"KILL", K, REST, single_arg<kKill>, OPERAND},
    {"PLAY WAVE", K, REST, single_arg<kPlayWave>, OPERAND},
    {"CHDRIVE", K, REST, single_arg<kChdrive>, OPERAND},
    {"FILECOPY", K, REST, filecopy, OPERAND},
    {"WAITKEY$", K, LINE, span_only<pb_lower_waitkey_statement>, OPEN | NONE},
    {"WAITKEY", K, LINE, span_only<pb_lower_waitkey_statement>, OPEN | NONE},
    {"OPENW", K, LINE, open_file<1>},
    {"OPEN", K, LINE, open_file<0>},
    {"CLOSE", L, LINE, pb_lower_close_statement, OPEN},
    {"CLOSE ", P, LINE, pb_lower_close_statement, OPEN},
    // Statements of the dialect not built here; RESET and WIDTH are also
    // builtins, called as "RESET()".
    {"CLS", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"COLOR", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"LOCATE", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"CURSOR", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"CONSOLE", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"STDERR", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"SOUND", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"TRACE", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"RESET", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"WIDTH", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    {"STOP", K, LINE, refuse_not_built, 0, pb_predeclared::no, statement_form},
    // Library statements.
    {"ARRAY SORT", K, LINE, pb_lower_array_sort_statement, OPERAND},
    {"ARRAY SCAN", K, LINE, pb_lower_array_scan_statement, OPERAND},
    {"ARRAY INSERT", K, LINE, pb_lower_array_insert_statement, OPEN},
    {"ARRAY DELETE", K, LINE, pb_lower_array_delete_statement, OPEN},
    {"ARRAY ASSIGN", K, LINE, pb_lower_array_assign_statement, OPERAND},
    {"ARRAY COPY", K, LINE, pb_lower_array_assign_statement, OPERAND},
    {"ARRAY REVERSE", K, LINE, pb_lower_array_reverse_statement, OPERAND},
    {"ARRAY SHIFT", K, LINE, pb_lower_array_shift_statement, OPERAND},
    {"ARRAY SWAP", K, LINE, pb_lower_array_swap_statement, OPERAND},
    {"ARRAY UNIQUE", K, LINE, pb_lower_array_unique_statement, OPERAND},
    {"ARRAY", K, LINE, pb_lower_array_unknown_statement, OPERAND},
    {"MEMORY FILL", K, LINE, pb_lower_memory_fill, OPERAND},
    {"MEMORY COPY", K, LINE, pb_lower_memory_copy, OPEN},
    {"MEMORY SWAP", K, LINE, pb_lower_memory_swap, OPERAND},
    {"GLOBAL ALLOC", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"GLOBAL FREE", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"GLOBAL LOCK", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"GLOBAL UNLOCK", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"GLOBAL SIZE", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"GLOBAL HANDLE", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"GLOBAL FLAGS", K, LINE, pb_lower_global_stmt, 0, pb_predeclared::no, global_memory},
    {"CLIPBOARD GET", K, LINE, pb_lower_clipboard_get_statement, OPERAND},
    {"CLIPBOARD SET", K, LINE, pb_lower_clipboard_set_statement, OPEN},
    {"NAME", K, LINE, pb_lower_name_statement, OPEN},
    {"FILESCAN", K, LINE, refuse_filescan},
    {"POKE$", K, LINE, pb_lower_poke_str_statement, OPERAND},
    {"POKE", K, LINE, pb_lower_poke_statement, OPEN},
    {"FIELD", K, LINE, pb_lower_field_statement, OPEN},
    {"LOCK", K, LINE, pb_lower_lock_unlock_statement, OPEN},
    {"UNLOCK", K, LINE, pb_lower_lock_unlock_statement, OPEN},
    {"DIALOG", K, LINE, pb_lower_dialog_statement, OPERAND},
    {"CONTROL", K, LINE, pb_lower_control_statement, OPERAND},
    {"XTHREAD", K, LINE, pb_lower_xthread_statement, OPERAND},
    {"THREAD", K, LINE, pb_lower_thread_statement, OPEN},
    {"TCP", K, LINE, pb_lower_tcp_statement, OPERAND},
    {"UDP", K, LINE, pb_lower_udp_statement, OPERAND},
    {"HOST", K, LINE, pb_lower_host_statement, OPERAND},
    {"COMM", K, LINE, pb_lower_comm_statement, OPERAND},
    {"REGISTER KEY", K, LINE, pb_lower_register_statement, OPEN},
    {"REGISTER SET", K, LINE, pb_lower_register_statement, OPEN},
    {"REGISTER GET", K, LINE, pb_lower_register_statement, OPEN},
    {"REGISTER CLOSE", K, LINE, pb_lower_register_statement, OPEN},
    {"REGISTER DELETE", K, LINE, pb_lower_register_statement, OPEN},
    {"SPLIT", K, LINE, pb_lower_split_statement, OPEN},
    {"PARSE", K, LINE, pb_lower_parse_statement, OPERAND},  // "PARSE$" is no PARSE: '$' is a name byte
    {"GET #", P, HASH, pb_lower_get_statement, OPEN},
    {"PUT #", P, HASH, pb_lower_put_statement, OPEN},
    {"SEEK #", P, HASH, pb_lower_seek_statement, OPEN},
    {"READ$", K, REST, pb_lower_read_str_statement, OPEN},
    {"WRITE$", K, REST, pb_lower_write_str_statement, OPEN},
    {"FLUSH", K, REST, pb_lower_flush_statement, OPEN},
    {"SETEOF", K, REST, pb_lower_seteof_statement, OPEN},
    {"WRITE", K, REST, pb_lower_write_statement, OPEN},
    // Window, printer and process statements.
    {"GUI", K, LINE, refuse_graphics},
    {"GRAPHIC", K, LINE, refuse_graphics},
    {"XPRINT", K, LINE, pb_lower_xprint_statement, OPEN},
    {"LPRINT", K, LINE, pb_lower_lprint_statement, OPEN},
    {"DISPLAY", K, LINE, pb_lower_display_statement, OPEN},
    {"FONT", K, LINE, pb_lower_font_statement, OPEN},
    {"MENU", K, LINE, pb_lower_menu_statement, OPEN},
    {"ACCEL", K, LINE, pb_lower_accel_statement, OPEN},
    {"ASSERT", K, LINE, pb_lower_assert_statement, OPEN},
    // Object-model words: refused, there are no classes or objects.
    {"OBJECT", K, LINE, refuse_without_run_time},
    {"MODULE", K, LINE, refuse_class_word},
    {"END MODULE", K, LINE, refuse_class_word},
    {"INTERFACE", K, LINE, refuse_class_word},
    {"IMPLEMENTATION", K, LINE, refuse_class_word},
    {"IMPORT", K, LINE, refuse_class_word},
    {"CLASS", K, LINE, refuse_class_word},
    {"METHOD", K, LINE, refuse_class_word},
    {"PROPERTY", K, LINE, refuse_class_word},
    {"EVENT", K, LINE, refuse_class_word},
    {"PREFIX", K, LINE, refuse_prefix},
    {"END PREFIX", K, LINE, nullptr},
    {"WITH", K, LINE, pb_lower_with, STARTS},
    {"END WITH", K, LINE, pb_lower_end_with, NONE},
    {"END CLASS", K, LINE, refuse_class_word},
    {"END INTERFACE", K, LINE, refuse_class_word},
    {"END METHOD", K, LINE, refuse_class_word},
    {"END PROPERTY", K, LINE, refuse_class_word},
    {"END EVENT", K, LINE, refuse_class_word},
    {"RAISEEVENT", K, LINE, refuse_without_run_time},
    {"INHERIT", K, LINE, refuse_class_word},
    {"OVERRIDE", K, LINE, refuse_class_word},
    // DEFtype: the integer ones change nothing, the others are refused.
    {"DEFINT", K, LINE, read_default_type, DEFTYPE},
    {"DEFLNG", K, LINE, read_default_type, DEFTYPE},
    {"DEFQUD", K, LINE, read_default_type, DEFTYPE},
    {"DEFBYT", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFWRD", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFDWD", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFSNG", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFDBL", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFSTR", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFCUR", K, LINE, refuse_default_type, DEFTYPE},
    {"DEFEXT", K, LINE, refuse_default_type, DEFTYPE},
    // Graphics words: refused, there is no window.
    {"LINE", K, LINE, refuse_graphics, 0, pb_predeclared::no, not_line_input},
    {"CIRCLE", K, LINE, refuse_graphics},
    {"PAINT", K, LINE, refuse_graphics},
    {"POINT", K, LINE, refuse_graphics},
    {"SCREEN", K, LINE, refuse_graphics},
    {"SETATTR", K, LINE, pb_lower_setattr_statement, OPERAND},
    {"PAGE", K, LINE, refuse_without_run_time},
    {"TYPE SET", K, LINE, pb_lower_type_set_statement},
    {"CHAIN", K, LINE, refuse_chain},
    {"DEF FN", P, LINE, refuse_def_fn},
    {"END", L, LINE, pb_lower_end_statement, OPEN},
    {"DIR$ CLOSE", K, LINE, pb_lower_dir_close_statement, NONE},
    {"SAY", K, LINE, refuse_without_run_time},
    // Declarations.
    {"THREADED", K, REST, declaration, OPEN},
    {"REGISTER", K, REST, declaration, OPEN},
    {"DIM", K, LINE, declaration, OPEN, pb_predeclared::declaration, declares},
    {"LOCAL", K, LINE, declaration, OPEN, pb_predeclared::declaration, declares},
    {"STATIC", K, LINE, declaration, OPEN, pb_predeclared::declaration, declares},
    {"GLOBAL", K, LINE, declaration, OPEN, pb_predeclared::global_declaration, declares},
    {"CONST", K, LINE, declaration, OPEN, pb_predeclared::declaration, declares},
    {"ASM", K, LINE, refuse_inline_assembly},
    {"DECLARE", K, LINE, refuse_declare},
    {"MOUSEPTR", K, LINE, refuse_mouse_pointer},
    {"PROCESS", K, LINE, pb_lower_process_statement, OPERAND},
    // Conditional compilation is written with "#".
    {"$IF", P, LINE, refuse_dollar_metastatement},
    {"$ENDIF", P, LINE, refuse_dollar_metastatement},
    {"$ELSE", P, LINE, refuse_dollar_metastatement},
    {"$DIM", P, LINE, refuse_dollar_metastatement},
    // After the calls of the program's routines and macros, the method calls
    // and LET: jumps, labels, SELECT, the integer and error statements.
    {"RETURN", K, LINE, pb_lower_return, OPEN_LATE},
    {"EXIT FUNCTION", K, LINE, pb_lower_exit_function, OPEN_LATE | NONE},
    {"EXIT SUB", K, LINE, pb_lower_exit_function, OPEN_LATE | NONE},
    {"ON", K, REST, on_goto_or_gosub, OPEN_LATE, pb_predeclared::no, not_on_error},
    {"GOTO", K, REST, pb_lower_goto, LATE | OPERAND},
    {"GOSUB", K, REST, gosub, OPEN_LATE | OPERAND},
    {nullptr, pb_keyword_test::label, LINE, label, LATE},
    {"SELECT CASE", K, REST, select_case, OPEN_LATE | STARTS | OPERAND},
    {"SELECT", K, LINE, refuse_select_without_case, LATE | STARTS},
    {"CASE ELSE", K, LINE, span_only<pb_lower_case_else>, LATE | NONE},
    {"CASE", K, REST, pb_lower_case, LATE | OPERAND},
    {"END SELECT", K, LINE, span_only<pb_lower_end_select>, LATE | NONE},
    {"EXIT SELECT", K, LINE, pb_lower_exit_loop, LATE | NONE},
    {"EXIT", K, LINE, pb_lower_exit_loop, LATE},
    {"INCR", K, LINE, pb_lower_incr_decr, OPEN_LATE},
    {"DECR", K, LINE, pb_lower_incr_decr, OPEN_LATE},
    {"SWAP", K, REST, pb_lower_swap, OPEN_LATE},
    {"SHIFT", K, LINE, pb_lower_shift_rotate, OPEN_LATE},
    {"ROTATE", K, LINE, pb_lower_shift_rotate, OPEN_LATE},
    {"LSET", K, LINE, pb_lower_lset_rset_statement, OPEN_LATE},
    {"RSET", K, LINE, pb_lower_lset_rset_statement, OPEN_LATE},
    {"ON ERROR", P, LINE, pb_lower_on_error_statement, OPEN_LATE},
    {"RESUME", K, LINE, pb_lower_resume_statement, OPEN_LATE},
    {"ERROR ", P, LINE, pb_lower_error_statement, OPEN_LATE},
    {"BEEP", K, LINE, pb_lower_beep_statement, OPEN_LATE | NONE},
    {"SHELL ", P, LINE, pb_lower_shell_statement, OPEN_LATE},
    {"ERRCLEAR", K, LINE, pb_lower_errclear_statement, OPEN_LATE | NONE},
    {"MSGBOX ", P, LINE, pb_lower_msgbox_statement, OPEN_LATE},
    {"OPTION", K, LINE, option_statement, LATE, pb_predeclared::no, not_assignment},
    {"CLEAR", K, LINE, pb_lower_clear_statement, OPEN_LATE | NONE},
    {"REPLACE", K, LINE, pb_lower_replace_statement, OPEN_LATE},
    {"LINE INPUT", P, LINE, pb_lower_line_input_statement, OPEN_LATE | OPERAND},
    {"INPUT ", P, LINE, pb_lower_input_statement, OPEN_LATE},
    {"TRY", K, LINE, pb_lower_try_statement, LATE | STARTS | NONE},
    {"CATCH", L, LINE, pb_lower_try_statement, LATE},
    {"CATCH ", P, LINE, pb_lower_try_statement, LATE},
    {"FINALLY", K, LINE, pb_lower_try_statement, LATE | NONE},
    {"END TRY", K, LINE, pb_lower_try_statement, LATE | NONE},
    {"DATA ", P, LINE, pb_lower_data_statement, LATE},
    {"READ ", P, LINE, pb_lower_read_statement, OPEN_LATE},
    {"RESTORE", L, LINE, span_only<pb_lower_restore_statement>, OPEN_LATE},
    {"RESTORE", K, LINE, refuse_restore_label, LATE},
    {"ERASE ", P, LINE, pb_lower_erase, OPEN_LATE},
    {"REDIM ", P, LINE, pb_lower_redim, OPEN_LATE},
    {"BIT SET", K, LINE, pb_lower_bit_statement, OPEN_LATE},
    {"BIT RESET", K, LINE, pb_lower_bit_statement, OPEN_LATE},
    {"BIT TOGGLE", K, LINE, pb_lower_bit_statement, OPEN_LATE},
    {"BIT CLEAR", K, LINE, pb_lower_bit_statement, OPEN_LATE},
    {"BIT CALC", K, LINE, pb_lower_bit_statement, OPEN_LATE},
    {"BIT", K, LINE, pb_lower_bit_statement, OPEN_LATE},
    {"END", K, LINE, refuse_end_form, LATE},
};

// The first words of the statements read before the table's rows: LET,
// the MID$ assignment, and the declarations and blocks that a line starting
// with them is always read as, before any statement or assignment (the
// declaration scan reads SUB, FUNCTION, TYPE ...; a DECLARE in a routine
// is refused; ASMDATA opens a block of data).
constexpr const char* kWordsBeforeTheRows[] = {"LET", "MID$", "INSTANCE"};
constexpr const char* kDeclarationWords[] = {"FUNCTION", "SUB",   "DECLARE", "TYPE",      "UNION",
                                             "TYPEDEF",  "ENUM",  "MACRO",   "MACROTEMP", "ASMDATA"};

// The first words of the statements that give the program its structure or
// move control: blocks and their ends, loops, jumps, error handling, the
// routines and the declarations. A line that starts with one is always
// that statement, so no SUB or FUNCTION may take its name; any other
// statement keyword may name one, and is then a call of it.
constexpr const char* kStructureWords[] = {
    "IF",     "ELSE",    "ELSEIF",   "END",    "ENDIF",   "FOR",    "NEXT",   "DO",       "LOOP",      "WHILE",
    "WEND",   "SELECT",  "CASE",     "EXIT",   "ITERATE", "GOTO",   "GOSUB",  "RETURN",   "RESUME",    "ON",
    "ERROR",  "STOP",    "TRY",      "CATCH",  "FINALLY", "WITH",   "SUB",    "FUNCTION", "CALL",      "LET",
    "DATA",   "DIM",     "REDIM",    "LOCAL",  "GLOBAL",  "STATIC", "THREADED", "REGISTER", "INSTANCE", "CONST",
    "DECLARE", "TYPE",   "UNION",    "TYPEDEF", "MACRO",  "MACROTEMP", "ENUM", "ASMDATA"};

// Whether `word` is the first word of `keyword` ("END" of "END IF", "DATA"
// of the prefix "DATA ").
constexpr bool first_word_is(const char* keyword, const char* word) {
  u64 i = 0;
  for (; word[i]; ++i)
    if (keyword[i] != word[i]) return false;
  return keyword[i] == 0 || keyword[i] == ' ';
}

constexpr bool begins_a_statement(const char* word) {
  for (const pb_statement_row& row : kStatementRows)
    if (row.keyword && first_word_is(row.keyword, word)) return true;
  for (const char* before : kWordsBeforeTheRows)
    if (first_word_is(before, word)) return true;
  for (const char* declaration : kDeclarationWords)
    if (first_word_is(declaration, word)) return true;
  return false;
}

constexpr bool structure_words_begin_statements() {
  for (const char* word : kStructureWords)
    if (!begins_a_statement(word)) return false;
  return true;
}
static_assert(structure_words_begin_statements(), "every structure word is the first word of a statement");

// The block table (pb_blocks.h) and the statement table agree: every
// statement that starts a block opens a kind of the block table, and every
// opener, closer and middle word of that table is a statement of this one.
constexpr bool same_text(const char* a, const char* b) {
  u64 i = 0;
  for (; a[i] && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}

constexpr const pb_statement_row* row_of_keyword(const char* keyword) {
  for (const pb_statement_row& row : kStatementRows)
    if (row.keyword && same_text(row.keyword, keyword)) return &row;
  return nullptr;
}

constexpr bool starters_open_blocks() {
  for (const pb_statement_row& row : kStatementRows) {
    if (!(row.flags & PB_STMT_STARTS_BLOCK)) continue;
    bool found = false;
    for (const pb_block_row& block : kBlockRows) found = found || first_word_is(block.opener, row.keyword);
    if (!found) return false;
  }
  return true;
}
static_assert(starters_open_blocks(), "every statement that starts a block opens a kind of kBlockRows");

constexpr bool block_words_are_statements() {
  for (const pb_block_row& block : kBlockRows) {
    if (!block.closers[0]) continue;  // a single-line IF's line ends it
    const pb_statement_row* opener = row_of_keyword(block.opener);
    if (!opener || !(opener->flags & PB_STMT_STARTS_BLOCK)) return false;
    for (const char* closer : block.closers)
      if (closer && !row_of_keyword(closer)) return false;
    for (const pb_block_part& part : block.parts)
      if (part.word && !row_of_keyword(part.word)) return false;
  }
  return true;
}
static_assert(block_words_are_statements(), "the words of kBlockRows are rows of the statement table");

// The rows tested before the calls form one run at the table's start.
constexpr u64 first_late_row() {
  u64 i = 0;
  while (i < std::size(kStatementRows) && !(kStatementRows[i].flags & PB_STMT_AFTER_CALLS)) ++i;
  return i;
}
constexpr u64 kFirstLateRow = first_late_row();
constexpr bool late_rows_last() {
  for (u64 i = kFirstLateRow; i < std::size(kStatementRows); ++i)
    if (!(kStatementRows[i].flags & PB_STMT_AFTER_CALLS)) return false;
  return true;
}
static_assert(late_rows_last(), "the rows tested after the calls stand together at the table's end");

std::span<const pb_statement_row> early_rows() { return std::span(kStatementRows).first(kFirstLateRow); }
std::span<const pb_statement_row> late_rows() { return std::span(kStatementRows).subspan(kFirstLateRow); }

// The rows that one question reads, picked from the table when the program
// is built, so that the split of every line and the predeclaration pass do
// not walk the whole table.
constexpr bool owns_line_rest(const pb_statement_row& row) { return row.flags & PB_STMT_TAKES_LINE_REST; }
constexpr bool predeclared(const pb_statement_row& row) { return row.predeclared != pb_predeclared::no; }
constexpr bool class_word(const pb_statement_row& row) { return row.lower == refuse_class_word; }

template <bool (*Pick)(const pb_statement_row&)>
constexpr u64 count_rows() {
  u64 n = 0;
  for (const pb_statement_row& row : kStatementRows) n += Pick(row) ? 1 : 0;
  return n;
}

template <bool (*Pick)(const pb_statement_row&)>
constexpr std::array<const pb_statement_row*, count_rows<Pick>()> pick_rows() {
  std::array<const pb_statement_row*, count_rows<Pick>()> rows{};
  u64 n = 0;
  for (const pb_statement_row& row : kStatementRows)
    if (Pick(row)) rows[n++] = &row;
  return rows;
}

constexpr auto kLineRestRows = pick_rows<owns_line_rest>();
constexpr auto kPredeclaredRows = pick_rows<predeclared>();
// Asked of every line outside the routines.
constexpr auto kClassWordRows = pick_rows<class_word>();
// The first letters of their keywords, in either case.
constexpr std::array<bool, 256> kClassWordInitials = [] {
  std::array<bool, 256> initials{};
  for (const pb_statement_row* row : kClassWordRows) {
    u8 c = static_cast<u8>(row->keyword[0]);
    initials[c] = initials[c | 0x20] = true;
  }
  return initials;
}();

// The length in `statement` of the keyword's words before its final " #".
u64 words_before_hash(string_view statement, const char* keyword) {
  std::string words(keyword);
  if (words.size() >= 2 && words.back() == '#' && words[words.size() - 2] == ' ') words.resize(words.size() - 2);
  const u64 n = pb_keyword_length(statement, words.c_str());
  return n == PB_NPOS ? statement.length + 1 : n;
}

}  // namespace

std::span<const pb_statement_row> pb_statement_rows() { return kStatementRows; }

const char PB_DEF_FN_MESSAGE[] = "DEF FN is not part of this BASIC: write a FUNCTION";

string_view pb_def_fn_form(string_view statement) {
  statement = pb_trim(statement);
  if (!pb_starts_with_keyword(statement, "DEF")) return string_view{};
  string_view rest = pb_trim(pb_after_keyword(statement, "DEF"));
  string_view name = pb_scan_ident(&rest);
  if (!pb_starts_with_i(name, "FN")) return string_view{};
  return string_view{statement.data, static_cast<u64>(name.data + name.length - statement.data)};
}

bool pb_statement_row_matches(const pb_statement_row& row, string_view statement) {
  bool matched = false;
  switch (row.test) {
    case pb_keyword_test::word: matched = pb_starts_with_keyword(statement, row.keyword); break;
    case pb_keyword_test::whole_line: matched = pb_is_keyword_line(statement, row.keyword); break;
    case pb_keyword_test::prefix: matched = pb_starts_with_i(statement, row.keyword); break;
    case pb_keyword_test::label:
      matched = statement.length > 1 && statement.data[statement.length - 1] == ':';
      break;
  }
  return matched && (!row.applies || row.applies(statement));
}

string_view pb_statement_row_text(const pb_statement_row& row, string_view statement) {
  switch (row.text) {
    case pb_statement_text::line: return statement;
    case pb_statement_text::after_keyword: return pb_after_keyword(statement, row.keyword);
    case pb_statement_text::from_hash: {
      string_view t = pb_trim(statement);
      u64 n = words_before_hash(t, row.keyword);
      return n > t.length ? string_view{t.data, 0} : pb_trim(string_view{t.data + n, t.length - n});
    }
  }
  internal_error("pb_statement_row_text", "row text kind %u", static_cast<unsigned>(row.text));
}

bool pb_statement_takes_line_rest(string_view statement) {
  for (const pb_statement_row* row : kLineRestRows)
    if (pb_statement_row_matches(*row, statement)) return true;
  return false;
}

pb_predeclared pb_statement_predeclared(string_view statement, bool body) {
  for (const pb_statement_row* row : kPredeclaredRows) {
    if (!pb_statement_row_matches(*row, statement)) continue;
    if (body || row->predeclared == pb_predeclared::global_declaration) return row->predeclared;
  }
  return pb_predeclared::no;
}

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

  bool k(const char* keyword) const { return pb_starts_with_keyword(text, keyword); }
  string_view rest(const char* keyword) const { return pb_after_keyword(text, keyword); }
};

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

// Whether the text after a routine's name makes its line an assignment to
// the name ("= value", "(index) = value"): a '=' anywhere else stands in an
// argument ("Check "equal", a = b" compares).
bool assigns_to_name(string_view rest) {
  rest = pb_trim(rest);
  if (rest.length > 0 && rest.data[0] == '(') {
    u64 close = pb_find_closing_paren(rest, 0);
    if (close == PB_NPOS) return false;
    rest = pb_trim(string_view{rest.data + close + 1, rest.length - close - 1});
  }
  return rest.length > 0 && rest.data[0] == '=' && pb_find_assignment_eq(rest) == 0;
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
  pb_routine* routine = pb_find_function(s.ctx->fe, w.word);
  if (!routine || assigns_to_name(w.rest)) return nullptr;
  string_view arguments{};
  if (w.rest.length > 0 && w.rest.data[0] == '(' &&
      whole_call_arguments(s.text, static_cast<u64>(w.rest.data - s.text.data), &arguments))
    return routine;
  return w.separated ? routine : nullptr;
}

// Whether the line is written as a form of a statement whose keyword has
// more words than the first ("LINE INPUT s", "ARRAY SORT a()", "GET #1").
bool written_as_longer_statement(string_view line, string_view first) {
  for (const pb_statement_row& row : pb_statement_rows()) {
    std::string words(row.keyword ? row.keyword : "");
    while (!words.empty() && words.back() == ' ') words.pop_back();  // "CLOSE " is the word alone
    const u64 length = pb_keyword_length(line, words.c_str());
    if (words.find(' ') == std::string::npos || length == PB_NPOS || length <= first.length) continue;
    const bool word_ends = length == line.length || !pb_is_ident_part(static_cast<u8>(line.data[length])) ||
                           !pb_is_ident_part(static_cast<u8>(words.back()));
    if (word_ends) return true;
  }
  return false;
}

// Whether what stops the call's arguments is one word written after them,
// to the end of the statement ("Trace \"x\" word"): a word left over, which
// the end-of-statement check names, rather than another form of the
// statement. AS and USING belong to statement forms ("NAME a AS b",
// "PRINT USING").
bool only_a_word_after_arguments(string_view rest, u64 stop) {
  if (stop == 0 || stop == PB_NPOS) return false;
  string_view tail = pb_trim(string_view{rest.data + stop, rest.length - stop});
  string_view word = pb_scan_ident(&tail);
  if (word.length == 0 || pb_trim(tail).length > 0) return false;
  return !pb_sv_ieq_cstr(word, "AS") && !pb_sv_ieq_cstr(word, "USING") && !pb_is_statement_word(word);
}

// Once a statement keyword names one of the program's routines, every line
// that starts with the word calls the routine. A line written in another
// form of that statement ("PRINT #1, x", "LINE INPUT s", "ARRAY SORT a()",
// "NAME a AS b") cannot be read as the call's arguments: it is refused at
// the word, naming it, rather than with what its words mean to the call.
comp_status refuse_statement_form_of_call(comp_status* status, const stmt_line& s, const pb_routine& routine) {
  first_word w = split_first_word(s.text);
  if (!pb_is_statement_word(w.word)) return comp_status_ok(status);
  if (!written_as_longer_statement(s.text, w.word)) {
    const u64 stop = pb_argument_list_stop(w.rest);
    if (stop == PB_NPOS || only_a_word_after_arguments(w.rest, stop)) return comp_status_ok(status);
  }
  const char* kind = routine.is_sub ? "SUB" : "FUNCTION";
  std::string message = std::string("the word calls the program's ") + kind +
                        " here and the rest of the line is not its arguments: rename the " + kind +
                        " to write the statement";
  return pb_report_named(status, s.ctx, pb_span_of(s.ctx->fe, w.word, *s.span), message, w.word);
}

bool assigns_declared_variable(const stmt_line& s) { return pb_assigns_declared_variable(s.ctx, s.text); }

// The words a statement that takes no operand was followed by, when they
// show what was meant instead.
struct misread_operand {
  const char* keyword;
  const char* first_word;
  const char* hint;
};
constexpr misread_operand kMisreadOperands[] = {
    {"ELSE", "IF", "ELSE takes nothing after it: ELSE IF is written ELSEIF"},
};

// Text after the keyword of a statement that takes none ("WEND x", "BEEP
// 5", "CASE ELSE PRINT x"), reported at the text and naming it. The report
// ends the routine's messages, as every refused statement does: the blocks
// the statement would close or open are not reported again.
comp_status refuse_operand(comp_status* status, const stmt_line& s, const pb_statement_row& row, string_view operand) {
  std::string message = std::string(row.keyword) + " takes nothing after it";
  for (const misread_operand& m : kMisreadOperands)
    if (std::strcmp(m.keyword, row.keyword) == 0 && pb_starts_with_keyword(operand, m.first_word)) message = m.hint;
  return pb_check_statement_end(status, s.ctx->fe, *s.span, operand, message);
}

// Lowers the statement by the row that matched it.
comp_status lower_by_row(comp_status* status, const stmt_line& s, const pb_statement_row& row) {
  if ((row.flags & PB_STMT_NEEDS_OPERAND) && pb_after_keyword(s.text, row.keyword).length == 0)
    return pb_report_named(status, s.ctx, *s.span, "statement needs an operand", sv(row.keyword));
  if (row.flags & PB_STMT_TAKES_NO_OPERAND)
    if (string_view operand = pb_after_keyword(s.text, row.keyword); operand.length > 0)
      return refuse_operand(status, s, row, operand);
  if (row.flags & PB_STMT_OPENS_BLOCK) KX_TRY(open_block(status, s.ctx));
  if (!row.lower) return comp_status_ok(status);
  string_view text = pb_statement_row_text(row, s.text);
  const u64 errors = s.ctx->fe->diagnostics->error_count;
  KX_TRY(row.lower(status, s.ctx, &text, s.span));
  // A refused FOR, DO, IF ... opened no block: its closing line and every
  // EXIT inside would be reported again. The routine's lowering stops at
  // it, as at every fault that stops its statement.
  if ((row.flags & PB_STMT_STARTS_BLOCK) && pb_errors_reported(s.ctx->fe, errors))
    return comp_status_fail(status, STATUS_REPORTED, "refused block statement");
  return comp_status_ok(status);
}

// The rows before the calls; sets `taken`.
comp_status dispatch_keywords_in_order(comp_status* status, const stmt_line& s, bool* taken) {
  *taken = false;
  for (const pb_statement_row& row : early_rows()) {
    if (!pb_statement_row_matches(row, s.text)) continue;
    *taken = true;
    return lower_by_row(status, s, row);
  }
  return comp_status_ok(status);
}

// The first words (in capitals) of the keywords of the rows before the calls.
const std::unordered_set<std::string>& keyword_first_words() {
  static const std::unordered_set<std::string> words = [] {
    std::unordered_set<std::string> found;
    for (const pb_statement_row& row : early_rows()) found.insert(upper_first_word(sv(row.keyword)));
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

}  // namespace

pb_option_fault pb_read_option(pb_frontend* fe, string_view statement, bool* explicit_declarations) {
  *explicit_declarations = false;
  string_view rest = pb_after_keyword(statement, "OPTION");
  if (pb_starts_with_keyword(rest, "EXPLICIT")) {
    string_view after = pb_after_keyword(rest, "EXPLICIT");
    if (after.length > 0) return {sv("OPTION EXPLICIT takes nothing after it"), after};
    *explicit_declarations = true;
    return {};
  }
  // OPTION BASE 0 is how arrays are made anyway; any other base would move
  // every array's first subscript, which this compiler does not do.
  if (pb_starts_with_keyword(rest, "BASE")) {
    string_view base = pb_after_keyword(rest, "BASE");
    bool is_number = false;
    i64 value = pb_parse_i64_sv(base, &is_number);
    if (is_number && value == 0) return {};
    return {pb_join_sv(fe->module->arena, sv("OPTION BASE other than 0 is not supported: OPTION BASE "), base), {}};
  }
  return {sv("OPTION takes EXPLICIT, or BASE and 0"), rest.length > 0 ? rest : pb_trim(statement)};
}

bool pb_is_statement_word(string_view word) {
  // The first words of every row's keyword and of the words read before
  // the rows.
  static const std::unordered_set<std::string> words = [] {
    std::unordered_set<std::string> found(std::begin(kWordsBeforeTheRows), std::end(kWordsBeforeTheRows));
    found.insert(std::begin(kDeclarationWords), std::end(kDeclarationWords));
    for (const pb_statement_row& row : kStatementRows)
      if (row.keyword) found.insert(upper_first_word(sv(row.keyword)));
    return found;
  }();
  std::string upper = upper_first_word(word);
  return upper.size() == word.length && words.count(upper) > 0;
}

bool pb_is_declaration_word(string_view word) {
  for (const char* declaration : kDeclarationWords)
    if (pb_sv_ieq_cstr(word, declaration)) return true;
  return false;
}

bool pb_is_structure_word(string_view word) {
  for (const char* structure : kStructureWords)
    if (pb_sv_ieq_cstr(word, structure)) return true;
  return false;
}

bool pb_assigns_declared_variable(pb_lower_ctx* ctx, string_view statement) {
  first_word w = split_first_word(statement);
  if (w.word.length == 0) return false;
  u64 eq = pb_find_assignment_eq(statement);
  if (eq == PB_NPOS || eq < w.word.length) return false;
  // Between the name and the '=': subscripts and fields ("point.x",
  // "a(2).n"), nothing else.
  string_view between = pb_trim(string_view{statement.data + w.word.length, eq - w.word.length});
  while (between.length > 0) {
    u64 next = 0;
    if (between.data[0] == '(') {
      u64 close = pb_find_closing_paren(between, 0);
      if (close == PB_NPOS) return false;
      next = close + 1;
    } else if (between.data[0] == '.') {
      string_view field{between.data + 1, between.length - 1};
      if (pb_scan_ident(&field).length == 0) return false;
      next = between.length - field.length;
    } else {
      return false;
    }
    between = pb_trim(string_view{between.data + next, between.length - next});
  }
  return pb_find_var(ctx, w.word) != nullptr;
}

bool pb_is_label_line(string_view text) {
  text = pb_trim(text);
  if (text.length < 2 || text.data[text.length - 1] != ':') return false;
  string_view name = pb_trim(string_view{text.data, text.length - 1});
  return pb_scan_ident(&name).length > 0 && name.length == 0;
}

bool pb_statement_keyword_matches(string_view statement) {
  for (const pb_statement_row& row : kStatementRows)
    if (row.keyword && pb_statement_row_matches(row, statement)) return true;
  return false;
}

bool pb_is_many_word_keyword(string_view words) {
  for (const pb_statement_row& row : kStatementRows)
    if (row.keyword && std::strchr(row.keyword, ' ') && pb_is_keyword_line(words, row.keyword)) return true;
  return false;
}

string_view pb_default_type_refused(string_view statement) {
  for (const pb_statement_row& row : early_rows())
    if (row.lower == refuse_default_type && pb_statement_row_matches(row, statement)) {
      string_view text = pb_trim(statement);
      return pb_scan_ident(&text);
    }
  return string_view{};
}

bool pb_is_default_type_statement(string_view statement) {
  for (const pb_statement_row& row : early_rows())
    if ((row.flags & PB_STMT_DEFAULT_TYPE) && pb_statement_row_matches(row, statement)) return true;
  return false;
}

string_view pb_class_statement_message(pb_frontend* fe, string_view statement) {
  // A line whose first letter begins no class word (an equate, a
  // declaration) is passed at once.
  string_view text = pb_trim(statement);
  if (text.length == 0 || !kClassWordInitials[static_cast<u8>(text.data[0])]) return string_view{};
  for (const pb_statement_row* row : kClassWordRows) {
    if (!pb_statement_row_matches(*row, statement)) continue;
    return pb_join_sv(fe->module->arena, sv(row->keyword),
                      sv(" is not supported: there are no classes or objects in this BASIC"));
  }
  return string_view{};
}

namespace {

bool is_letter(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text a DEFtype statement leaves after its letters and ranges of
// letters ("A-Z", "A-C, X"): its first word alone when it has none.
string_view default_type_left(string_view statement) {
  string_view rest = pb_trim(statement);
  string_view keyword = pb_scan_ident(&rest);
  for (bool first = true;; first = false) {
    rest = pb_trim(rest);
    if (rest.length == 0 || !is_letter(static_cast<u8>(rest.data[0]))) return first && rest.length == 0 ? keyword : rest;
    string_view after = pb_trim(string_view{rest.data + 1, rest.length - 1});
    if (after.length > 0 && after.data[0] == '-') {
      string_view to = pb_trim(string_view{after.data + 1, after.length - 1});
      if (to.length == 0 || !is_letter(static_cast<u8>(to.data[0]))) return after;
      after = pb_trim(string_view{to.data + 1, to.length - 1});
    }
    // A comma stands between two ranges.
    if (after.length == 0 || after.data[0] != ',' || pb_trim(string_view{after.data + 1, after.length - 1}).length == 0)
      return after;
    rest = string_view{after.data + 1, after.length - 1};
  }
}

}  // namespace

comp_status pb_read_default_type(comp_status* status, pb_frontend* fe, string_view statement, text_span span) {
  return pb_check_statement_end(status, fe, span, default_type_left(statement),
                                "DEFINT, DEFLNG and DEFQUD take letters and ranges of letters, as A-Z or A-C, X");
}

string_view pb_default_type_message(pb_frontend* fe, string_view word) {
  arena* a = fe->module->arena;
  return pb_join_sv(a, pb_upper_sv(a, word),
                    sv(" is not supported: declare those variables with AS or a type suffix"));
}

namespace {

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
  // "Name(arguments) junk": the call of a routine or macro ends at its
  // closing parenthesis, and a word after it is what the statement left.
  if (!call_form && paren != PB_NPOS && (pb_find_function(ctx->fe, name) || pb_find_macro(ctx->fe, name))) {
    const u64 close = pb_find_closing_paren(line, paren);
    string_view left =
        close == PB_NPOS ? string_view{} : pb_trim(string_view{line.data + close + 1, line.length - close - 1});
    if (pb_begins_word(left)) return pb_check_statement_end(status, ctx->fe, *s.span, left);
  }
  pb_routine* routine = call_form ? pb_find_function(ctx->fe, name) : nullptr;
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
      // A call that reported its own error (a missing argument) is the
      // line's only message.
      const u64 errors = ctx->fe->diagnostics->error_count;
      if (comp_status_is_ok(pb_emit_routine_call(&local, ctx, routine->name, arguments, *s.span)) ||
          pb_errors_reported(ctx->fe, errors))
        *taken = true;
    } else {
      pb_value ignored{};
      if (comp_status_is_ok(pb_eval_expr(&local, ctx, line, *s.span, &ignored))) *taken = true;
    }
    if (*taken) pb_forget_known_values(ctx);
    return comp_status_ok(status);
  }
  // "Name" or "Name arg1, arg2": a routine called without parentheses
  // around its arguments (which may hold parentheses of their own: "Show
  // a(1)", "Show Twice(n)"); a FUNCTION's value is dropped.
  first_word w = split_first_word(line);
  pb_routine* sub = w.separated ? pb_find_function(ctx->fe, w.word) : nullptr;
  if (sub && !assigns_to_name(w.rest)) {
    // A routine without parameters is called whole by its name: a word
    // after it is what the statement left.
    if (sub->params.count == 0 && !sub->takes_more && pb_begins_word(w.rest))
      return pb_check_statement_end(status, ctx->fe, *s.span, w.rest);
    KX_TRY(open_block(status, ctx));
    *taken = true;
    KX_TRY(pb_emit_routine_call(status, ctx, sub->name, w.rest, *s.span));
    pb_forget_known_values(ctx);
    return comp_status_ok(status);
  }
  if (call_form) {
    pb_macro* macro = pb_find_macro(ctx->fe, name);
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
      KX_TRY(pb_eval_expr(status, ctx, line, *s.span, &ignored));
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
  pb_var* var = pb_find_var(s.ctx, name);
  if (!var || var->type.kind != PB_TYPE_CONTAINER || !var->has_storage) return false;
  pb_value ignored{};
  comp_status local{};
  return comp_status_is_ok(pb_eval_expr(&local, s.ctx, s.text, *s.span, &ignored));
}

// The rows after the calls; "LET" rejoins here with its keyword removed. A
// statement that no row takes is an assignment.
comp_status dispatch_tail(comp_status* status, const stmt_line& s) {
  for (const pb_statement_row& row : late_rows())
    if (pb_statement_row_matches(row, s.text)) return lower_by_row(status, s, row);
  KX_TRY(open_block(status, s.ctx));
  return pb_lower_assignment(status, s.ctx, &s.text, s.span);
}

}  // namespace

namespace {
comp_status lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
}  // namespace

comp_status pb_lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span) {
  if (!ctx || !line || !span) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_lower_statement");
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state && state->statement_depth >= PB_MAX_STATEMENT_DEPTH)
    return pb_report(status, ctx, *span, "statement nested too deeply");
  if (state) ++state->statement_depth;
  // The statement's text is known to its readers while it is lowered (a
  // statement inside it, an IF's THEN part, has its own).
  const string_view outer = ctx->statement;
  const text_span outer_line = ctx->statement_line;
  ctx->statement = *line;
  ctx->statement_line = *span;
  comp_status result = lower_statement(status, ctx, line, span);
  ctx->statement = outer;
  ctx->statement_line = outer_line;
  if (state) --state->statement_depth;
  return result;
}

namespace {

comp_status lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  stmt_line s{ctx, pb_trim(*line), span};
  if (s.text.length == 0) return comp_status_ok(status);
  if (ctx->in_asmdata || (s.k("ASMDATA") && !pb_is_label_line(s.text)))
    return pb_lower_asmdata_statement(status, ctx, &s.text, span);

  // A metastatement is read alike in a compiled branch and a skipped one.
  if (s.text.data[0] == '#') return pb_lower_metastatement(status, ctx, &s.text, span);
  bool taken = false;
  comp_status r = pb_lower_mid_assignment(status, ctx, &s.text, span, &taken);
  if (taken || !comp_status_is_ok(r)) return r;
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state && pb_pp_skipping(&state->pp_skip)) return comp_status_ok(status);
  // An equate in a body was recorded by the declaration scan; one read from
  // an included file is recorded as its line is reached.
  if (pb_is_equate_statement(s.text)) return pb_record_equate_line(status, ctx, s.text, *span);
  KX_TRY(pb_with_rewrite(status, ctx, s.text, span, &s.text));

  if (assigns_declared_variable(s)) {
    KX_TRY(open_block(status, ctx));
    return pb_lower_assignment(status, ctx, &s.text, span);
  }
  if (pb_is_label_line(s.text)) return label(status, ctx, &s.text, span);
  // A line that starts with the name of one of the program's routines calls
  // it, whatever statement its name is the keyword of ("SUB Rotate" and a
  // line "Rotate"): a routine named like a word that gives the program its
  // structure is refused where it is defined.
  if (const pb_routine* own = own_routine_called(s)) {
    KX_TRY(refuse_statement_form_of_call(status, s, *own));
    r = dispatch_call_form(status, s, &taken);
    if (taken || !comp_status_is_ok(r)) return r;
  }
  r = dispatch_keywords(status, s, &taken);
  if (taken || !comp_status_is_ok(r)) return r;
  r = dispatch_call_form(status, s, &taken);
  if (taken || !comp_status_is_ok(r)) return r;
  if (dispatch_method_form(s)) return comp_status_ok(status);
  if (s.k("LET")) {
    s.text = s.rest("LET");
    // LET is an assignment and nothing else: a line without its "=" is
    // named whole rather than as an unknown statement of its first word.
    if (pb_find_assignment_eq(s.text) == PB_NPOS)
      return pb_report_named(status, ctx, s.text.length > 0 ? pb_span_of(ctx->fe, s.text, *span) : *span,
                             "LET assigns a value: LET name = value", s.text.length > 0 ? s.text : sv("LET"));
  }
  return dispatch_tail(status, s);
}

}  // namespace

}  // namespace korvex
