// BASIC (DE/ZOROZ) front end, library statements: console, file, file-system,
// serial-port, array, memory, ASMDATA, string, dialog/control/clipboard,
// graphic, network, registry and thread statements. Each handler lowers one
// statement line straight into the routine's current IR block as calls of
// run-time routines named by their `bestof_` symbols (plus `memset`,
// `memcpy`, `malloc` and `free` for the MEMORY statements, and one inline
// store for POKE).
//
// Handlers report user errors through `pb_diag_fn` (code 10001, category
// "frontend/pb_frontend") and then return the report's status; a failing
// status of an evaluation, conversion or block opening is returned unchanged.
// Unless a line below says otherwise a handler takes the common statement
// form (status out, context, text, span). "whole line" means the trimmed
// statement line with its keyword; "after K" means `pb_after_keyword(line, K)`.
#pragma once

#include <initializer_list>

#include "frontend/basic/pb_frontend.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Console statements
// ---------------------------------------------------------------------------

// PRINT (newline 1), STDOUT (0), XPRINT and LPRINT (1); text after the keyword.
comp_status pb_lower_console_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span, u8 newline);
// WRITE: text after "WRITE"; lowered exactly like PRINT.
comp_status pb_lower_write_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);
// SLEEP: text after "SLEEP".
comp_status pb_lower_sleep_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);
// The whole lines "WAITKEY$" and "WAITKEY".
comp_status pb_lower_waitkey_statement(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// Console LINE INPUT into a string variable; whole line.
comp_status pb_lower_line_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);

// Writes one evaluated value: a string through bestof_console_write_cstr,
// anything else as an integer through bestof_console_write_i64.
comp_status pb_emit_console_value(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                  const text_span* span);
// Index of the first ',' or ';' outside quotes and parentheses, PB_NPOS when
// there is none; the separator (or 0) goes to `separator_out` when not null.
u64 pb_find_console_separator(string_view text, char* separator_out);
// Where the item of PRINT or PRINT # at the start of `text` ends: at its
// ',' or ';' (given in `separator_out`, and `next` is the index after it),
// or just after a TAB(n) that another item follows without a separator
// (`separator_out` 0, `next` the index of that item): TAB is an item of
// its own, as if a ';' followed it. PB_NPOS when the item ends the text.
u64 pb_print_item_end(string_view text, char* separator_out, u64* next);
// What PRINT and PRINT # write for a ',' between items: eight blanks,
// wherever the line stands (no column is kept to reach a zone's start).
inline constexpr const char* PB_PRINT_ZONE_GAP = "        ";
// Recognises "NAME(argument)" (no blank before the parenthesis, something
// between the parentheses); the argument is everything up to the last ')'.
bool pb_extract_call_argument(string_view text, const char* name, string_view* argument_out);
// TAB(n) among the items of PRINT or PRINT #: the n blanks, a text made at
// run time (owned); TAB is no value anywhere else.
comp_status pb_tab_blanks(comp_status* status, pb_lower_ctx* ctx, const string_view* argument, const text_span* span,
                          pb_value* blanks);
// TAB(n) of PRINT: writes n blanks made at run time, then frees them.
comp_status pb_emit_console_tab(comp_status* status, pb_lower_ctx* ctx, const string_view* argument,
                                const text_span* span);

// ---------------------------------------------------------------------------
// File numbers and file statements
// ---------------------------------------------------------------------------

// OPEN modes as passed to bestof_fopen / bestof_fopenW.
enum pb_open_mode : i64 {
  PB_OPEN_INPUT = 0,
  PB_OPEN_OUTPUT = 1,
  PB_OPEN_APPEND = 2,
  PB_OPEN_BINARY = 3,
  PB_OPEN_RANDOM = 4,
};

// Reads "#n" (1..16) at the start of the text (blanks before it, then blanks
// and one optional ',' after it); the rest, untrimmed, goes to `rest_out`.
bool pb_parse_file_number(string_view text, u64* number_out, string_view* rest_out);
// The routine's file cells: PB_MAX_FILE_NUMBER i64 handles, number n at
// index n - 1, made and cleared in the routine's entry block on first use.
ir_value pb_file_cells(pb_lower_ctx* ctx, const text_span* span);
// The i64 cell that holds the handle of file number n in this routine (0
// while the number is not open).
ir_value pb_get_file_handle_slot(ir_value* out, pb_lower_ctx* ctx, u64 number, const text_span* span);
// Notes that the statement at `span` names file number n: an OPEN of it
// (`opens`), or another statement or function, which the end of the
// routine refuses when no OPEN of the routine opens the number.
void pb_note_file_number(pb_lower_ctx* ctx, u64 number, const text_span* span, bool opens);
// The handle file number n holds where the statement runs (0: not open),
// the use noted as above.
ir_value pb_load_file_handle(pb_lower_ctx* ctx, u64 number, const text_span* span);
// Closes every file of the routine that is open where it runs and leaves
// its cell at 0: a bare CLOSE. The routine's ways out close them the same.
comp_status pb_close_all_file_slots(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// At the end of a routine: each file number a statement named but no OPEN
// of the routine opens is refused at its first such statement.
comp_status pb_check_file_numbers(comp_status* status, pb_lower_ctx* ctx);

// OPENW (wide 1) and OPEN (wide 0); whole line.
comp_status pb_lower_open_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span, u8 wide);
// CLOSE alone or "CLOSE #n[, #m ...]"; whole line.
comp_status pb_lower_close_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);
// PRINT # and INPUT #: text after "PRINT" / "INPUT", beginning with '#'.
comp_status pb_lower_write_file_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);
comp_status pb_lower_print_file_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);
comp_status pb_lower_input_file_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);
// LINE INPUT #: text after "LINE INPUT", beginning with '#'.
comp_status pb_lower_input_file_line_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                               const text_span* span);
// FLUSH, SETEOF: accepted, nothing emitted.
comp_status pb_lower_flush_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);
comp_status pb_lower_seteof_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span);
// SEEK #, GET #, PUT #: text after the first word, beginning with '#'.
comp_status pb_lower_seek_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span);
comp_status pb_lower_get_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span);
comp_status pb_lower_put_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span);
// FIELD, LOCK / UNLOCK: whole line. READ$, WRITE$: text after the keyword.
comp_status pb_lower_field_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);
comp_status pb_lower_lock_unlock_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                           const text_span* span);
comp_status pb_lower_read_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span);
comp_status pb_lower_write_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                         const text_span* span);

// ---------------------------------------------------------------------------
// File-system and serial-port statements
// ---------------------------------------------------------------------------

// One string operand passed to `routine` (MKDIR "bestof_mkdir", CHDIR,
// RMDIR, KILL, PLAY WAVE, CHDRIVE); text after the keyword.
comp_status pb_lower_single_arg_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const char* routine, const text_span* span);
// Two string operands (FILECOPY "bestof_filecopy"); text after the keyword.
// Operands short of two are refused with `short_form` and the operands.
comp_status pb_lower_dual_arg_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const char* routine, const char* short_form, const text_span* span);
// DIR$ CLOSE: ends the DIR$ listing (bestof_dir_close); whole line.
comp_status pb_lower_dir_close_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                         const text_span* span);
// NAME old AS new; COMM ...: whole line.
comp_status pb_lower_name_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span);
comp_status pb_lower_comm_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span);

// ---------------------------------------------------------------------------
// Array, memory and ASMDATA statements (whole line)
// ---------------------------------------------------------------------------

comp_status pb_lower_array_sort_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);
comp_status pb_lower_array_scan_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);
comp_status pb_lower_array_insert_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span);
comp_status pb_lower_array_delete_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span);
// ARRAY ASSIGN and ARRAY COPY.
comp_status pb_lower_array_assign_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span);
comp_status pb_lower_array_reverse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span);
comp_status pb_lower_array_shift_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                           const text_span* span);
comp_status pb_lower_array_swap_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span);
comp_status pb_lower_array_unique_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span);
// ARRAY followed by a word that names none of the members above.
comp_status pb_lower_array_unknown_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span);

comp_status pb_lower_memory_fill(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span);
comp_status pb_lower_memory_copy(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span);
comp_status pb_lower_memory_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span);
// GLOBAL ALLOC / FREE / LOCK / UNLOCK / SIZE / HANDLE / FLAGS.
comp_status pb_lower_global_stmt(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span);
comp_status pb_lower_poke_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span);
// Writes `value` at `address` (an i64) as a value of the memory code's
// kind in its width, converted as a store into a place of that kind
// converts it: what POKE and POKE() of a type word or code do.
comp_status pb_emit_poke(comp_status* status, pb_lower_ctx* ctx, const pb_memory_code& code, const ir_value& address,
                         const pb_value* value, const text_span* span);
// The memory code a PEEK or POKE (`word`) is given as its first operand: the
// row of a constant code (a type word is one); null for a code known only
// at run time, which the run time checks (error 5 for a number that names
// no kind). A constant that names no code is refused at it, naming it.
comp_status pb_memory_code_given(comp_status* status, pb_lower_ctx* ctx, const char* word, const pb_value* code,
                                 text_span span, const pb_memory_code** row);
// POKE of `value` at `address` by the type code `code`: a constant code
// writes as pb_emit_poke does; one known only at run time hands the value
// to the run time in a VARIANT, which converts it as a store into a place
// of the code's kind does. A text value is refused (POKE$ writes texts).
comp_status pb_emit_poke_by_code(comp_status* status, pb_lower_ctx* ctx, const pb_value* code, const ir_value& address,
                                 const pb_value* value, const text_span* span);
comp_status pb_lower_poke_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span);
// The first operand of PEEK or POKE (`word`), as written: a type that no
// memory code stands for (VARIANT, STRING * 4, STRINGZ * 4, a record) is
// refused at it, naming it, and the operand's evaluation never reached. A
// code, a type word of the codes, a variable or an expression passes.
comp_status pb_refuse_memory_type(comp_status* status, pb_lower_ctx* ctx, const char* word, string_view operand,
                                  text_span span);

// The "ASMDATA name" line, every line while the block is open, and the
// closing "END ASMDATA" line. Emits no IR.
comp_status pb_lower_asmdata_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span);

// ---------------------------------------------------------------------------
// String statements (whole line)
// ---------------------------------------------------------------------------

comp_status pb_lower_split_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);
comp_status pb_lower_replace_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span);
comp_status pb_lower_parse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span);

// ---------------------------------------------------------------------------
// Dialog, control, clipboard and graphic statements (whole line)
// ---------------------------------------------------------------------------

comp_status pb_lower_dialog_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span);
comp_status pb_lower_control_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span);
comp_status pb_lower_clipboard_get_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span);
comp_status pb_lower_clipboard_set_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span);
comp_status pb_lower_graphic_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span);

// ---------------------------------------------------------------------------
// Network, registry, thread statements (whole line)
// ---------------------------------------------------------------------------

comp_status pb_lower_tcp_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span);
comp_status pb_lower_udp_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span);
comp_status pb_lower_host_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span);
comp_status pb_lower_register_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span);
comp_status pb_lower_thread_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span);
comp_status pb_lower_xthread_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span);

// ---------------------------------------------------------------------------
// Helpers shared by the library-statement modules
// ---------------------------------------------------------------------------

// Emits a call of a run-time routine by name with the statement's span.
ir_value pb_lib_call(pb_lower_ctx* ctx, const char* routine, const ir_type& return_type,
                     std::initializer_list<ir_value> arguments, const text_span* span);
ir_value pb_lib_i64_const(i64 value);

// The operands of the dialog, control, graphic, network, registry, thread
// and serial-port statements: a variable, a decimal integer or a quoted text
// is taken as `pb_try_eval_expr` reads it, any other text is evaluated in
// full. An empty operand passes 0 or an empty text; one of the wrong kind
// is reported by its conversion.
pb_value pb_lib_try_operand(pb_lower_ctx* ctx, string_view text, const text_span* span);
ir_value pb_lib_operand_int(pb_lower_ctx* ctx, const pb_value* value, const text_span* span);
// An integer operand written as text, read by the rule above.
ir_value pb_lib_int_operand(pb_lower_ctx* ctx, string_view text, const text_span* span);
ir_value pb_lib_operand_str(pb_lower_ctx* ctx, const pb_value* value, const text_span* span);

// Cuts `count - 1` top-level commas one after another: piece i lies between
// comma i-1 and comma i, the last piece is everything after the last comma
// sought (further commas included). Every piece is trimmed. False when a
// comma is missing.
bool pb_lib_split_operands(string_view text, u64 count, string_view* pieces);

// Stores `value` into a variable's storage, or through the address held in
// the storage for a BYREF variable. Nothing when the storage is not made.
comp_status pb_lib_store_into_var(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* value,
                                  const text_span* span);
// Stores a new text (owned, taken over) into a STRING variable (through the
// reference of a BYREF one), n characters of it in a STRING * n, and frees
// the text it held.
comp_status pb_lib_store_text_into_var(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* text,
                                       const text_span* span);

}  // namespace korvex
