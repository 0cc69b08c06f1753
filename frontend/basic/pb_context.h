// BASIC front end, the lowering context: the passes run once per source,
// blocks and lookups of the routine being lowered, variables and their
// storage, arrays, container operations; stores and declarations are
// pb_store.h's.

#pragma once

#include <functional>

#include "frontend/basic/pb_store.h"
#include "frontend/basic/pb_values.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Passes run once per source by the entry
// ---------------------------------------------------------------------------

comp_status pb_collect_lines(comp_status* status, pb_frontend* fe);
// Appends the logical lines of `text` to `out`, each with its place in the
// file `file_id` whose text it is; with `file_id` 0 (an included file that
// no source manager keeps) each line stands at `included_at`. Lines of an
// included text get their nesting depth.
comp_status pb_split_lines(comp_status* status, pb_frontend* fe, string_view text, u32 file_id,
                           const text_span* included_at, u32 include_depth, vector* out);
// The place of the line `start` .. `end` of the text of file `file_id`; with
// `file_id` 0, `elsewhere`.
text_span pb_line_span(u32 file_id, u64 start, u64 end, text_span elsewhere);
// The MACRO block whose header is the line at `header`, read by the
// declaration scan where it stands in a compiled branch: appended to the
// macros (a one-line MACRO is refused); `end` is the END MACRO line (or
// the last line). `refused`: its name is refused (pb_define_name)
// and it is not recorded.
comp_status pb_scan_macro(comp_status* status, pb_frontend* fe, u64 header, u64* end, bool* refused);
comp_status pb_scan_declarations(comp_status* status, pb_frontend* fe);
// An OPTION statement (`statement` from its keyword on), inside a routine
// or outside: OPTION EXPLICIT alone sets `explicit_declarations`, OPTION
// BASE 0 changes nothing. Any other form is refused: its message and the
// text it names (no message when the statement is taken).
struct pb_option_fault {
  string_view message;
  string_view named;
};
pb_option_fault pb_read_option(pb_frontend* fe, string_view statement, bool* explicit_declarations);
// Gives each pointer type of the declarations whose pointee was named
// before its TYPE, UNION or TYPEDEF the type of that name; a name that
// the whole source declares nowhere is refused ("unknown type").
comp_status pb_resolve_pending_pointees(comp_status* status, pb_frontend* fe);
// Numeric equates whose value is written as an expression: the scan's last
// step reads every one as a constant (pb_fold_equates); a name's lookup
// reads one written later first (pb_fold_equate). A value that is no
// constant expression leaves the equate PB_EQUATE_NOT_CONSTANT.
comp_status pb_fold_equates(comp_status* status, pb_frontend* fe);
// Appends the equate `name` = `value` that the line `span` defines:
// `sigil` is the '%' or '$' it is written with (0 for CONST, ENUM and
// #DEFINE), `defined_at` the line's index + 1, `everywhere` whether every
// condition of #IF knows it (pb_equate::everywhere).
comp_status pb_add_equate(comp_status* status, pb_frontend* fe, string_view name, string_view value, u8 sigil,
                          text_span span, u64 defined_at, u8 everywhere = 0);
// An equate's name as #DEFINE and #UNDEF write it, with or without its
// sigil ("%LEVEL", "$TITLE", "LEVEL"): the name, and the sigil in `*sigil`
// (0 when none is written).
string_view pb_equate_name_of(string_view written, u8* sigil);
// #UNDEF at the line `span` (index + 1 `defined_at`): from that line on
// the name has no value, until a later definition (pb_equate_in_force).
comp_status pb_undefine_equate(comp_status* status, pb_frontend* fe, string_view name, text_span span,
                               u64 defined_at);
// An equate statement of one name ("%NAME = value", "%EQUATE NAME =
// value", "$NAME = text"); a line of a routine's body that holds one or
// more of them, or a CONST, among its statements: pb_add_equate of each of
// its equates (a CONST in a body is an equate of the whole program, as
// one outside the routines is, which #IF %DEF sees). Any other line adds
// nothing.
bool pb_is_equate_statement(string_view text);
// "CONST name = value": one name without AS, one value; any other form is
// refused at its column (STATUS_REPORTED).
comp_status pb_check_const_statement(comp_status* status, pb_frontend* fe, string_view statement, text_span span);
bool pb_is_equate_line(string_view text);
comp_status pb_add_equate_line(comp_status* status, pb_frontend* fe, string_view text, text_span span,
                               u64 defined_at, u8 everywhere = 0);
// An equate line met while a routine is lowered (an included file's, a
// macro's, or a body line the scan recorded): added unless an equate of
// that name is there, which must hold the same value; checked as
// pb_check_equate does.
comp_status pb_record_equate_line(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span);
// The same for the equate `name` = `value` of a #DEFINE line of a file
// included inside a routine.
comp_status pb_record_equate(comp_status* status, pb_lower_ctx* ctx, string_view name, string_view value, u8 sigil,
                             text_span span);
// Reads `e` and reports, at its line, a value that divides by zero or one
// other than that of `first`, the definition it meets (pb_equate_met_by;
// may be null).
comp_status pb_check_equate(comp_status* status, pb_lower_ctx* ctx, pb_equate* e, pb_equate* first);
// pb_check_equate for every equate after the scan, each against the
// definition it meets.
comp_status pb_check_equates(comp_status* status, pb_frontend* fe);
// Reads `text`, a constant's value written on the line of span `line`,
// with the diagnostics on: whatever keeps it from reading as one whole
// expression is reported at its column (STATUS_REPORTED).
comp_status pb_check_constant_reads(comp_status* status, pb_frontend* fe, string_view text, text_span line);
void pb_fold_equate(pb_lower_ctx* ctx, pb_equate* e);
// `text` read as a constant integer expression outside any routine: true
// with its value when it folds to one.
bool pb_fold_constant_text(comp_status* status, pb_frontend* fe, string_view text, i64* value);
// `text` read as one constant expression outside any routine, its
// diagnostics kept apart: true when it reads without error; `out` then
// holds the value, which is a constant only where the reader folded it;
// otherwise `why` (when given) receives the reader's first message.
bool pb_read_constant(pb_frontend* fe, string_view text, pb_value* out, string_view* why = nullptr);
// Where one constant expression read from the start of `text` ends: the
// offset of the text after it; PB_NPOS when it reaches the end, or when it
// does not read (its faults are left to the read of its value).
u64 pb_constant_end(pb_frontend* fe, string_view text);
// The same inside a routine: `text` is read in a context of its own, so the
// routine gets no code from it (and its texts keep their own numbers), with
// the routine's names in sight: its CONSTs are their values, its other
// variables no constants (they hide an equate of their name).
bool pb_read_routine_constant(pb_lower_ctx* ctx, string_view text, pb_value* out);
// Whether a value the expression reader gave is a constant: a number or a
// text known while compiling (not a VARIANT, a record or a pointer).
bool pb_value_is_constant(const pb_value& value);
// pb_read_routine_constant of a constant integer: true with its value when
// `text` folds to one.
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
// The type a constant's value gives it, inside a routine as outside: an
// integer the default integer, a float DOUBLE, a text STRING (WSTRING for
// a wide one); kind 0 for a value that is no number or text.
pb_type pb_constant_type(const pb_value& value);

ir_value pb_make_string_literal(ir_value* out, pb_lower_ctx* ctx, string_view text);

bool pb_block_terminated(ir_basic_block* block);
ir_basic_block* pb_new_block(pb_lower_ctx* ctx, const char* hint);
// Run-time errors the arithmetic and the array statements raise.
inline constexpr i64 PB_ERROR_OVERFLOW = 6;           // "Overflow"
inline constexpr i64 PB_ERROR_DIVISION_BY_ZERO = 11;  // "Division by zero"
inline constexpr i64 PB_ERROR_SUBSCRIPT_OUT_OF_RANGE = 9;  // "Subscript out of range"
inline constexpr i64 PB_ERROR_NULL_POINTER = 94;            // "Illegal use of NULL": @p through a null pointer
// Raises run-time error `number` where `failed` (a bool) holds: the error
// goes to the armed handler; without one the lowering's code goes on after
// the test, in a fresh block, with the failure result its caller chose.
comp_status pb_emit_raise_if(comp_status* status, pb_lower_ctx* ctx, const ir_value& failed, i64 number,
                             text_span span);
// The same for a value computed before the test: `out` is `value` where
// `failed` does not hold and `fallback` (of the same type) where it does,
// once a missing handler lets the code go on. `before`, when given, is
// emitted where the error is found, ahead of the raise.
comp_status pb_emit_raise_giving(comp_status* status, pb_lower_ctx* ctx, const ir_value& failed, i64 number,
                                 const ir_value& value, const ir_value& fallback, text_span span, ir_value* out,
                                 const std::function<comp_status()>& before = nullptr);
string_view pb_make_label(string_view* out, pb_lower_ctx* ctx);
// Emits `yes` so that it runs where the bool `holds` holds, and `no` (may
// be empty) where it does not; the code goes on after them either way.
comp_status pb_emit_either(comp_status* status, pb_lower_ctx* ctx, const ir_value& holds, text_span span,
                           const std::function<comp_status()>& yes, const std::function<comp_status()>& no);
// Emits `emit` so that it runs only when `pointer` is not null (a block
// made, a text the heap gave); the code goes on after it either way.
comp_status pb_emit_when_not_null(comp_status* status, pb_lower_ctx* ctx, const ir_value& pointer, text_span span,
                                  const std::function<comp_status()>& emit);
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
// A new place of a number kind in the routine's frame, made in the entry
// block: a slot of its pb_slot_ir_type, or where the kind's storage is
// larger (an EXT's 10 bytes) a block of that many bytes holding the value
// at its start and zeros after it, so an address of it can be read and
// written in the kind's width.
ir_value pb_emit_place(pb_lower_ctx* ctx, pb_type_kind kind, text_span span);
// A block of `bytes` bytes (at least 8) in the routine's frame, made in its
// entry block whatever block is current.
ir_value pb_emit_entry_block(pb_lower_ctx* ctx, u64 bytes, text_span span);
// The value a place of the kind holds (pb_slot_ir_type), as the kind's
// values travel: a SINGLE's f32 widened to f64.
ir_value pb_load_slot(pb_lower_ctx* ctx, const ir_value& address, pb_type_kind kind, text_span span);
// `value`, travelling as the kind's values do, in the IR type of a place of
// the kind: an f64 rounded to a SINGLE's f32.
ir_value pb_slot_value(pb_lower_ctx* ctx, pb_type_kind kind, const ir_value& value, text_span span);
// Stores `value`, travelling as the kind's values do, into a place of the
// kind, converted by pb_slot_value.
comp_status pb_store_slot(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, pb_type_kind kind,
                          const ir_value& value, text_span span);
// `value` in the IR type `type` (a value of that kind as it is): an integer
// cut or extended by its signedness, a float converted, as a cast converts.
ir_value pb_emit_cast_to(pb_lower_ctx* ctx, const ir_value& value, ir_type type, text_span span);
// The IR type the place at a variable's data address holds its value in:
// its slot's (pb_slot_ir_type), or for a BYREF parameter the place its
// caller lent, which holds the kind in its own width (pb_abi_place_type).
ir_type pb_var_place_type(const pb_var* var);
// The value at a variable's data address, as the kind's values travel; and
// a store of such a value there, each in the width of pb_var_place_type.
ir_value pb_load_var_place(pb_lower_ctx* ctx, const pb_var* var, const ir_value& address, text_span span);
comp_status pb_store_var_place(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, const ir_value& address,
                               const ir_value& value, text_span span);
// The value a place of the kind gives back once `value` is stored there (a
// SINGLE's f64 rounded to f32 precision): what a routine of the kind returns.
ir_value pb_round_to_slot(pb_lower_ctx* ctx, pb_type_kind kind, const ir_value& value, text_span span);

string_view pb_prefixed_name(string_view* out, pb_lower_ctx* ctx, string_view name);
// The arena of records that live only while the current routine is lowered.
arena* pb_scratch_arena(const pb_lower_ctx* ctx);
// The variable a name written in a statement or expression refers to,
// found by the name's key (pb_name_key): "t$$", "w@" and "n%" name the
// variables t, w and n. A suffix is a type: a name whose suffix gives it
// another type than the variable's (pb_suffix_fits_type) is a builtin
// spelt so ("TIME$" beside a LONG `time`: no variable), or is refused at
// the name, once per line, while a statement is lowered; the variable is
// then still given back, so the statement reads on in its own type.
pb_var* pb_find_var(pb_lower_ctx* ctx, string_view name);
// The same for a caller that stops at that refusal: status 5 after it.
// `line`: where the name stands when it is no view into the source.
comp_status pb_find_used_var(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span line,
                             pb_var** out);
// The variable of the name's key whatever its suffix says: for a
// declaration, which defines the name rather than uses it, and for a
// variable's own records.
pb_var* pb_var_of_key(pb_lower_ctx* ctx, string_view name);
// DATACOUNT: loads the number of DATA items of the routine being lowered
// (written at its end, when every DATA line has been met).
ir_value pb_data_count(pb_lower_ctx* ctx, const text_span* span);
// Whether OPTION EXPLICIT or #DIM ALL holds where the routine is lowered,
// and the message for a variable used without its declaration there.
bool pb_declarations_required(pb_lower_ctx* ctx);
inline constexpr const char* PB_UNDECLARED_VARIABLE = "variable is not declared (OPTION EXPLICIT or #DIM ALL)";
// A macro written without its parentheses as a statement, or inside an
// expression: a macro's lines stand in place of a statement Name(...).
inline constexpr const char* PB_MACRO_WITHOUT_PARENTHESES = "a macro is used as Name(...), its arguments in parentheses";
inline constexpr const char* PB_MACRO_IN_EXPRESSION = "a macro is used as a statement Name(...), not in an expression";
// A variable that a statement makes by using it: an assignment's target,
// an INPUT, GET or READ$ item, SPLIT's array. Under OPTION EXPLICIT or
// #DIM ALL it is refused at that use, naming it (status 5).
comp_status pb_create_used_var(comp_status* status, pb_lower_ctx* ctx, string_view name, const pb_type* type,
                               const text_span* span, pb_var** out);
pb_routine* pb_find_function(pb_frontend* fe, string_view name);
pb_typedef* pb_find_typedef(pb_frontend* fe, string_view name);
pb_udt* pb_find_struct(pb_frontend* fe, string_view name);
// The equate `name` reads where the front end reads (the line of a
// condition of #IF, else pb_frontend::read_line): pb_equate_in_force.
pb_equate* pb_find_equate(pb_frontend* fe, string_view name);
// The equate of `name` in force at line `line` (index + 1; 0: no line, as
// at the program's end), for a condition of #IF when `condition`. A name
// no #UNDEF names has one value for the whole program: its first
// definition, which a condition above a branch that defines it does not
// see. A name an #UNDEF names is read in source order: the definition that
// stands last at or above the line, none after an #UNDEF. Null: none.
pb_equate* pb_equate_in_force(pb_frontend* fe, string_view name, u64 line, bool condition);
// The definition that the definition `e` meets where it stands, which must
// hold the same value: for a name an #UNDEF names, the one in force at its
// line (none after an #UNDEF); for any other, the name's first definition
// (none when that is `e`).
pb_equate* pb_equate_met_by(pb_frontend* fe, const pb_equate* e);
pb_macro* pb_find_macro(pb_frontend* fe, string_view name);
pb_field_value* pb_find_struct_field_value(pb_var* var, string_view field);
// The TYPE of a record variable that has storage; null for any other.
pb_udt* pb_record_of(pb_lower_ctx* ctx, const pb_var* var);
// The field of that name's key (ASCII case and a type suffix aside: `x`
// and `x%` reach the field declared `x&`), or null.
pb_udt_field* pb_find_udt_field(pb_udt* udt, string_view name);
// The field `written` of record `udt` for a use of it (null, ok, when
// `udt` is null): refused at `span`, naming it, when the record has no
// field of its key or when its suffix names another type than the field's
// (naming the field and both types).
comp_status pb_field_of(comp_status* status, pb_lower_ctx* ctx, pb_udt* udt, string_view written, text_span span,
                        const pb_udt_field** out);
// The TYPE of `type` when it is a record whose bytes are all its own, so
// they can be moved whole (GET #, PUT #, TYPE SET): no field holds a text,
// VARIANT, object or container kept elsewhere. Null for any other type.
const pb_udt* pb_plain_record(pb_frontend* fe, const pb_type* type);
// The field that keeps a record of `type` from being plain (its own, or
// one of a record inside it); null when there is none.
const struct pb_udt_field* pb_record_field_kept_elsewhere(pb_frontend* fe, const pb_type* type);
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
// the declaration that follows makes a routine variable of its own. A
// line of the routine above the declaration (`span`) that uses the GLOBAL
// is refused at the declaration, naming that line: the line would reach
// the routine's variable.
comp_status pb_hide_global_for_local(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span);
// A GLOBAL array's record without storage of the routine: its storage is
// the module's globals that pb_emit_global_storage gives it.
pb_var* pb_create_global_array_var(pb_lower_ctx* ctx, string_view name, const pb_type* type, u64 element_count,
                                   const text_span* span);
comp_status pb_predeclare_function_vars(comp_status* status, pb_lower_ctx* ctx);
// Finds the lines holding GLOBAL statements once per compile (pb_frontend's
// global_lines).
comp_status pb_collect_global_lines(comp_status* status, pb_frontend* fe);
// The shape of the GLOBAL array `name`, null when no DIM gives it several
// dimensions (found once per compile, when the first routine is lowered).
const pb_global_shape* pb_global_shape_of(const pb_frontend* fe, string_view name);
// The dimensions of the bounds text of an array of several dimensions,
// "hi" or "lo TO hi" each, split at the top-level commas, each bound read
// by `bound` (false: not a constant): at most PB_ARRAY_MAX_DIMENSIONS in
// `dims`, their count in *rank and their elements in *count. The message
// of the first fault, or null.
const char* pb_constant_dimensions(string_view bounds, const std::function<bool(string_view, i64*)>& bound,
                                   pb_array_dim* dims, u32* rank, u64* count);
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

// An array given to an array parameter goes as the address of a
// descriptor of four words, which the callee reads and updates in place:
// the address of element 0, the element count, the lower bound, and 1 when
// the array has fixed bounds (declared with constant ones) or 0.
enum pb_array_descriptor_word : i64 {
  PB_DESCRIPTOR_DATA = 0,
  PB_DESCRIPTOR_COUNT = 1,
  PB_DESCRIPTOR_LOWER = 2,
  PB_DESCRIPTOR_FIXED = 3,
  PB_DESCRIPTOR_WORDS = 4,
};
// Run-time error 10, "Duplicate definition": new bounds for an array whose
// bounds are fixed.
inline constexpr i64 PB_ERROR_FIXED_BOUNDS = 10;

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
// Refuses an array `array` of an element type no array holds, naming both.
comp_status pb_refuse_element_type(comp_status* status, pb_lower_ctx* ctx, text_span span, const pb_type& element,
                                   string_view array);
// The element type's kind of an array variable (0 when untyped).
pb_type_kind pb_array_element_kind(const pb_var* var);
bool pb_array_bounds_of(pb_lower_ctx* ctx, pb_var* var, text_span span, pb_array_bounds* out);
// The elements from LBOUND to UBOUND (those below 0 have no storage): the
// address of the first and their number, for a run-time routine that
// reads them (each STRING * n element made to hold its n characters). False
// for a variable that is no array with storage.
// `first_out`, when given, receives the subscript of the first of them.
bool pb_array_elements_in_bounds(pb_lower_ctx* ctx, pb_var* var, text_span span, ir_value* data, ir_value* count,
                                 ir_value* first_out = nullptr);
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
// Stores a value into the record field at `address` by the field's rules:
// a number in the field's own width and kind, a text copied (cut to a
// STRING * n field's length, the old text freed), a buffer filled within
// its size, a VARIANT set; what the value made for the store is released.
// A value of the wrong sort is refused (status 5).
comp_status pb_store_field(comp_status* status, pb_lower_ctx* ctx, const ir_value& address,
                           const struct pb_udt_field* field, const pb_value* value, text_span span);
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
// Gives a GLOBAL array of several dimensions (pb_global_shape) its
// elements where a DIM of it stands, the old ones released; a block the
// heap cannot give raises error 7 and leaves the array as it was.
comp_status pb_array_dimension_shaped(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span);
// Gives an array new bounds: `resize` emits that for a dynamic array.
// Through an array parameter the bounds of the caller's array are what
// change, and when that array has fixed bounds (a fact of the run) `fixed`
// is emitted instead; both ways go on after the statement.
comp_status pb_array_when_resizable(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span,
                                    const std::function<comp_status()>& resize,
                                    const std::function<comp_status()>& fixed);
// What a statement that would give an array of fixed bounds new ones does
// instead (REDIM, SPLIT through an array parameter): error 10, and the
// array keeps its bounds and elements.
comp_status pb_array_refuse_new_bounds(comp_status* status, pb_lower_ctx* ctx, text_span span);
// ERASE of a dynamic array: frees its block and leaves it without elements;
// through an array parameter lent a fixed array, ERASE of that array
// (pb_array_reset).
comp_status pb_array_erase(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span);
// The same for an array known to be dynamic where it stands.
comp_status pb_array_free_elements(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span);
// ERASE of a fixed array (constant bounds): every element back to 0, an
// empty text or an empty VARIANT; the array keeps its bounds.
comp_status pb_array_reset(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span);
// Sets the lower bound a dynamic array starts with at routine entry.
void pb_array_set_initial_lower(pb_lower_ctx* ctx, pb_var* var, i64 lower, text_span span);
// Frees the heap block of one of the routine's own dynamic arrays (given
// by its creation-time copy); emitted with the release of the routine's
// variables. A GLOBAL's block is left alone.
comp_status pb_array_release(comp_status* status, pb_lower_ctx* ctx, const pb_var* copy, text_span span);

// ---------------------------------------------------------------------------
// Container operations
// ---------------------------------------------------------------------------

comp_status pb_emit_container_init(comp_status* status, pb_lower_ctx* ctx, text_span span);
comp_status pb_parse_container_subscript(comp_status* status, pb_expr_lexer* lexer, pb_var* var, pb_value* result);
comp_status pb_assign_container_subscript(comp_status* status, pb_lower_ctx* ctx, pb_var* var,
                                          string_view index_text, const pb_value* value, text_span span);

}  // namespace korvex
