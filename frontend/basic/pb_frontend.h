// BASIC (DE/ZOROZ) front end, core: the records that every layer of the
// BASIC front end shares, and the operations of the core that the statement,
// builtin and library-statement layers call.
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

#include "frontend/basic/pb_containers.h"
#include "frontend/basic/pb_type_kind.h"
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
// Types
// ---------------------------------------------------------------------------

struct pb_type {
  pb_type_kind kind;
  ir_type ir;           // i64, f64 or ptr
  string_view name;     // UDT name (13) or container run-time stem (23)
  pb_type* element;     // array element type (12), UDT element of a container (23)
  i64 fixed_length;     // n of STRING * n, STRINGZ * n, ...; 0 when none
};

// ---------------------------------------------------------------------------
// Source lines, macros, routines and module-level declarations
// ---------------------------------------------------------------------------

struct pb_line {
  string_view text;  // comment-free, continuations joined, trimmed, never empty
  text_span span;    // an included line has the span of the #INCLUDE line
  u32 include_depth;  // 0 for the source's own lines, n for a file included n deep
};

struct pb_macro {
  string_view name;
  vector params;      // string_view
  vector temps;       // string_view, the MACROTEMP names
  vector body_lines;  // string_view
};

struct pb_param {
  string_view name;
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
  // The compiler's own routine that gives the GLOBALs declared outside every
  // routine the values of their initializers; it has no lines of its own.
  u8 initializes_globals;
};

// Where a numeric equate written as an expression stands: its value is read
// once, after the declaration scan, by the expression reader.
enum pb_equate_fold : u8 {
  PB_EQUATE_SETTLED = 0,       // the value is what has_int / has_text say
  PB_EQUATE_PENDING = 1,       // text_value is still to be read as a number
  PB_EQUATE_FOLDING = 2,       // being read now: a value that reaches its own name is no constant
  PB_EQUATE_NOT_CONSTANT = 3,  // text_value is no constant expression
  PB_EQUATE_PENDING_TEXT = 4,  // a text equate whose text_value is still to be read as a text
};

struct pb_equate {
  string_view name;
  i64 int_value;
  string_view text_value;
  u8 has_int;
  u8 has_text;
  pb_equate_fold fold;
  u8 text_folded;  // text_value is the value read from the text as written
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

// One BASIC source. Made zeroed and set up by the front end's entry, which
// also initialises the vectors that the passes below do not initialise
// themselves (lines, macros, globals, exports, asm texts, imports).
struct pb_frontend {
  const source_file* source;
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
  // Used by the library-statement layer only.
  vector file_slots;  // ir_value per file number
  u8 in_asmdata;
  byte_buffer asmdata;
  string_view asmdata_block;
  text_span asmdata_span;  // the line that opened the ASMDATA block
  void* extension;  // state of the statement and builtin layers
};

// ---------------------------------------------------------------------------
// Expression tokenizer
// ---------------------------------------------------------------------------

enum pb_token_kind : u32 {
  PB_TOK_END = 0,
  PB_TOK_NAME = 1,
  PB_TOK_NUMBER = 2,
  PB_TOK_STRING = 3,
  PB_TOK_LPAREN = 4,
  PB_TOK_RPAREN = 5,
  PB_TOK_LBRACKET = 6,
  PB_TOK_RBRACKET = 7,
  PB_TOK_COMMA = 8,
  PB_TOK_DOT = 9,
  PB_TOK_AT = 10,
  PB_TOK_PLUS = 11,
  PB_TOK_MINUS = 12,
  PB_TOK_STAR = 13,
  PB_TOK_SLASH = 14,
  PB_TOK_BACKSLASH = 15,
  PB_TOK_AMP = 16,
  PB_TOK_EQ = 17,
  PB_TOK_NE = 18,
  PB_TOK_LT = 19,
  PB_TOK_LE = 20,
  PB_TOK_GT = 21,
  PB_TOK_GE = 22,
  PB_TOK_AND = 23,
  PB_TOK_OR = 24,
  PB_TOK_MOD = 25,
  PB_TOK_NOT = 26,
  PB_TOK_XOR = 27,
  PB_TOK_SHL = 28,
  PB_TOK_SHR = 29,
  PB_TOK_CARET = 30,
  PB_TOK_EQV = 31,
  PB_TOK_IMP = 32,
  PB_TOK_IS = 33,
  PB_TOK_LIKE = 34,
  PB_TOK_ALIKE = 35,
  PB_TOK_ROTATE = 36,
  PB_TOK_INVALID = 37,  // a byte that starts no token: no level takes it
};

struct pb_expr_token {
  pb_token_kind kind;
  string_view text;
  i64 int_value;
  double float_value;
  u8 is_float;
  u8 bad_digit;       // a number: &O or &B holds a digit its base lacks
  u8 doubled_quotes;  // a string: string_value holds "" pairs, each one quote
  string_view string_value;
};

struct pb_expr_lexer {
  pb_lower_ctx* ctx;
  string_view text;
  u64 pos;
  pb_expr_token token;
  text_span span;
  u32 depth;  // primaries open around the current one
};

// ---------------------------------------------------------------------------
// Types and type text
// ---------------------------------------------------------------------------

ir_type pb_ir_void();
ir_type pb_ir_i64();
ir_type pb_ir_f64();
ir_type pb_ir_ptr();
pb_type pb_type_int();
pb_type pb_type_string();
pb_type pb_type_pointer();
pb_type pb_type_invalid();
pb_type pb_type_from_kind(pb_type_kind kind);
ir_type pb_ir_from_pb_kind(pb_type_kind kind);
u64 pb_type_byte_size(const pb_type* type);
// The IR type an integer-like value of this type has in memory outside a
// variable's slot (a record field): its width from pb_type_byte_size,
// narrow widths unsigned, 8 bytes a plain i64.
ir_type pb_memory_int_type(const pb_type* type);
// What SIZEOF gives for a type: a TYPE or UNION record's size, else the
// storage size.
u64 pb_sizeof_type(pb_frontend* fe, const pb_type* type);
u64 pb_type_align(const pb_type* type);
u32 pb_global_type_byte_size(const pb_type* type);
// The integer kinds: BYTE, WORD, DWORD, INTEGER, LONG, QUAD and BOOL. Their
// values are i64 in IR whatever their width in memory.
bool pb_type_kind_is_integer(pb_type_kind kind);
// An integer kind or CUR (whose slot holds the amount times 10000).
bool pb_type_is_intlike(const pb_type* type);
// The bits an unsigned narrow kind keeps (BYTE 8, WORD 16, DWORD 32); 0 for
// every other kind. A variable of one holds its value modulo 2^bits, as a
// record field of the kind does.
u32 pb_unsigned_kind_bits(pb_type_kind kind);
// The value a variable of `kind` holds for `value`: cut to the kind's bits
// for an unsigned narrow kind, else `value` itself (in IR, or folded).
i64 pb_wrap_to_kind(pb_type_kind kind, i64 value);
ir_value pb_emit_wrap_to_kind(pb_lower_ctx* ctx, pb_type_kind kind, const ir_value& value, text_span span);
// The name without its type suffix (a view into `name`) and the suffix's type
// (kind 0 when there is none).
string_view pb_strip_suffix(string_view name, pb_type* out_type);
// The type of a variable that a statement creates without a declaration:
// the one its suffix names (w$ a STRING, n% an INTEGER), else the default
// integer type.
pb_type pb_implicit_type(string_view name);
comp_status pb_parse_type_text(comp_status* status, pb_frontend* fe, string_view text, text_span span,
                               pb_type* out);
// Whether the text names a type (a type word, a fixed text, a pointer, a
// container, a TYPEDEF or a TYPE), and which; pb_parse_type_text reads any
// other text as the default integer.
bool pb_type_text_names_type(pb_frontend* fe, string_view text, pb_type* out);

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

i64 pb_parse_i64_sv(string_view text, bool* ok);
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

// ---------------------------------------------------------------------------
// Passes run once per source by the entry
// ---------------------------------------------------------------------------

comp_status pb_collect_lines(comp_status* status, pb_frontend* fe);
// Appends the logical lines of `text` to `out`. Lines of the source get
// their place in it; lines of an included text (`included_at` set) the span
// of the line that included them, and their nesting depth.
comp_status pb_split_lines(comp_status* status, pb_frontend* fe, string_view text, const text_span* included_at,
                           u32 include_depth, vector* out);
comp_status pb_pre_scan_macros(comp_status* status, pb_frontend* fe);
// The pre-scan of the lines first .. count - 1 only (lines spliced in later).
comp_status pb_pre_scan_macro_lines(comp_status* status, pb_frontend* fe, u64 first, u64 count);
comp_status pb_scan_declarations(comp_status* status, pb_frontend* fe);
// Numeric equates whose value is written as an expression: the scan's last
// step reads every one as a constant (pb_fold_equates); a name's lookup
// reads one written later first (pb_fold_equate). A value that is no
// constant expression leaves the equate PB_EQUATE_NOT_CONSTANT.
comp_status pb_fold_equates(comp_status* status, pb_frontend* fe);
// An equate line of one name ("%NAME = value", "%EQUATE NAME = value",
// "$NAME = text"), and its recording: appended to the equates unless one of
// that name is there already. Any other line records nothing.
bool pb_is_equate_line(string_view text);
comp_status pb_record_equate_line(comp_status* status, pb_frontend* fe, string_view text);
void pb_fold_equate(pb_lower_ctx* ctx, pb_equate* e);
// `text` read as a constant integer expression outside any routine: true
// with its value when it folds to one.
bool pb_fold_constant_text(comp_status* status, pb_frontend* fe, string_view text, i64* value);
// `text` read as one constant expression outside any routine, its
// diagnostics kept apart: true when it reads without error; `out` then
// holds the value, which is a constant only where the reader folded it.
bool pb_read_constant(pb_frontend* fe, string_view text, pb_value* out);
// The same inside a routine: `text` is read in a context of its own, so the
// routine gets no code from it.
bool pb_fold_constant_int(pb_lower_ctx* ctx, string_view text, i64* value);

comp_status pb_parse_function_signature(comp_status* status, pb_frontend* fe, const pb_line* line,
                                        pb_routine* out);
comp_status pb_parse_routine_signature_text(comp_status* status, pb_frontend* fe, string_view text,
                                            const text_span* span, const char* keyword, u8 declare_only,
                                            pb_routine* out);
comp_status pb_parse_params(comp_status* status, pb_frontend* fe, string_view text, vector* out,
                            const text_span* span);

// ---------------------------------------------------------------------------
// Values, literals, blocks and lookups
// ---------------------------------------------------------------------------

pb_value pb_value_invalid();
pb_value pb_value_int_const(i64 value);
pb_value pb_value_float_const(double value);
pb_value pb_value_string_const(pb_lower_ctx* ctx, string_view text);
pb_value pb_value_pointer_const(string_view target, i64 index);

ir_value pb_make_string_literal(ir_value* out, pb_lower_ctx* ctx, string_view text);

bool pb_block_terminated(ir_basic_block* block);
ir_basic_block* pb_new_block(pb_lower_ctx* ctx, const char* hint);
// Run-time errors the arithmetic raises.
inline constexpr i64 PB_ERROR_OVERFLOW = 6;           // "Overflow"
inline constexpr i64 PB_ERROR_DIVISION_BY_ZERO = 11;  // "Division by zero"
// Raises run-time error `number` where `failed` (a bool) holds: the error
// goes to the armed handler; without one the lowering's code goes on after
// the test, in a fresh block, with the failure result its caller chose.
comp_status pb_emit_raise_if(comp_status* status, pb_lower_ctx* ctx, const ir_value& failed, i64 number,
                             text_span span);
string_view pb_make_label(string_view* out, pb_lower_ctx* ctx);
// A new block of the routine, named with a fresh label from pb_make_label.
ir_basic_block* pb_new_label_block(pb_lower_ctx* ctx);
comp_status pb_ensure_open_block(comp_status* status, pb_lower_ctx* ctx);
// Keeps the first failure of a step whose status the lowering goes on past
// (a store, or a record of the routine, that found no memory) with the
// builder's own record of failed emits; pb_lower_function fails the routine
// with it at the routine's end.
void pb_note_emit(pb_lower_ctx* ctx, const comp_status& emitted);
// A store whose failure is kept that way.
void pb_emit_store(pb_lower_ctx* ctx, const ir_value& address, const ir_value& value, text_span span);

string_view pb_prefixed_name(string_view* out, pb_lower_ctx* ctx, string_view name);
// The arena of records that live only while the current routine is lowered.
arena* pb_scratch_arena(const pb_lower_ctx* ctx);
pb_var* pb_find_var(pb_lower_ctx* ctx, string_view name);
// The variable a name written in a statement or expression refers to: the
// name as written, else the name without its type suffix ("t$$", "w@",
// "e?#"), as declarations store it.
pb_var* pb_find_var_as_written(pb_lower_ctx* ctx, string_view name);
// DATACOUNT: loads the number of DATA items of the routine being lowered
// (written at its end, when every DATA line has been met).
ir_value pb_data_count(pb_lower_ctx* ctx, const text_span* span);
// Whether OPTION EXPLICIT or #DIM ALL holds where the routine is lowered,
// and the message for a variable used without its declaration there.
bool pb_declarations_required(pb_lower_ctx* ctx);
inline constexpr const char* PB_UNDECLARED_VARIABLE = "variable is not declared (OPTION EXPLICIT or #DIM ALL)";
// A variable that a statement makes by using it: an assignment's target,
// an INPUT, GET or READ$ item, SPLIT's array. Under OPTION EXPLICIT or
// #DIM ALL it is refused at that use, naming it (status 5).
comp_status pb_create_used_var(comp_status* status, pb_lower_ctx* ctx, string_view name, const pb_type* type,
                               const text_span* span, pb_var** out);
pb_routine* pb_find_function(pb_frontend* fe, string_view name);
pb_typedef* pb_find_typedef(pb_frontend* fe, string_view name);
pb_udt* pb_find_struct(pb_frontend* fe, string_view name);
pb_equate* pb_find_equate(pb_frontend* fe, string_view name);
pb_macro* pb_find_macro(pb_frontend* fe, string_view name);
pb_field_value* pb_find_struct_field_value(pb_var* var, string_view field);
// The TYPE of a record variable that has storage; null for any other.
pb_udt* pb_record_of(pb_lower_ctx* ctx, const pb_var* var);
// The field of that name (any ASCII case), or null.
pb_udt_field* pb_find_udt_field(pb_udt* udt, string_view name);
// The TYPE of `type` when it is a record whose bytes are all its own, so
// they can be moved whole (GET #, PUT #, TYPE SET): no field holds a text,
// VARIANT, object or container kept elsewhere. Null for any other type.
const pb_udt* pb_plain_record(pb_frontend* fe, const pb_type* type);
// The known-constant cell of a fixed array's element `index`; null for a
// null variable or an index outside its known cells.
pb_const_cell* pb_array_cell(pb_var* var, i64 index);

// ---------------------------------------------------------------------------
// Variables and storage
// ---------------------------------------------------------------------------

pb_var* pb_create_var(pb_lower_ctx* ctx, string_view name, const pb_type* type, u64 element_count,
                      const text_span* span);
// A LOCAL or STATIC declaration hides a GLOBAL of the same name in its
// routine: the GLOBAL's record is dropped from the routine's name map, so
// the declaration that follows makes a routine variable of its own.
void pb_hide_global_for_local(pb_lower_ctx* ctx, string_view name);
// A GLOBAL array's record without storage of the routine: its storage is
// the module's globals that pb_emit_global_storage gives it.
pb_var* pb_create_global_array_var(pb_lower_ctx* ctx, string_view name, const pb_type* type, u64 element_count,
                                   const text_span* span);
comp_status pb_predeclare_function_vars(comp_status* status, pb_lower_ctx* ctx);
// Finds the lines holding GLOBAL statements once per compile (pb_frontend's
// global_lines).
comp_status pb_collect_global_lines(comp_status* status, pb_frontend* fe);
comp_status pb_emit_global_storage(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_value* initial);
// Gives a STATIC variable of a routine a cell of its own that keeps its value
// from one call of the routine to the next.
comp_status pb_emit_static_storage(comp_status* status, pb_lower_ctx* ctx, pb_var* var);
// The constant number initializer of a STATIC, or of a GLOBAL declared
// outside every routine, becomes its cell's first value, set once for the
// program rather than by a store; false when the value or the variable's
// kind does not allow it.
bool pb_set_initial_image(pb_lower_ctx* ctx, pb_var* var, const pb_value* value);
// The name of the global whose address `address` is (an IR global value).
string_view pb_global_name(const ir_value& address);
// A private i64 cell of the module named `name` (arena text), 0 when the
// program starts; `address` receives its address.
comp_status pb_make_private_flag(comp_status* status, ir_module* module, string_view name, ir_value* address);

// ---------------------------------------------------------------------------
// Arrays
// ---------------------------------------------------------------------------

// Elements are 8 bytes; element i lies at byte offset 8 x i of the data, the
// subscript used as written. An array declared (lo TO hi) has elements 0 to
// hi: its count is hi + 1, UBOUND is count - 1 and LBOUND is lo (0 for a
// fixed array without TO, 1 for a dynamic array made by a declaration and 0
// for one made by REDIM).
inline constexpr i64 PB_ARRAY_MAX_ELEMENTS = i64{1} << 40;

// The bounds of an array as IR i64 values (loaded for a dynamic array,
// constants for a fixed one) and the address of element 0.
struct pb_array_bounds {
  ir_value data;
  ir_value count;
  ir_value lower;
};

// True for element kinds an 8-byte element holds: the integer kinds,
// pointers, the floating kinds, STRING, WSTRING, VARIANT and untyped.
bool pb_array_element_supported(pb_type_kind kind);
// The element type's kind of an array variable (0 when untyped).
pb_type_kind pb_array_element_kind(const pb_var* var);
bool pb_array_bounds_of(pb_lower_ctx* ctx, pb_var* var, text_span span, pb_array_bounds* out);
// The elements from LBOUND to UBOUND (those below 0 have no storage): the
// address of the first and their number. False for a variable that is no
// array with storage.
// `first_out`, when given, receives the subscript of the first of them.
bool pb_array_elements_in_bounds(pb_lower_ctx* ctx, pb_var* var, text_span span, ir_value* data, ir_value* count,
                                 ir_value* first_out = nullptr);
// The subscripts of one element, one per dimension.
struct pb_subscripts {
  pb_value values[PB_ARRAY_MAX_DIMENSIONS];
  u32 count;
};
// One subscript.
pb_subscripts pb_subscripts_of(const pb_value& index);
// Evaluates the subscript list `text` ("i" or "i, j, ..."), split at its
// top-level commas.
comp_status pb_eval_subscripts(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                               pb_subscripts* out);
// A checked element access. pb_array_access_begin tests each subscript
// against its dimension's bounds; outside them it raises run-time error 9
// ("Subscript out of range"), and when no handler takes the error the
// access is skipped. The builder is left where the element at `address` is
// used; pb_array_access_end closes the access where the builder then is.
// Constant subscripts of a fixed array are checked while compiling.
struct pb_array_access {
  ir_value address;
  // The element's place in the data, in elements (for one dimension its
  // subscript): defined before the tests, so it stands after the access.
  ir_value position;
  // With `with_cell`: a cell of the routine, emptied when the access
  // fails, that stands for the element after the access.
  ir_value cell;
  ir_basic_block* outside;  // raised the error; null when nothing can fail
  ir_basic_block* join;
};
// `dropped_text`, when given, is a text made for a store, released when the
// store is skipped.
comp_status pb_array_access_begin(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_subscripts* index,
                                  text_span span, bool with_cell, pb_array_access* out,
                                  const ir_value* dropped_text = nullptr);
// With `merged`, receives the element's address, or `fallback` when the
// access failed.
comp_status pb_array_access_end(comp_status* status, pb_lower_ctx* ctx, const pb_array_access* access,
                                const ir_value* fallback, text_span span, ir_value* merged);
// The access to the element at `position` (as pb_array_access::position
// gives it) tested against the array's bounds as they are where the access
// stands: the array may have been given new elements since the position
// was taken.
comp_status pb_array_access_at(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value& position,
                               text_span span, pb_array_access* out, const ir_value* dropped_text = nullptr);
// Reads element `index` in the element kind: an integer, a float, a
// borrowed string or a VARIANT handle. The value's address is the element's
// (or the stand-in cell's when the access failed); it is marked as read
// from the element (`read_from`, `element_position`).
comp_status pb_array_read(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_subscripts* index,
                          text_span span, pb_value* out);
// Stores a value into element `index` by the element kind's rules.
comp_status pb_array_write(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_subscripts* index,
                           const pb_value* value, text_span span);
// The same store into the element at `position`, through a fresh test of
// the array's bounds: an element lent to a call as a copy is stored back
// this way once the call returns, and a call that gave the array fewer
// elements (REDIM, ERASE) makes the store raise error 9 and store nothing.
comp_status pb_array_store_back(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value& position,
                                const pb_value* value, text_span span);
// The number of dimensions of an array variable (1 for every array but a
// fixed one declared with several).
u32 pb_array_rank(const pb_var* var);
// Gives a dynamic array new elements where the statement stands: the bound
// text "hi" or "lo TO hi" is evaluated here, count = hi + 1 (0 when
// negative). With `preserve` the elements kept are copied (a null block is
// allocated); otherwise the old block is freed. "lo TO" sets the lower
// bound. A count above PB_ARRAY_MAX_ELEMENTS, or a block the heap cannot
// give, raises run-time error 7 ("Out of memory") and leaves the array as
// it was.
comp_status pb_array_dimension(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view bounds, u8 preserve,
                               text_span span);
// ERASE: frees a dynamic array's block and leaves it without elements.
comp_status pb_array_erase(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span);
// Sets the lower bound a dynamic array starts with at routine entry.
void pb_array_set_initial_lower(pb_lower_ctx* ctx, pb_var* var, i64 lower, text_span span);
// Frees the heap block of one of the routine's own dynamic arrays (given
// by its creation-time copy); emitted with the release of the routine's
// variables. A GLOBAL's block is left alone.
comp_status pb_array_release(comp_status* status, pb_lower_ctx* ctx, const pb_var* copy, text_span span);

// ---------------------------------------------------------------------------
// Expressions
// ---------------------------------------------------------------------------

// A text folded at compile time is at most this long; a longer one is
// built at run time (SPACE$, STRING$, REPEAT$ and joins of texts) or
// reported ("string constant too long in PB expression").
inline constexpr u64 PB_FOLD_MAX_TEXT = u64{1} << 20;
// Parentheses, unary operators and calls nested deeper than this in one
// expression are reported instead of exhausting the compiler's stack.
inline constexpr u32 PB_MAX_EXPRESSION_DEPTH = 256;
// Equates folded inside one another, each naming one written further down:
// a longer chain is not followed, so it cannot exhaust the compiler's stack.
inline constexpr u32 PB_MAX_EQUATE_FOLD_DEPTH = 256;

void pb_expr_next(pb_expr_lexer* lexer);
void pb_expr_skip_space(pb_expr_lexer* lexer);
bool pb_token_is_ident(const pb_expr_token* token, const char* word);
// The place in the source of `text`, a part of the expression being parsed,
// when its bytes lie in the source (a logical line joined from continued
// lines or made by a macro does not); else the lexer's span.
text_span pb_expr_span_of(const pb_expr_lexer* lexer, string_view text);

comp_status pb_parse_primary(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
bool pb_as_const_float(const pb_value* value, double* out);
comp_status pb_parse_expression(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_logic(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_cmp(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_add(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_parse_mul(comp_status* status, pb_expr_lexer* lexer, pb_value* out);
comp_status pb_binary_numeric(comp_status* status, pb_expr_lexer* lexer, pb_token_kind op, pb_value left, pb_value right,
                              pb_value* out);
comp_status pb_parse_argument_list(comp_status* status, pb_expr_lexer* lexer, vector* out);
// Whether an expression text names a routine of the program, which may
// store into a variable whose text was read before it runs.
bool pb_text_runs_program_code(pb_lower_ctx* ctx, string_view text);
// The symbol a call of the routine names: its own name, or for a DECLARE
// the import slot "__imp_" + alias (or name) when it has a LIB, else the
// alias (or name) itself.
string_view pb_routine_symbol(pb_frontend* fe, const pb_routine* routine);
// A call of the named user routine without arguments, as the statement
// forms "Name" and "CALL Name" write it; reports a missing argument.
comp_status pb_emit_user_call(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span,
                              pb_value* out);
// A statement's call of the program's routine `name` with the argument
// list `arguments` (the text between its parentheses, or after the name of
// a SUB called without them). A builtin of the same name does not take the
// call: the statement names the program's own routine.
comp_status pb_emit_routine_call(comp_status* status, pb_lower_ctx* ctx, string_view name, string_view arguments,
                                 text_span span);

// Evaluates the whole text as one expression: constants fold, everything
// else is emitted into the builder's current block. A user error is a
// diagnostic and status 5 (see pb_report); the out value is then not to be
// used. Internal failures of an IR step are status 7.
comp_status pb_eval_expr(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span, pb_value* out);
comp_status pb_try_eval_expr(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                             pb_value* out);
comp_status pb_truthy_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                         ir_value* out);

// The builtin functions of the dialect (written by the builtin layer). Status
// 3 "not a constant PB builtin" when no builtin takes the name.
comp_status pb_builtin_call(comp_status* status, pb_expr_lexer* lexer, string_view name, vector* args,
                            pb_value* out);

// ---------------------------------------------------------------------------
// Variable loads and conversions
// ---------------------------------------------------------------------------

// A variable with storage is always read from memory; only a variable
// without storage yields its known constants.
pb_value pb_var_value(pb_lower_ctx* ctx, pb_var* var, text_span span);
// The value as IR i64 (a compare result keeps its bool type), f64 or ptr.
// A value of the wrong sort is a diagnostic and status 5; *out is then left
// unchanged.
comp_status pb_value_require_int_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out);
comp_status pb_value_require_float_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                      text_span span, ir_value* out);
// A VARIANT gives its text (bestof_variant_to_string, the VARIANT's own
// text: borrowed), as a store of it into a STRING does.
comp_status pb_value_require_ptr_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out);
// True when the text that pb_value_require_ptr_ir gives for the value is a
// fresh string its consumer takes over or frees: an owned string, but not
// a VARIANT, whose text stays inside it.
bool pb_value_owns_text(const pb_value* value);
// After a statement has written or copied the text of `value` (read as
// `text`): a text made for that use alone is freed, a VARIANT an operation
// made for it is cleared; a variable's text stays.
comp_status pb_release_used_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const ir_value* text,
                                 text_span span);
bool pb_string_to_int(string_view text, i64* out);
// A floating value or CUR amount as the text PRINT, PRINT # and STR$ write:
// a float in 15 significant digits (7 for a SINGLE), a CUR amount exactly.
// A constant gives a constant text; any other value an owned text made at
// run time.
comp_status pb_value_number_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                 pb_value* out);
// PRINT USING and USING$: the number laid out by the mask text, an integer
// as it is, a floating value (a VARIANT's as a double) or CUR amount rounded
// half away from zero to the mask's fraction digits. Both constant: a
// constant text; else an owned text made at run time.
comp_status pb_value_using_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* mask, const pb_value* value,
                                text_span span, pb_value* out);

// A CUR place (variable, element, field, parameter, FUNCTION result) holds
// its amount times PB_CUR_FACTOR as an i64. Reading one gives the amount as
// a float value marked `is_cur`; storing into one takes any number and
// keeps it scaled, rounded half away from zero to the nearest
// ten-thousandth (whole numbers scale exactly).
inline constexpr i64 PB_CUR_FACTOR = 10000;
inline constexpr double PB_CUR_SCALE = static_cast<double>(PB_CUR_FACTOR);
pb_value pb_cur_value(pb_lower_ctx* ctx, const ir_value& scaled, text_span span);
comp_status pb_value_require_cur_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out);
// The test every float-to-integer conversion makes: `real` (f64) outside
// [-2^63, 2^63), or a NaN, raises error 6 "Overflow". Gives the i64 1 when
// it fits and 0 when not, so the caller can give 0 as its failure result.
comp_status pb_emit_fits_i64(comp_status* status, pb_lower_ctx* ctx, const ir_value& real, text_span span,
                             ir_value* fits);
// A float constant with no i64 value is refused at its position: "value
// out of range" and the value.
comp_status pb_report_out_of_range(comp_status* status, pb_lower_ctx* ctx, double value, text_span span);
// The scaled form of a constant amount; false when it has none (NaN, or
// beyond the 64-bit range).
bool pb_cur_scale_const(double amount, i64* out);
// The IR compare of a compare operator token (=, <>, <, <=, >, >=); 0 for
// any other token.
ir_opcode pb_compare_opcode(pb_token_kind op);
// A CUR amount known while compiling, from its scaled form.
pb_value pb_cur_const(i64 scaled);
// The scaled form of a decimal literal written with at most four places
// after its point (more only when they are zeros) and no exponent: exact,
// where its double may not be. False for any other text, or one whose
// scaled form does not fit 64 bits.
bool pb_decimal_scaled(string_view literal, i64* scaled);
// CUR arithmetic on the scaled integers: +, - and the comparisons of a CUR
// amount with a CUR amount, an integer or a decimal literal of at most four
// places; * by an integer, and / by an integer (rounded half away from
// zero, 0 for a divisor 0). True when it decided the operation (the status
// then says how); false leaves it to the float operators.
bool pb_cur_binary(comp_status* status, pb_lower_ctx* ctx, text_span span, pb_token_kind op, const pb_value& l,
                   const pb_value& r, pb_value* out);

// ---------------------------------------------------------------------------
// Run-time strings, cleanup and hooks
// ---------------------------------------------------------------------------

// A wide string value (WSTRINGZ, UTF-16) as a new 8-bit string: its UTF-8
// form, owned by the caller. Any other value is given back as it is.
comp_status pb_value_wide_to_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                  pb_value* out);
comp_status pb_emit_runtime_string_call(comp_status* status, pb_lower_ctx* ctx, const char* routine,
                                        const ir_value* args, u64 count, text_span span, pb_value* result);
comp_status pb_emit_string_free_value(comp_status* status, pb_lower_ctx* ctx, const ir_value* value,
                                      text_span span);
// A fresh text or VARIANT that an expression holds while it evaluates more
// of itself (a left operand, an earlier argument) is noted in the routine's
// pending slots, so that an error raised meanwhile frees it; the hold ends,
// in reverse order, once the value is used. 0 when nothing was noted.
u32 pb_pending_hold(pb_lower_ctx* ctx, const pb_value& value, text_span span);
void pb_pending_end(pb_lower_ctx* ctx, u32 hold, text_span span);
// The address of a hold's slot (hold not 0): a slot lent to a routine the
// program calls, whose text or VARIANT the routine may replace there.
ir_value pb_pending_place(pb_lower_ctx* ctx, u32 hold, text_span span);
// Notes that the routine's array `var` is lent to a call through
// `descriptor` (the callee may replace its block).
void pb_note_lent_array(pb_lower_ctx* ctx, const pb_var* var, const ir_value& descriptor);
// Whether the end of a routine releases something that the variable owns:
// its text, VARIANT, container, the texts of its record or array, or its
// dynamic array's block.
bool pb_var_owns_releasable(pb_lower_ctx* ctx, const pb_var* var);
// The release of the routine's variables its end makes (pb_emit_string_var_
// cleanup), for a routine an error leaves: a FUNCTION's result is released
// too, since no caller takes it.
comp_status pb_emit_unwind_var_cleanup(comp_status* status, pb_lower_ctx* ctx, text_span span);
bool pb_var_is_param(pb_lower_ctx* ctx, const pb_var* var);
// Whether the routine's end releases what the variable holds: one with
// storage of the routine's own, not a reference, and of the parameters only
// those whose value is the routine's (a BYVAL text, a BYVAL VARIANT of a
// routine that is not exported, a BYVAL record copied on entry).
bool pb_var_released_at_end(pb_lower_ctx* ctx, const pb_var* var);
// Whether a record parameter is a copy the routine makes on entry (a BYVAL
// record of a known TYPE with storage of its own), which it then owns.
bool pb_param_record_copied(pb_lower_ctx* ctx, const pb_param* param, const pb_var* var);
comp_status pb_emit_string_var_cleanup(comp_status* status, pb_lower_ctx* ctx, text_span span);
comp_status pb_emit_console_cstr_literal(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span);

pb_hook* pb_find_hook(pb_frontend* fe, string_view name);
comp_status pb_emit_hook_call(comp_status* status, pb_lower_ctx* ctx, string_view name, u32 event, text_span span);
comp_status pb_emit_exit_hooks(comp_status* status, pb_lower_ctx* ctx, text_span span);

inline constexpr u32 PB_HOOK_READ = 1;
inline constexpr u32 PB_HOOK_ASSIGN = 2;
inline constexpr u32 PB_HOOK_DECLARE = 3;
inline constexpr u32 PB_HOOK_EXIT = 4;

// ---------------------------------------------------------------------------
// Stores, assignments and declaration statements
// ---------------------------------------------------------------------------

comp_status pb_store_scalar(comp_status* status, pb_lower_ctx* ctx, pb_var* target, pb_value* value,
                            const text_span* span);
comp_status pb_store_variant_at_address(comp_status* status, pb_lower_ctx* ctx, const ir_value* address,
                                        const pb_value* value, const text_span* span);
bool pb_is_variant_element_type(const pb_type* type);
// A new VARIANT holding the value, as a store into an empty VARIANT makes
// it; an owned VARIANT (one an operation made) is given back as it is. The
// consumer owns the handle.
comp_status pb_make_variant(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                            ir_value* handle);
// Copies a whole record (memcpy of the TYPE's size) and gives the copy its
// own STRING fields (cut to a fixed length); the destination's old texts
// are released.
void pb_copy_record(pb_lower_ctx* ctx, const pb_udt* udt, const ir_value& destination, const ir_value& source,
                    text_span span);
comp_status pb_assign_lhs(comp_status* status, pb_lower_ctx* ctx, const string_view* target,
                          const pb_value* value, const text_span* span);
u64 pb_find_outer_bracket(string_view text, u64* close);
comp_status pb_parse_declaration_common(comp_status* status, pb_lower_ctx* ctx, string_view line, text_span span,
                                        u8 predeclare);

// ---------------------------------------------------------------------------
// Container operations
// ---------------------------------------------------------------------------

comp_status pb_emit_container_init(comp_status* status, pb_lower_ctx* ctx, text_span span);
comp_status pb_parse_container_subscript(comp_status* status, pb_expr_lexer* lexer, pb_var* var, pb_value* result);
comp_status pb_assign_container_subscript(comp_status* status, pb_lower_ctx* ctx, pb_var* var,
                                          string_view index_text, const pb_value* value, text_span span);

}  // namespace korvex
