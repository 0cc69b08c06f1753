// BASIC (DE/ZOROZ) front end, statements and procedures: the entry that the
// driver calls, the build record it reads afterwards, the lowering of each
// SUB and FUNCTION, the statement dispatcher and the statements it lowers
// itself (block statements, loops, jumps, SELECT CASE, error handling,
// macros, metastatements, assignments and a set of small statements).
//
// The shared records (`pb_frontend`, `pb_lower_ctx`, values, variables) are
// the core's (frontend/basic/pb_frontend.h). This layer keeps its own per-compile
// state in `pb_frontend::extension` (a `pb_stmt_state`) and its per-routine
// state in `pb_lower_ctx::extension` (a `pb_routine_state`).
#pragma once

#include <functional>
#include <span>

#include "frontend/basic/pb_blocks.h"
#include "frontend/basic/pb_call_abi.h"
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_meta.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Build record read by the driver
// ---------------------------------------------------------------------------

struct pb_build_import {
  string_view dll;      // the DECLARE's LIB text
  string_view symbol;   // ALIAS text, or the routine's own name
  string_view routine;  // the name under which the program declares it
  u16 ordinal;
  u8 by_ordinal;
};

struct pb_build_export {
  string_view name;
  string_view symbol;  // empty: same as name
  // The symbol whose address is exported, the routine's outside entry
  // (pb_outside.h); empty: the routine itself.
  string_view entry;
  u8 has_ordinal;
  u32 ordinal;
};

struct pb_build_asm {
  string_view text;  // lines between #ASM and #ENDASM, each ended by CR LF, NUL-terminated
  u64 first_line;    // index of the first line after the #ASM line
};

// Owned by the driver (zeroed with its run state); the vectors live in the
// IR module's arena. A vector left untouched keeps a zero record.
struct pb_build_info {
  u8 is_dll;
  // Where a DLL starts (its entry routine); empty for a program.
  string_view dll_entry;
  vector imports;     // pb_build_import
  vector exports;     // pb_build_export
  vector asm_blocks;  // pb_build_asm
};

// The entry: runs the line, macro and declaration passes over the source,
// fills `info` (may be null), then lowers every routine that is not
// declare-only into `module`. User errors go to `sink`; the caller fails the
// build when the sink holds an error. Files #INCLUDE reads are added to
// `sources` (may be null), so a message on one of their lines names the
// file and line; without it such a message stands at the #INCLUDE line.
comp_status pb_frontend_build_ir_ex(comp_status* status, const source_file* source, diagnostic_sink* sink,
                                    ir_module* module, pb_build_info* info, source_manager* sources = nullptr);

// ---------------------------------------------------------------------------
// State of the statement layer
// ---------------------------------------------------------------------------

// Limits on the dispatcher's re-entry through macro expansion and #INCLUDE:
// a macro that calls itself or a file that includes itself is reported
// instead of recursing without end.
inline constexpr u32 PB_MAX_MACRO_DEPTH = 64;
inline constexpr u32 PB_MAX_INCLUDE_DEPTH = 64;
// Lines one compile lowers from macro bodies and included files: a macro
// that expands itself twice per body stops here, not after 2^64 lines.
inline constexpr u64 PB_MAX_EXPANDED_LINES = 1000000;
// Statements nested in one another (a single-line IF holds its statements)
// deeper than this are reported instead of exhausting the compiler's stack.
inline constexpr u32 PB_MAX_STATEMENT_DEPTH = 256;
// Stack a routine's entry keeps free below its own frame: what may run
// before the next routine's check, the run time's calls (PRINT, texts,
// files, raising an error and releasing the routines it leaves) and the
// system functions they call (a DLL loaded at first use takes tens of KB).
inline constexpr u32 PB_STACK_RESERVE = 64 * 1024;
// GOSUB return points kept in the routine's frame; a deeper nesting moves
// the stack to the heap, where it grows.
inline constexpr u32 PB_GOSUB_FRAME_DEPTH = 64;

// Per compile, in `pb_frontend::extension`.
struct pb_stmt_state {
  vector macro_counter;  // u64, one element: number of the next macro expansion
  u64 expanded_lines;    // lines lowered from macro bodies and includes so far
};

struct pb_label {
  string_view name;
  ir_basic_block* block;
  u8 defined;           // a label line made it current
  u8 defined_by_macro;  // that line was a line of a macro's expansion
  string_view macro;    // that macro's name
  text_span first_use;  // the statement that first named it
  u64 path_start;       // where it is defined: the TRY parts and FOR bodies open there, in block_paths
  u64 path_count;
};

// Per routine, in `pb_lower_ctx::extension`.
struct pb_routine_state {
  vector open_blocks;    // pb_open_block: every block open, innermost last (pb_blocks.h)
  u64 errors_at_start;   // the sink's errors when the routine's lowering began
  vector if_frames;      // pb_if_frame
  vector for_frames;     // pb_for_frame
  vector pp_skip;        // pb_pp_level, one per open #IF level
  vector labels;         // pb_label
  hash_map label_index;  // lower-cased name -> index + 1 in labels, as pb_find_label takes them in
  u64 labels_indexed;
  vector select_frames;  // pb_select_frame
  vector gosub_returns;  // ir_basic_block*, the return block of each GOSUB; its index is the GOSUB's number
  vector try_frames;     // pb_try_frame
  vector with_frames;    // pb_with_frame, innermost last
  // The i64 and the f64 cell a run-time routine fills for a record field or
  // a BYREF parameter's place narrower than what it writes
  // (pb_lib_number_cell), made at first use.
  ir_value field_cells[2];
  // The places `@p` reaches when p holds no address and no handler takes
  // the error (pb_pointer_checked_address): 16 zeroed bytes for a number
  // or a pointer, one for a text handle, one for a VARIANT, and one block
  // for each size of STRINGZ or WSTRINGZ buffer, made at first use.
  ir_value null_stand_ins[3];
  vector null_buffer_stand_ins;  // pb_buffer_stand_in
  // i64 slot of a routine with OPTIONAL parameters: bit i set when its
  // caller left parameter i out (ISMISSING), taken at its entry.
  ir_value missing_arguments;
  ir_basic_block* error_handler_block;
  // Error handling. Once an ON ERROR statement is lowered,
  // every statement records its index where it starts (its resume point),
  // so RESUME and RESUME NEXT can go back to the statement that failed or
  // to the one after it; a statement under a numeric label records that
  // number for ERL too.
  u8 returns_leave_tries;  // a RETURN may leave a TRY: each GOSUB keeps the depth of the handlers for it
  u8 arms_handlers;  // a TRY or ON ERROR statement was lowered: every way out puts back the entry's handlers
  u8 has_line_numbers;
  u8 resume_points;
  u8 body_statements;              // lowering the body's own statements (not those inside one)
  i64 line_number;                 // the last numeric label lowered
  ir_value entry_mark;             // i64 slot: the depth of the thread's TRY handlers when the routine started
  ir_value statement_index;        // i64 slot: the statement that runs
  ir_value statement_line;         // i64 slot: its line number
  ir_value failed_index;           // i64 slot: the statement that raised the error being handled
  ir_value handler_number;         // i64 slot: which of handler_targets ON ERROR named last
  ir_value handling_error;         // i64 slot: 1 from a handler's entry until RESUME ends the handling
  vector handler_targets;          // ir_basic_block*, the handlers ON ERROR statements name
  ir_basic_block* handler_dispatch;  // goes to the handler that handler_number names
  vector resume_rows;              // pb_resume_row, one per resume point
  ir_basic_block* retry_dispatch;  // RESUME: back to the failed statement
  ir_basic_block* next_dispatch;   // RESUME NEXT: on after it
  vector resume_next_targets;      // pb_resume_target: where RESUME NEXT after a statement goes instead
  ir_basic_block* resume_next_handler;  // the handler of ON ERROR RESUME NEXT
  vector block_paths;              // pb_guarded_step: the TRY parts and FOR bodies open at labels and jumps
  vector jumps;                    // pb_jump_row, every jump to a label
  u64 blocks_opened;               // the serial of the next block opened
  ir_basic_block* body_block;  // first block of the statements; the entry block branches to it
  // GOSUB keeps its return point at run time: a stack of GOSUB numbers.
  // RETURN pops a number and goes to the dispatch block, which is filled at
  // the routine's end with a test for every GOSUB's return block.
  u8 uses_gosub;  // the body holds a GOSUB: a RETURN without value pops its return point
  ir_value gosub_stack;  // the stack's record in the frame: cells pointer, capacity, the first cells
  ir_value gosub_depth;  // i64 slot: return points on the stack
  ir_basic_block* gosub_dispatch;
  u8 explicit_declarations;  // OPTION EXPLICIT or #DIM ALL met in the body
  u32 macro_depth;
  text_span macro_use;  // the line whose macro began the expansions open now
  string_view macro_name;  // the innermost macro being expanded, as its MACRO line names it
  text_span macro_line;    // the line that used the innermost macro
  u32 include_depth;
  u32 statement_depth;  // statements open around the current one (single-line IF, macros, includes)
  // Index of the body line being lowered (an included or expanded line has
  // its #INCLUDE's or call's): its conditions of #IF see the equates above it.
  u64 body_line;
  // The names the routine defines (its own name, parameters, variables,
  // labels): one definition each (pb_names.h); and the index of the line
  // whose definitions are being recorded, which orders them.
  pb_name_table* names;
  u64 definition_line;
  // DATA items of the routine in lowering order, in the table form the
  // run-time's READ routines walk. The table and the routine's read position
  // are emitted at its end when a READ or RESTORE uses them.
  byte_buffer data_table;
  u64 data_items;  // the items in data_table
  u8 reads_data;
  // The texts and VARIANTs an expression holds while it evaluates more of
  // itself (pb_pending_hold): PB_PENDING_SLOTS text slots, then as many
  // VARIANT slots, made zeroed at the first use.
  ir_value pending_slots;
  u32 pending_depth;
  vector lent_arrays;  // pb_lent_array: the descriptors the routine's arrays are lent to calls by
};

// A resume point: a statement of the body, or a control line's test and
// the rest of that line after it.
struct pb_resume_row {
  ir_basic_block* start;  // where RESUME runs it again; null where it had none
  // Made inside a statement (a control line's test, or what follows it):
  // RESUME NEXT after a body statement goes to the next body statement.
  u8 inner;
};

// RESUME NEXT after statement `statement` (its index among the resume
// points) goes to `block` rather than to the statement after it.
struct pb_resume_target {
  u64 statement;
  ir_basic_block* block;
};

// The stand-in of a buffer of `bytes` bytes reached through a null pointer.
struct pb_buffer_stand_in {
  u64 bytes;
  ir_value block;
};

// A dynamic array of the routine lent to a call through a descriptor.
struct pb_lent_array {
  string_view name;
  ir_value descriptor;
};

// Nesting depth of held values a routine notes; deeper ones are not noted.
inline constexpr u32 PB_PENDING_SLOTS = 8;

// Frees what the routine's expressions held when an error came, at the
// start of `handler` (a TRY's CATCH part, an ON ERROR entry).
comp_status pb_emit_pending_release(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* handler,
                                    const text_span* span);
// Lowers `emit` before the return that ends each block of the routine's
// function (its ways out), in that block.
comp_status pb_emit_before_returns(comp_status* status, pb_lower_ctx* ctx,
                                   const std::function<comp_status(comp_status*)>& emit);
// Puts a call of `routine` with `args` before each of its ways out.
comp_status pb_call_before_returns(comp_status* status, pb_lower_ctx* ctx, const char* routine,
                                   std::initializer_list<ir_value> args, const text_span* span);
// At the routine's end: when it owns texts, VARIANTs, arrays, a GOSUB stack,
// pending slots or file numbers, its unwind frame (registered in the entry block, taken
// off before every return) and the release routine an error that leaves the
// routine runs, which releases what the normal end does and the FUNCTION's
// own result.
comp_status pb_finish_unwind(comp_status* status, pb_lower_ctx* ctx, const text_span* span);

pb_stmt_state* pb_stmt_state_of(pb_frontend* fe);
pb_routine_state* pb_routine_state_of(pb_lower_ctx* ctx);

// ---------------------------------------------------------------------------
// Routine lowering and the dispatcher
// ---------------------------------------------------------------------------

// Lowers the routine that gives the GLOBALs declared outside every routine
// their initial values (pb_frontend's global_init) when the file has such
// initializers; `lowered` is then its function, else null.
comp_status pb_lower_global_initializers(comp_status* status, pb_frontend* fe, ir_function** lowered);
comp_status pb_lower_function(comp_status* status, pb_frontend* fe, pb_routine* routine,
                              ir_function** lowered = nullptr);
// Sets up a lowering context; a null routine gives one outside any routine,
// without an IR function, for reading constant expressions. The caller
// disposes its builder.
comp_status pb_init_lower_context(comp_status* status, pb_lower_ctx* ctx, pb_frontend* fe, pb_routine* routine);
comp_status pb_lower_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span);

// ---------------------------------------------------------------------------
// The statement table: one row per statement keyword, in the order the
// dispatcher tests them (the first row that matches decides). The
// dispatcher, the predeclaration pass, the split of a line into statements
// and the test of whether a line's first word is a keyword all read it.
// ---------------------------------------------------------------------------

using pb_statement_lowering = comp_status (*)(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                              const text_span* span);

// How a row's keyword is compared with the statement's trimmed text.
enum class pb_keyword_test : u8 {
  word,        // the keyword, then the end or a byte that is no name byte
  whole_line,  // the keyword alone
  prefix,      // a plain prefix: "CLOSE ", and "INPUT #" (the digit of "INPUT #1" is a name byte)
  label,       // no keyword: a statement of more than one byte that ends in ':'
};

// The text a row's lowering receives.
enum class pb_statement_text : u8 {
  line,           // the whole statement
  after_keyword,  // what follows the keyword, trimmed
  from_hash,      // what follows the keyword's words before its " #": "INPUT #1, a" gives "#1, a"
};

// What the predeclaration pass makes of a statement before the body is
// lowered, so that every variable exists before its first use.
enum class pb_predeclared : u8 {
  no,
  declaration,         // DIM, LOCAL, STATIC, CONST in a routine's body
  global_declaration,  // GLOBAL, in a body and on the lines above the routine
  for_counter,         // FOR: its counter, when no variable of that name exists
};

// Row flags.
inline constexpr u8 PB_STMT_OPENS_BLOCK = 1;      // lowered into a live block: a block is opened after a jump
inline constexpr u8 PB_STMT_TAKES_LINE_REST = 4;  // a single-line IF: the statements after its THEN are its own
inline constexpr u8 PB_STMT_AFTER_CALLS = 8;      // tested after the routine, macro and method calls and LET
inline constexpr u8 PB_STMT_DEFAULT_TYPE = 16;    // a DEFtype statement
inline constexpr u8 PB_STMT_NEEDS_OPERAND = 32;   // refused when nothing follows its keyword
inline constexpr u8 PB_STMT_STARTS_BLOCK = 64;    // opens a block that a later line closes (FOR, DO, IF ...)
// Takes nothing after its keyword: text there ("WEND x", "BEEP 5") is
// refused naming it.
inline constexpr u16 PB_STMT_TAKES_NO_OPERAND = 256;

struct pb_statement_row {
  const char* keyword;  // null for the label row
  pb_keyword_test test;
  pb_statement_text text;
  pb_statement_lowering lower;  // null: accepted without code
  u16 flags = 0;
  pb_predeclared predeclared = pb_predeclared::no;
  bool (*applies)(string_view statement) = nullptr;  // null: every statement the test takes
};

std::span<const pb_statement_row> pb_statement_rows();
// "DEF FNname(x) = ...": the DEF FN form, which this BASIC does not have
// (a FUNCTION takes its place). The form as written ("DEF FNsq"), empty
// for any other statement; refused with PB_DEF_FN_MESSAGE inside a routine
// and outside one alike.
string_view pb_def_fn_form(string_view statement);
extern const char PB_DEF_FN_MESSAGE[];
// "name = value", "name(index) = value" or "name.field = value" where name
// is a variable of the routine or a GLOBAL: an assignment, even when the
// name is also a statement keyword (a variable called lock, field, point or
// local), for the dispatcher and the predeclaration pass alike.
bool pb_assigns_declared_variable(pb_lower_ctx* ctx, string_view statement);
// "Name:" alone: a label's line (a name and its colon).
bool pb_is_label_line(string_view text);
// Whether a row of the table with a keyword takes the statement.
bool pb_statement_keyword_matches(string_view statement);
// Whether `words` is, token for token, the whole keyword of a statement of
// more than one word ("CASE ELSE", "END  IF"): its last word belongs to
// that keyword.
bool pb_is_many_word_keyword(string_view words);
bool pb_statement_row_matches(const pb_statement_row& row, string_view statement);
// The text the row's lowering receives for the (trimmed) statement.
string_view pb_statement_row_text(const pb_statement_row& row, string_view statement);
// A single-line IF or ELSEIF, which owns the rest of its line.
bool pb_statement_takes_line_rest(string_view statement);
// What the predeclaration pass makes of the statement: in a routine's body
// (`body`), or on a line above the routine, where only GLOBALs count.
pb_predeclared pb_statement_predeclared(string_view statement, bool body);
// Whether the routine has an OPTIONAL parameter: its calls say which they
// leave out (bestof_arguments_missing), and it takes that at its entry.
bool pb_routine_has_optional(const pb_routine* routine);
// ISMISSING(name) where `name` is an OPTIONAL parameter of the routine
// being lowered (`taken` set): 1 when its caller left it out, else 0. Any
// other operand leaves `taken` clear.
comp_status pb_is_missing(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span, bool* taken,
                          pb_value* out);
// The type of a FUNCTION's result variable: a variable of its result kind,
// of its length for a fixed text (STRING * n, STRINGZ * n, ...).
pb_type pb_routine_result_place(const pb_routine* routine);
// The value a routine returns, converted at every way out to the routine's
// result as it crosses (pb_abi_result_type): a float for a floating
// FUNCTION, the text's or VARIANT's handle, an integer in the kind's width
// otherwise. A null value reads the routine's result variable; a SUB
// without value returns 0.
comp_status pb_routine_result(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                              ir_value* out);
// Position of the first top-level ":" that separates two statements: not
// inside quotes or parentheses, not followed by another ":", and followed by
// some non-blank text. PB_NPOS when there is none.
u64 pb_find_statement_separator(string_view text);
// Takes the first statement off `rest` and returns it trimmed: the text up
// to the first separator, or all of it for a single-line IF or ELSEIF, which
// owns the statements after its THEN. `rest` keeps what follows.
string_view pb_take_statement(string_view* rest);
// DEFtype statements: whether the statement is one, and the keyword of one
// that is refused (DEFSTR, DEFDBL, ...; empty for DEFINT, DEFLNG, DEFQUD,
// which change nothing here), with the message that refuses it.
bool pb_is_default_type_statement(string_view statement);
string_view pb_default_type_refused(string_view statement);
string_view pb_default_type_message(pb_frontend* fe, string_view word);
// The letters and ranges of letters of DEFINT, DEFLNG or DEFQUD read to the
// statement's end: text left is refused at its column (STATUS_REPORTED).
comp_status pb_read_default_type(comp_status* status, pb_frontend* fe, string_view statement, text_span span);
// The refusal of a class or interface statement (CLASS, METHOD, END CLASS,
// ...) naming its words; empty for any other statement.
string_view pb_class_statement_message(pb_frontend* fe, string_view statement);
// Reports each line outside every routine that holds a statement (which no
// routine would run) rather than a declaration, record, equate, macro or
// metastatement; the branches of #IF that are not compiled are passed over.
comp_status pb_check_module_lines(comp_status* status, pb_frontend* fe);
// Lowers the statements of one line, split at its top-level ":" separators.
// A single-line IF takes every statement after it on the line.
comp_status pb_lower_statements(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span);
// A line of a body or of a macro's body (`line_text(first)`) that begins
// what stands outside the routines only (a TYPE, UNION or ENUM block, a
// MACRO, TYPEDEF or DECLARE, a block of foreign code): refused once at
// `span`, naming what is written, and `*last` is the last of the lines
// `first` .. `end` - 1 its block takes (`end` when none closes it), which
// are passed over. False, with nothing reported, for any other line.
bool pb_refuse_module_only_form(comp_status* status, pb_frontend* fe, u64 first, u64 end,
                                const std::function<string_view(u64)>& line_text, text_span span, u64* last);

// Forgets every known-constant value of the routine's variables, so that a
// read after a jump or a call loads the variable.
void pb_forget_known_values(pb_lower_ctx* ctx);
// A stack slot made in the routine's entry block, whatever block is current.
ir_value pb_emit_entry_alloca(pb_lower_ctx* ctx, const ir_type* type, const text_span* span);
// Emits a load of `type` from `address` in the current block.
ir_value pb_load(pb_lower_ctx* ctx, const ir_value& address, ir_type type, text_span span);
// Emits a call of the named run-time routine in the current block and
// returns the call's result value.
ir_value pb_call_routine(pb_lower_ctx* ctx, const char* routine, ir_type result,
                         std::initializer_list<ir_value> args, const text_span* span);
// The value as an i64: itself when it is one, else a cast of it.
ir_value pb_as_i64(pb_lower_ctx* ctx, const ir_value* value, const text_span* span);
// True for variables whose slot holds a plain integer (the integer kinds and
// untyped pointers, not a CUR's scaled amount): the variables whose slot
// BIT changes straight.
bool pb_var_holds_integer(const pb_var* var);
// Data address of a variable: its storage, or for a BYREF variable the
// address loaded from it. False when the variable has no storage.
bool pb_var_data_address(pb_lower_ctx* ctx, pb_var* var, const text_span* span, ir_value* out);

// IF, ELSEIF, ELSE, END IF.
comp_status pb_lower_if(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_elseif(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_else(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_end_if(comp_status* status, pb_lower_ctx* ctx, const text_span* span);

// WHILE/WEND, DO/LOOP, EXIT and ITERATE.
comp_status pb_lower_while(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_wend(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
comp_status pb_lower_do(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_exit_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span);
comp_status pb_lower_iterate_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                  const text_span* span);
// FOR and NEXT.
comp_status pb_lower_for(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_next(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);

// Labels, GOTO, GOSUB, RETURN, ON GOTO/GOSUB, EXIT FUNCTION/SUB and CALL.
comp_status pb_lower_goto(comp_status* status, pb_lower_ctx* ctx, const string_view* label, const text_span* span);
comp_status pb_lower_gosub(comp_status* status, pb_lower_ctx* ctx, const string_view* label, const text_span* span);
comp_status pb_lower_label(comp_status* status, pb_lower_ctx* ctx, const string_view* name, const text_span* span);
comp_status pb_lower_on_goto_or_gosub(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span, u8 is_gosub);
comp_status pb_lower_return(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_exit_function(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span);

// Error handling around the statements of a routine (see pb_routine_state).
// Before the body of a routine that holds an ON ERROR statement: resume
// points from its first statement on, so a RESUME written above the ON
// ERROR line (in a handler placed there) finds the statement that failed.
comp_status pb_begin_on_error_routine(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// Before every body statement: its resume point.
comp_status pb_begin_resume_point(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// A control line's test: the condition of IF, ELSEIF, WHILE, DO or LOOP,
// one item of a CASE, the bounds of FOR. It is a resume point of its own:
// RESUME NEXT after an error in it goes on at `otherwise` as if the test
// were false (the next ELSEIF, ELSE or CASE is tried; a loop ends without
// running its body again), and after an error in the rest of the line
// (the statements of a single-line IF) at the next statement of the body.
// `test` lowers the test and leaves its result for the branch the caller
// makes afterwards; `otherwise` is where the false test goes.
comp_status pb_begin_control_test(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
comp_status pb_end_control_test(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* otherwise,
                                const text_span* span);
template <typename Test>
comp_status pb_control_test(comp_status* status, pb_lower_ctx* ctx, const text_span* span, ir_basic_block* otherwise,
                            Test&& test) {
  KX_TRY(pb_begin_control_test(status, ctx, span));
  KX_TRY(test());
  return pb_end_control_test(status, ctx, otherwise, span);
}
// After the body: the routine's end as the last resume point, the RESUME
// dispatch blocks and the blocks GOTOs out of TRY blocks go through.
comp_status pb_finish_error_handling(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// When the routine is done, if it armed a handler: its entry notes the
// depth of the thread's TRY handlers, and every way out of it puts that
// depth back and drops its ON ERROR handler.
comp_status pb_finish_handlers(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// A jump out of the TRY blocks opened after the first `depth` of them (EXIT
// or ITERATE of a loop): puts back the handler depth the outermost of them
// noted.
void pb_emit_try_exits(pb_lower_ctx* ctx, u64 depth, const text_span* span);
// A label line: a numeric label becomes the line number that ERL reports,
// and the TRY parts and FOR bodies open there are noted for the label
// check.
comp_status pb_note_label(comp_status* status, pb_lower_ctx* ctx, pb_label* label);
comp_status pb_lower_call_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span);
// Fills the GOSUB dispatch block at the routine's end (nothing without one).
comp_status pb_finish_gosub_dispatch(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// At each way out of a routine that uses GOSUB: frees its stack of return
// points when that moved to the heap.
comp_status pb_emit_gosub_release(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// The GOSUB depth of this point, in `kept`, for the TRY's record to keep:
// `handler` starts by putting back the depth the record it comes from
// kept, so an error that reaches the handler leaves the GOSUBs made since.
// 0 and nothing in the handler when the routine uses no GOSUB.
comp_status pb_keep_gosub_depth(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* handler,
                                const text_span* span, ir_value* kept);
// The routine's label of the name (case ignored), or null.
pb_label* pb_find_label(pb_lower_ctx* ctx, string_view name);
// The label row of a name, made (with a new block) on first mention.
pb_label* pb_find_or_add_label(pb_lower_ctx* ctx, const string_view* name);
// The label a jump names (made on its first mention), the jump noted for
// the label check. `target` (may be null) receives the block the jump goes
// to: the label's own, or for a GOTO inside TRY blocks one that puts back
// the handler depth of those it leaves on its way there.
comp_status pb_jump_label(comp_status* status, pb_lower_ctx* ctx, const string_view* label_text,
                          const text_span* span, pb_jump_kind kind, pb_label** out, ir_basic_block** target = nullptr);

// SELECT CASE; `as_long` (SELECT CASE AS LONG) converts the selector as a
// store into a LONG does before the tests.
comp_status pb_lower_select_case(comp_status* status, pb_lower_ctx* ctx, const string_view* selector,
                                 const text_span* span, bool as_long = false);
comp_status pb_lower_case(comp_status* status, pb_lower_ctx* ctx, const string_view* text, const text_span* span);
comp_status pb_lower_case_else(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
comp_status pb_lower_end_select(comp_status* status, pb_lower_ctx* ctx, const text_span* span);

// Assignment, INCR, DECR and SWAP.
comp_status pb_lower_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                const text_span* span);
comp_status pb_lower_incr_decr(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span);
comp_status pb_lower_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* operands,
                          const text_span* span);
// SHIFT LEFT|RIGHT and ROTATE LEFT|RIGHT of an integer variable, element or
// field by a count.
comp_status pb_lower_shift_rotate(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                  const text_span* span);

// A statement the dispatcher lowers inline, which takes the whole trimmed
// line: the MID$ assignment form sets `taken` when the line has its shape;
// otherwise the dispatcher goes on.
comp_status pb_lower_mid_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span, bool* taken);

// RANDOMIZE, ASSERT, SETATTR, END, MOUSEPTR and PROCESS.
comp_status pb_lower_randomize_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                         const text_span* span);
comp_status pb_lower_assert_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span);
comp_status pb_lower_setattr_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span);
comp_status pb_lower_end_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span);
comp_status pb_lower_process_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span);

// ON ERROR GOTO, RESUME, ERROR n, ERRCLEAR and the TRY group (TRY, CATCH, FINALLY, END TRY).
comp_status pb_lower_on_error_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span);
comp_status pb_lower_resume_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span);
comp_status pb_lower_error_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span);
comp_status pb_lower_errclear_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span);
comp_status pb_lower_try_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span);

// WITH and END WITH; the record's name written before every ".field" of a
// statement inside them (`out` is the statement itself when it has none; a
// ".field" outside every WITH, or of no record of them, is reported).
comp_status pb_lower_with(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_end_with(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_with_rewrite(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            string_view* out);

// LSET/RSET, BEEP, MSGBOX, SHELL, TYPE SET, CLEAR and BIT SET/RESET/TOGGLE.
comp_status pb_lower_lset_rset_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                         const text_span* span);
comp_status pb_lower_beep_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span);
comp_status pb_lower_msgbox_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span);
comp_status pb_lower_shell_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span);
comp_status pb_lower_type_set_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span);
comp_status pb_lower_clear_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span);
comp_status pb_lower_bit_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span);

// Console INPUT; DATA, READ and RESTORE; ERASE and REDIM.
comp_status pb_lower_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span);
comp_status pb_lower_data_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span);
comp_status pb_lower_read_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span);
comp_status pb_lower_restore_statement(comp_status* status, pb_lower_ctx* ctx, const text_span* span);
// At the routine's end: its DATA table and read position, when a READ or
// RESTORE of the routine uses them.
comp_status pb_emit_data_table(comp_status* status, pb_lower_ctx* ctx);
comp_status pb_lower_erase(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);
comp_status pb_lower_redim(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span);

}  // namespace korvex
