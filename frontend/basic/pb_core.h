// BASIC (DE/ZOROZ) front end, core records: the records that every layer of the
// BASIC front end shares (types, lines, routines, values, variables, the
// per-source and per-routine contexts), type text, text scanning and diagnostics.
//
// Everything here works straight on statement text: there is no token stream
// for lines and no syntax tree. A routine is lowered line by line; each
// expression is tokenized on demand and evaluated at once into a `pb_value`
// (a folded constant, an IR value, or both).
//
// Every record, name copy and vector lives in the IR module's arena and is
// released with it. User errors are diagnostics of code 10001 in category
// "frontend/pb_frontend"; reporting returns ok and the compile fails later
// because the sink holds an error.
//
// Views and spans are passed by value. An operation that can fail returns
// its comp_status and writes its result through an out-parameter; the
// others return their result.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/basic/pb_containers.h"
#include "frontend/basic/pb_type.h"
#include "frontend/basic/pb_scan.h"
#include "ir/ir.h"
#include "ir/ir_builder.h"
#include "support/byte_buffer.h"
#include "support/diagnostics.h"
#include "support/hash_map.h"
#include "support/source_manager.h"
#include "support/status.h"
#include "support/string_view.h"
#include "support/vector.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Source lines, macros, routines and module-level declarations
// ---------------------------------------------------------------------------

struct pb_line {
  string_view text;  // comment-free, continuations joined, trimmed, never empty
  text_span span;    // its place: an included line's in its own file
  u32 include_depth;  // 0 for the source's own lines, n for a file included n deep
  // The line stands in a branch of #IF that is not compiled, as the
  // declaration scan judged it in source order (for an #IF, #ELSEIF, #ELSE
  // or #ENDIF line: the lines after it).
  u8 skipped;
  // The equates the line defines were recorded before the scan: it stands
  // outside every #IF, and every condition knows them.
  u8 equates_read;
  // The line heads a THREAD FUNCTION or THREAD SUB (the word THREAD is
  // taken off its text by the declaration scan).
  u8 thread_header;
};

struct pb_macro {
  string_view name;
  vector params;      // string_view
  vector temps;       // string_view, the MACROTEMP names
  vector body_lines;  // string_view
  vector body_spans;  // text_span: where each body line stands
};

struct pb_param {
  string_view name;
  text_span span;  // where the header writes the name (empty when unknown)
  pb_type type;
  u8 by_reference;
  u8 optional;
  u8 has_default;
  string_view default_text;
};

// An array parameter is written "name()" and takes a whole array.
inline bool pb_param_is_array(const pb_param* p) {
  return p->name.length >= 2 && p->name.data[p->name.length - 1] == ')';
}
// The name of an array parameter without its "()", as the body writes it.
string_view pb_param_array_name(const pb_param* p);

struct pb_routine {
  string_view name;
  pb_type return_type;
  vector params;          // pb_param
  u64 header_line;
  u64 first_body_line;    // all bits set for a DECLARE
  u64 end_line;           // index of the END line; all bits set for a DECLARE
  text_span span;
  u8 is_sub;
  u8 declare_only;
  string_view library;
  string_view alias;
  u8 by_ordinal;
  i64 ordinal;
  u8 exported;  // the header holds the word EXPORT after the name
  u8 takes_more;  // the parameter list ends in VARARG: further arguments may follow
  u8 runs_on_thread;  // a THREAD FUNCTION or THREAD SUB: THREAD CREATE starts it
  // The compiler's own routine that gives the GLOBALs declared outside every
  // routine the values of their initializers; it has no lines of its own.
  u8 initializes_globals;
};

// Where a numeric equate written as an expression stands: its value is read
// once, after the declaration scan, by the expression reader.
enum pb_equate_fold : u8 {
  PB_EQUATE_SETTLED = 0,       // the value is what has_int / has_float / has_text say
  PB_EQUATE_PENDING = 1,       // text_value is still to be read as a number
  PB_EQUATE_FOLDING = 2,       // being read now: a value that reaches its own name is no constant
  PB_EQUATE_NOT_CONSTANT = 3,  // text_value is no constant expression
  PB_EQUATE_PENDING_TEXT = 4,  // a text equate whose text_value is still to be read as a text
};

struct pb_equate {
  string_view name;
  i64 int_value;
  double float_value;  // the value of a numeric equate that reads as a float (%HALF = %N / 2)
  string_view text_value;
  u8 has_int;
  u8 has_float;
  u8 has_text;
  pb_equate_fold fold;
  u8 text_folded;  // text_value is the value read from the text as written
  u8 sigil;        // '%' or '$' as the definition writes it; 0 for CONST, ENUM and #DEFINE
  u8 divides_by_zero;  // the value read as written divides by zero
  // Index + 1 of the line that defines it, 0 for the predefined equates and
  // those met while a routine is lowered: a condition of #IF sees only the
  // equates defined above it (pb_frontend::equate_horizon).
  u64 defined_at;
  text_span span;  // the defining line
};

struct pb_typedef {
  string_view name;
  pb_type type;
};

struct pb_udt_field {
  string_view name;
  pb_type type;
  i64 offset;
  i64 size;
};

struct pb_udt {
  string_view name;
  vector fields;  // pb_udt_field
  u64 size;       // multiple of 8
};

struct pb_hook {
  string_view hooked_name;
  string_view handler;
};

struct pb_asm_text {
  string_view text;  // every line followed by CR LF, NUL-terminated
  u64 first_line;
};

struct pb_import_row {
  string_view library;
  string_view symbol;
  string_view routine_name;
  u16 ordinal;
  u8 by_ordinal;
};

// A line that holds a GLOBAL statement.
struct pb_global_line {
  u64 index;           // in the front end's lines
  u8 module_level;     // outside every routine
  u8 has_initializer;  // one of its GLOBAL statements has "= value"
};

struct pb_global_row {
  string_view name;
  ir_type type;
};

// ---------------------------------------------------------------------------
// Values and variables
// ---------------------------------------------------------------------------

enum pb_value_kind : u32 {
  PB_VALUE_INVALID = 0,
  PB_VALUE_INT = 1,
  PB_VALUE_FLOAT = 2,
  PB_VALUE_STRING = 3,
  PB_VALUE_WSTRING = 4,
  PB_VALUE_POINTER = 5,
};

struct pb_value {
  pb_value_kind kind;
  ir_value ir;
  u8 has_ir;
  u8 owned;  // fresh run-time string or VARIANT: the consumer takes it over or frees it
  u8 is_int_const;  // a constant integer: `int_value` holds it
  i64 int_value;
  u8 is_bool;
  u8 is_float_const;  // a constant float: `float_value` holds it
  double float_value;
  u8 is_string_const;  // a constant text: `text` holds it
  string_view text;
  u8 is_pointer_const;  // a constant pointer: the variable `pointer_target`, element `pointer_index`
  string_view pointer_target;
  i64 pointer_index;
  // Where the value was read from: the data address of the variable (for
  // a BYREF variable the caller's variable, for a GLOBAL its global); all
  // zero when the value was not read from a variable.
  ir_value address;
  // the type of the variable at `address`, or of the record field the
  // value was read from (a field read sets no address)
  pb_type_kind address_kind;
  i64 address_length;  // its fixed length (STRINGZ * n and the like), 0 when none
  u8 has_address;    // set with `address` by the statement layers that need it
  u8 is_udt_address;
  // A float read from a CUR place: its amount. A VARIANT assigned it keeps
  // it as a currency amount.
  u8 is_cur;
  u8 is_variant;
  u8 is_wstring;  // a text (kind 3) of a WSTRING, held as UTF-8: it counts UTF-16 units (pb_wstring.h)
  // A floating value of SINGLE precision (read from a SINGLE place,
  // returned as SINGLE, made by CSNG, or computed from such values and
  // integers): written as text in 7 significant digits instead of 15.
  u8 is_single;
  string_view udt_name;
  // The exact form of an amount, the amount times PB_CUR_FACTOR, beside its
  // float: `cur_scaled` (i64 IR) for a CUR amount read from a CUR place or
  // made by CUR arithmetic, `cur_scaled_value` for an amount known while
  // compiling (a CUR constant, or a decimal literal of at most four places).
  u8 has_cur_scaled;
  u8 has_cur_scaled_value;
  ir_value cur_scaled;
  i64 cur_scaled_value;
  // The variable the value was read from (set with `address`), or the array
  // whose element it is (`from_element`, with the element's place in
  // `element_position`): where an argument lent to a BYREF parameter as a
  // temporary is stored back when the routine returns.
  struct pb_var* read_from;
  u8 from_element;
  ir_value element_position;
  // The record field the value was read from, with the field's address:
  // an argument lent to a BYREF parameter is that field itself, or a
  // temporary stored back into it when the routine returns.
  const struct pb_udt_field* from_field;
  ir_value field_address;
  // A record written in its own parentheses, `(r)`: an expression, which a
  // BYREF record parameter does not take.
  u8 in_parentheses;
  // The operand as written in the source (a name, a call, `(r)`, `s + t`)
  // when the expression parser made the value; empty otherwise. A value of
  // the wrong kind is refused at it, naming it.
  string_view written;
};

struct pb_const_cell {
  u8 known;
  i64 value;
};

struct pb_field_value {
  string_view name;
  u8 known;
  i64 value;
};

// One dimension of a fixed array of several: its lower bound and the
// positions it spans (upper bound + 1), both counted after `shift`.
struct pb_array_dim {
  i64 lower;
  i64 extent;
  i64 shift;  // added to the dimension's subscripts: minus a negative lower bound as declared, else 0
};
inline constexpr u32 PB_ARRAY_MAX_DIMENSIONS = 8;

struct pb_var {
  string_view name;
  pb_type type;
  ir_value storage;
  u8 has_storage;
  // The values the variable is known to hold while it is lowered (a variable
  // without storage yields them; see pb_var_value).
  u8 has_const_int;  // `int_value` holds it
  i64 int_value;
  u8 has_const_float;  // `float_value` holds it
  double float_value;
  u8 has_const_text;  // `text` holds it
  string_view text;
  u8 has_const_pointer;  // the variable `pointer_target`, element `pointer_index`
  string_view pointer_target;
  i64 pointer_index;
  vector array_cells;   // pb_const_cell
  vector field_values;  // pb_field_value
  u8 is_dynamic_array;
  ir_value array_data;
  ir_value array_count;
  i64 lower_bound;
  i64 element_size;
  u8 by_reference;
  u8 is_global;
  u8 is_constant;  // a CONST of the routine: no statement stores into it
  // Arrays (kind 12). A dynamic array keeps its lower bound at run time in
  // the slot (or GLOBAL's global) `array_lower` beside `array_data` and
  // `array_count`; a fixed array has `element_count` elements in its
  // storage, whose lower bound is the constant `lower_bound`.
  ir_value array_lower;
  u64 element_count;
  // A fixed array of more than one dimension: `rank` dimensions (0 or 1:
  // one), each with its lower bound and the positions it spans (upper
  // bound + 1, from subscript 0 on); the elements lie by the last
  // subscript first. The first dimension's lower bound is `lower_bound`.
  u32 rank;
  const pb_array_dim* dims;
  // A fixed array declared with a negative lower bound ("DIM a(-3 TO 4)")
  // is kept as the array of the same elements from subscript 0: every
  // subscript of its first dimension has this added where it is used, and
  // LBOUND and UBOUND have it taken off again. 0 for every other array.
  i64 subscript_shift;
  // An array parameter: the word of the caller's descriptor that says
  // whether the array lent has fixed bounds (1) or is dynamic (0); id 0
  // for every other array, whose kind is known while compiling.
  ir_value array_fixed;
};

// Whether a double has an i64 value when cut toward zero: not a NaN, and
// within [-2^63, 2^63).
inline bool pb_double_fits_i64(double d) { return d >= -9223372036854775808.0 && d < 9223372036854775808.0; }
// A float constant as an integer: truncated toward zero, as the run-time
// conversion does. Out-of-range and NaN doubles have no i64 value (the
// conversions refuse them); they become 0 rather than undefined behaviour
// in the compiler itself.
inline i64 pb_double_to_i64(double d) { return pb_double_fits_i64(d) ? static_cast<i64>(d) : 0; }

// IR operands of the two constants the front end makes most: an i64, and
// the null pointer.
inline ir_value pb_i64_const(i64 value) {
  ir_value v{};
  ir_type t{IR_TYPE_I64, 64, 1};
  ir_value_make_const_int(&v, &t, value);
  return v;
}
inline ir_value pb_null_ptr() {
  ir_value v{};
  ir_type t{IR_TYPE_PTR, 64, 0};
  ir_value_make_const_int(&v, &t, 0);
  return v;
}

// True when the value carries the address it was read from: a temporary
// (a slot, a loaded reference) or the address of a GLOBAL's global.
inline bool pb_value_has_address(const pb_value* value) {
  return value->address.kind == IR_VALUE_GLOBAL || (value->address.kind == IR_VALUE_TEMP && value->address.id != 0);
}

// True for a text (a string or wide string, not a VARIANT, whose kind is
// known only at run time).
inline bool pb_value_is_text(const pb_value* value) {
  return (value->kind == PB_VALUE_STRING || value->kind == PB_VALUE_WSTRING) && !value->is_variant;
}

// ---------------------------------------------------------------------------
// Contexts
// ---------------------------------------------------------------------------

// A file #INCLUDE read: its id in the source manager, and the line that
// included it (in the source, or in another included file).
struct pb_include_site {
  u32 file_id;
  text_span included_at;
};

struct pb_name_table;  // pb_names.h

// One BASIC source. Made zeroed and set up by the front end's entry, which
// also initialises the vectors that the passes below do not initialise
// themselves (lines, macros, globals, exports, asm texts, imports).
struct pb_frontend {
  const source_file* source;
  // Where the files #INCLUDE reads are kept, each under its own id, so that
  // a line of one has its own place; null: an included line stands at the
  // line that included it.
  source_manager* sources;
  vector include_sites;  // pb_include_site, made on the first #INCLUDE
  diagnostic_sink* diagnostics;
  ir_module* module;
  vector lines;      // pb_line, filled by pb_collect_lines
  vector routines;   // pb_routine
  vector typedefs;   // pb_typedef
  vector udts;       // pb_udt
  vector equates;    // pb_equate
  vector macros;     // pb_macro
  vector globals;    // pb_global_row
  vector exports;    // pb_routine*
  vector asm_texts;  // pb_asm_text
  vector imports;    // pb_import_row
  u8 is_dll;
  u32 string_counter;  // ".pb.str.%u" numbers, carried across routines
  u32 equate_folds_open;  // equates being folded inside one another (names written further down)
  u8 hooks_on;         // "#DEBUG HOOKS ON"
  // OPTION EXPLICIT or #DIM ALL outside the routines: every variable must
  // be declared before it is used.
  u8 explicit_declarations;
  vector hooks;        // pb_hook
  void* extension;     // state of the statement and builtin layers
  // Routine lookup by lower-cased name (value: index + 1 of the first
  // routine of that name), extended on lookup with the routines pushed
  // since; made on first use in the module's arena.
  hash_map routine_index;
  u64 routines_indexed;
  // The same for equates: lower-cased name -> index + 1 of its first record.
  hash_map equate_index;
  u64 equates_indexed;
  // The GLOBAL lines outside blocks of another language, in order; made
  // when the first routine is lowered.
  vector global_lines;  // pb_global_line
  u8 global_lines_made;
  // Name of the routine that runs the module-level GLOBAL initializers,
  // called first by every routine the program can be entered at; empty
  // when there are none.
  string_view global_init;
  // Records that live only while one routine is lowered (its variables,
  // frames, labels, argument lists); emptied after each routine. Nothing
  // the IR refers to is carved from it. Null: the module's arena.
  arena* scratch;
  // The type texts of declarations refused for naming no type, with the
  // line each stands on: a line read more than once (a GLOBAL line that
  // every routine declares) is reported once. Made on the first refusal.
  vector refused_types;  // pb_refused_type
  // While the declarations are scanned, a pointer type may point at a
  // TYPE, UNION or TYPEDEF declared further down or being declared (`nx AS
  // Node PTR` inside TYPE Node): such pointees are noted here and read when
  // the scan is done (pb_resolve_pending_pointees). Made on the first one.
  u8 scanning_declarations;
  vector pending_pointees;  // pb_pending_pointee
  // The names of the files #INCLUDE ONCE has read (made on first use).
  vector included_once;  // string_view
  // While a condition of #IF is read: index + 1 of its line. Equates
  // defined on that line or below it are not found (an equate defined
  // further down is undefined there, as the scan in source order saw it);
  // 0 while no condition is read.
  u64 equate_horizon;
  // The names defined outside the routines (routines, macros, GLOBALs,
  // records): one definition each (pb_names.h). Made by the declaration
  // scan.
  pb_name_table* module_names;
};

struct pb_refused_type {
  text_span line;
  string_view text;
};

// A pointee named before its declaration: `element`, the pointer type's
// own record of it, is filled in once the name is known.
struct pb_pending_pointee {
  pb_type* element;
  string_view name;  // as written, in the line's text
  text_span line;
};

// File numbers are literals #1 to #16 of a statement.
inline constexpr u64 PB_MAX_FILE_NUMBER = 16;

// What the routine's statements do with one file number: an OPEN of it, and
// the first other statement or function that names it. A number the
// routine names but never opens is refused at that statement: file numbers
// belong to the routine that opens them.
struct pb_file_number {
  u8 opened;
  u8 named;
  text_span first_named;
};

// One routine being lowered. Made zeroed by the routine lowering.
struct pb_lower_ctx {
  pb_frontend* fe;
  pb_routine* routine;  // null outside a routine
  ir_builder builder;
  ir_function* function;
  ir_basic_block* entry_block;
  vector vars;       // pb_var copies in creation order
  hash_map var_map;  // name -> live pb_var*
  u32 block_counter;
  u32 string_counter;
  string_view name_prefix;
  // Used by the library-statement layer only. The routine's file numbers
  // are one array of PB_MAX_FILE_NUMBER i64 cells, the handle of number n at
  // index n - 1 (0: not open), made and cleared in the entry block by the
  // first file statement (its id 0 until then): whether a number is open is
  // a fact of the run, which every statement of the routine reads there.
  ir_value file_cells;
  pb_file_number file_numbers[PB_MAX_FILE_NUMBER + 1];  // index 0 unused
  // File numbers as written ("#17", "#F", folded) that a refused OPEN of
  // the routine named: its message is the only one about them, so later
  // statements on them fail without another.
  std::vector<std::string> refused_file_numbers;
  u8 in_asmdata;
  byte_buffer asmdata;
  string_view asmdata_block;
  text_span asmdata_span;  // the line that opened the ASMDATA block
  void* extension;  // state of the statement and builtin layers
  // The statement being lowered, a view into its line: a place written at
  // its end ends it, and text after such a place is the statement's
  // leftover.
  string_view statement;
};

// ---------------------------------------------------------------------------
// Text scanning and keyword matching
// ---------------------------------------------------------------------------

bool pb_is_space(u8 c);
bool pb_is_ident_start(u8 c);
bool pb_is_ident_part(u8 c);
u8 pb_ascii_lower(u8 c);
u8 pb_ascii_upper(u8 c);

string_view pb_trim(string_view text);
string_view pb_trimmed_string_sv(string_view text, bool left, bool right);
string_view pb_scan_ident(string_view* cursor);

bool pb_sv_ieq(string_view a, string_view b);
bool pb_sv_ieq_cstr(string_view text, const char* keyword);
bool pb_starts_with_i(string_view text, const char* keyword);
bool pb_keyword_boundary_after(string_view text, u64 position);
bool pb_starts_with_keyword(string_view text, const char* keyword);
string_view pb_after_keyword(string_view text, const char* keyword);
bool pb_is_keyword_line(string_view text, const char* keyword);

string_view pb_strip_comment(string_view physical_line);

// True for a GLOBAL memory statement (GLOBAL ALLOC, FREE, LOCK, UNLOCK,
// SIZE, HANDLE, FLAGS); a line whose word after the pair is AS declares a
// variable of that name ("GLOBAL size AS LONG").
bool pb_is_global_memory_statement(string_view line);

string_view pb_arena_sv(arena* a, string_view text);
string_view pb_arena_cstr(pb_frontend* fe, const char* text);
string_view pb_join_sv(arena* a, string_view left, string_view right);
string_view pb_upper_sv(arena* a, string_view text);
string_view pb_lower_sv(arena* a, string_view text);
string_view pb_i64_to_sv(arena* a, i64 value);

// A decimal integer with an optional sign; *ok is false for any other text
// and for one past the 64-bit signed range.
i64 pb_parse_i64_sv(string_view text, bool* ok);
// Decimal digits alone, up to 2^64 - 1 (data directives write such values).
u64 pb_parse_u64_sv(string_view text, bool* ok);
double pb_parse_double_sv(string_view text, bool* ok);

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

inline constexpr u32 PB_DIAG_CODE = 10001;
inline constexpr u32 PB_DIAG_STUB_CODE = 10004;

comp_status pb_diag_ex(comp_status* status, pb_frontend* fe, text_span span, u32 code, const char* message);
comp_status pb_diag(comp_status* status, pb_frontend* fe, text_span span, const char* message);
comp_status pb_diag_fn(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message);
comp_status pb_diag_fn_ex(comp_status* status, pb_lower_ctx* ctx, text_span span, u32 code, const char* message);
// Reports a user error like pb_diag_fn and then returns status 5
// (STATUS_REPORTED) with the message, so that the operation that found the
// error stops and its callers stop with it instead of going on with a value
// that does not exist. The expression evaluator, the conversions, the stores
// and the declaration statements report this way; a statement handler that
// gets status 5 back knows the diagnostic is already recorded and may go on
// with the next statement.
comp_status pb_report(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message);
// The same, with the name the message concerns after it: message 'name'.
comp_status pb_diag_named(comp_status* status, pb_frontend* fe, text_span span, const char* message,
                          string_view name);
comp_status pb_report_named(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* message,
                            string_view name);
// The same with a message made for the occasion: the diagnostic and the
// status keep the text, so it is copied into the module's arena first.
comp_status pb_report_named(comp_status* status, pb_lower_ctx* ctx, text_span span, const std::string& message,
                            string_view name);
// The end of a statement: `left` is the text of the statement (a view into
// its line) that its reader did not take. Nothing may stand there: text
// left is refused at its column, naming it, with `message` ("END TYPE takes
// nothing after it") or the general one; the status is then
// STATUS_REPORTED. Every reader that stops before its statement's end
// hands what it left here.
comp_status pb_check_statement_end(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                                   const char* message = nullptr);
extern const char PB_TEXT_AFTER_STATEMENT[];
// Whether text a reader stopped before begins as a further word would (a
// name, a number, a quoted text), not as an operator or separator that
// continues what was read.
bool pb_begins_word(string_view left);
comp_status pb_check_statement_end(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                                   const std::string& message);
// The same for a scan that goes on past the refused line (the declaration
// scan, the MACRO blocks): true when text was left and refused; *status
// stays ok after the report and fails only when the report could not be
// made.
bool pb_statement_left_text(comp_status* status, pb_frontend* fe, text_span statement, string_view left,
                            const std::string& message);
// True when the sink holds more errors than `before`.
inline bool pb_errors_reported(const pb_frontend* fe, u64 before) {
  return fe && fe->diagnostics && fe->diagnostics->error_count > before;
}
comp_status pb_stmt_stub(comp_status* status, pb_lower_ctx* ctx, text_span span, const char* statement);
comp_status pb_diag_note(comp_status* status, pb_frontend* fe, text_span span, u32 code, const char* message,
                         const char* note);
// pb_diag_fn for a message made at compile time; it must outlive the sink
// (a module-arena text).
comp_status pb_diag_text(comp_status* status, pb_frontend* fe, text_span span, string_view message);
comp_status pb_diag_fn_text(comp_status* status, pb_lower_ctx* ctx, text_span span, string_view message);
// After an error on a line of macro `name`'s body: a note naming the use
// at `use` that expanded it ("expanded from macro Name at prog.bas:6").
comp_status pb_note_macro_use(comp_status* status, pb_frontend* fe, string_view name, text_span use);
// Where `text` stands in the source: its own span when it is a view into
// the source's text, else `elsewhere` (a line joined from several, an
// included file's line, a text made by the compiler).
text_span pb_span_of(const pb_frontend* fe, string_view text, text_span elsewhere);

}  // namespace korvex
