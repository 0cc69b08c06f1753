// BASIC (DE/ZOROZ) front end, the type model: the `pb_type` record every
// variable, parameter, field, result and constant carries, the questions
// asked of it (IR type, storage size, alignment, integer or not), and the
// reading of type text (AS words, type suffixes of names).
//
// A pointer type (kind POINTER, written "X PTR") keeps the type it points at
// in `element`, so a place reached through it (@p) is read and written in
// that type's width and kind.
#pragma once

#include <string>

#include "frontend/basic/pb_type_kind.h"
#include "ir/ir.h"
#include "support/source_manager.h"
#include "support/status.h"
#include "support/string_view.h"

namespace korvex {

struct pb_frontend;
struct pb_lower_ctx;

struct pb_type {
  pb_type_kind kind;
  ir_type ir;           // i64, f64 or ptr
  string_view name;     // UDT name (13) or container run-time stem (23)
  // The array's element type (12), the UDT element of a container (23), the
  // type a pointer points at (11: LONG for LONG PTR; null for PTR alone).
  pb_type* element;
  i64 fixed_length;     // n of STRING * n, STRINGZ * n, ...; 0 when none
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
// The IR type a place of the kind holds its value in: a variable's slot, an
// array element's cell (its first bytes), what a BYREF parameter points at.
// The kind's values travel as pb_ir_from_pb_kind says; pb_load_slot and
// pb_store_slot convert between the two (a SINGLE is an f32 there).
ir_type pb_slot_ir_type(pb_type_kind kind);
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
// pb_parse_type_text for the type of a declaration (LOCAL, STATIC, GLOBAL,
// DIM, REDIM, a parameter, a FUNCTION's result, a TYPE or UNION field, a
// TYPEDEF) on `line`: a text that names no type (a misspelt DOUBLE) is
// refused at it, naming it, once per line. The type is then the default
// integer all the same, and the status ok, as pb_diag leaves it.
comp_status pb_parse_declared_type(comp_status* status, pb_frontend* fe, string_view text, text_span line,
                                   pb_type* out);
// The type of a place as a message names it: its type word with a fixed
// length (STRING * 4), or what it is (a record, an array, a pointer).
std::string pb_type_words(const pb_type& type);
// What a variable of the type is, as a message names it: "an array of
// LONG", "a LONG variable", "a record".
std::string pb_variable_words(const pb_type& type);
// Whether a name whose type suffix names `suffix` may stand for a place,
// a value or a result of `type` (an array: of its elements). A suffix is a
// type: it fits its own kind, and a kind that holds the same values in the
// same place (INTEGER, LONG and QUAD are each a signed 64-bit integer
// here, so %, & and && fit all three). No suffix (kind 0) fits every type,
// and every suffix fits a type not yet known.
bool pb_suffix_fits_type(pb_type_kind suffix, const pb_type& type);
// A name written where it is used whose type suffix does not fit `type`,
// the type of what it names (`what`: "the variable is", "the FUNCTION
// gives" ...): refused at the name on `line`, naming the name, the type its
// suffix gives and `type`, once per line and name. True when refused (now
// or before); false, with nothing reported, when the suffix fits.
bool pb_refuse_suffix_of_use(comp_status* status, pb_frontend* fe, string_view name, const pb_type& type,
                             const char* what, text_span line);
// A declared name whose type suffix names another kind than the type its
// AS names (`t$` with AS LONG, also through `LOCAL t$, c AS LONG`): the
// name would hold one kind under a name that says the other. Refused at
// the name on `line`, naming both kinds, once per line; `declared` becomes
// the suffix's type, so the name's later uses read as written. True when
// refused.
bool pb_refuse_suffix_against_as(comp_status* status, pb_frontend* fe, string_view name, string_view as_text,
                                 text_span line, pb_type* declared);
// Whether the text names a type (a type word, a fixed text, a pointer, a
// container, a TYPEDEF or a TYPE), and which; pb_parse_type_text reads any
// other text as the default integer.
bool pb_type_text_names_type(pb_frontend* fe, string_view text, pb_type* out);

// ---------------------------------------------------------------------------
// Pointers
// ---------------------------------------------------------------------------

// The type a pointer type points at, as written before its PTR; null for a
// pointer written PTR alone, and for any type that is no pointer.
inline const pb_type* pb_type_pointee(const pb_type& type) {
  return type.kind == PB_TYPE_POINTER ? type.element : nullptr;
}
// The length a `STRINGZ PTR` gives the place it reaches: the text there
// runs up to its first zero byte, however long it is, so the place is read
// and written as a buffer of this many bytes.
inline constexpr i64 PB_POINTED_TEXT_LENGTH = i64{1} << 40;
// Whether a place of the type is the text a `STRINGZ PTR` reaches, whose
// length only its zero byte tells.
inline bool pb_type_is_pointed_text(const pb_type& type) {
  return type.kind == PB_TYPE_STRINGZ && type.fixed_length == PB_POINTED_TEXT_LENGTH;
}
// The type of the place @p reaches through a pointer of type `pointer`: its
// pointee (a STRINGZ without a length given PB_POINTED_TEXT_LENGTH), or a
// QUAD for a pointer written PTR alone, which points at 8 bytes read as an
// integer.
pb_type pb_pointer_target_type(const pb_type& pointer);

}  // namespace korvex
