// BASIC front end: stores into places and the one lookup of a statement's
// store target (what a name written where a value is stored refers to, and
// what refuses it), assignments, the places a statement reads and writes
// back, and the reading of declaration statements.
#pragma once

#include "frontend/basic/pb_values.h"

namespace korvex {

// ---------------------------------------------------------------------------
// Stores, assignments and declaration statements
// ---------------------------------------------------------------------------

comp_status pb_store_scalar(comp_status* status, pb_lower_ctx* ctx, pb_var* target, pb_value* value,
                            const text_span* span);
// Sets the VARIANT whose handle is held at `address` (an array element, a
// record field) to the value; `refused` is the message for a value no
// VARIANT takes.
comp_status pb_store_variant_at_address(comp_status* status, pb_lower_ctx* ctx, const ir_value* address,
                                        const pb_value* value, const text_span* span,
                                        const char* refused = "cannot assign this type to VARIANT array element");
bool pb_is_variant_element_type(const pb_type* type);
// The address of the 16 bytes a GUID value stands for: a GUID variable's
// or field's own, or the block GUID$(text) made, which `*made` marks (the
// consumer frees it once read; it is null for a text that is no GUID).
// Anything else is refused at the operand, naming it.
comp_status pb_guid_address(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                            ir_value* address, bool* made);
// Copies the GUID value into the 16 bytes at `destination` (zeros for a
// text that was no GUID), releasing a block GUID$ made for it.
comp_status pb_store_guid_at(comp_status* status, pb_lower_ctx* ctx, const ir_value& destination,
                             const pb_value* value, text_span span);
// A new VARIANT holding the value, as a store into an empty VARIANT makes
// it; an owned VARIANT (one an operation made) is given back as it is. The
// consumer owns the handle.
comp_status pb_make_variant(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                            ir_value* handle);
// Whether a text place of the type holds a fixed number of characters: a
// STRING * n or WSTRING * n (not a STRINGZ or WSTRINGZ buffer, which holds
// up to n - 1 and is never padded).
bool pb_is_fixed_text(const pb_type& type);
// Whether a text place of the type has a width of its own: a STRING * n or
// WSTRING * n, or a STRINGZ or WSTRINGZ buffer.
bool pb_type_holds_fixed_text(const pb_type& type);
// The text a value of `type` is for `text`, a text made for it (which
// this takes over): of a STRING * n or WSTRING * n exactly n characters,
// the text cut or padded with blanks; of any other type `text` itself.
ir_value pb_fixed_text(pb_lower_ctx* ctx, const ir_value& text, const pb_type& type, text_span span);
// Stores `text`, a text made for the store (taken over), into the STRING
// or WSTRING place of `type` whose handle is at `address`. Every store of
// a whole text into such a place goes through it. A STRING * n or WSTRING
// * n keeps one buffer for its life and takes a copy of n characters of
// the text into it (cut or padded with blanks), so an address VARPTR or
// STRPTR gave stays the place's; the text is released. Another place
// frees its old text and holds this one.
void pb_store_owned_text_at(pb_lower_ctx* ctx, const ir_value& address, const pb_type& type, const ir_value& text,
                            text_span span);
// Makes the text a STRING * n or WSTRING * n place at `address` holds
// exactly n characters again, after a statement wrote the place (a fresh
// place's null text becomes n blanks); any other place is left alone.
void pb_fix_text_at(pb_lower_ctx* ctx, const ir_value& address, const pb_type& type, text_span span);
// Copies a whole record (memcpy of the TYPE's size) and gives the copy its
// own STRING fields (n characters in a STRING * n field); the
// destination's old texts are released.
void pb_copy_record(pb_lower_ctx* ctx, const pb_udt* udt, const ir_value& destination, const ir_value& source,
                    text_span span);
// True when `text` is written name.field or name(subscript): a record field
// or an array element, never a variable's name.
bool pb_names_field_or_element(string_view text);
// The length of the place written at the start of `text`: a name (after
// '@' for a pointer's target), then its subscripts and '.field's. What
// follows is no part of the place.
u64 pb_place_length(string_view text);
// Whether `text` (a view into the statement being lowered) reaches the
// statement's end: nothing of the statement stands after it.
bool pb_ends_statement(const pb_lower_ctx* ctx, string_view text);
// A statement's target place written last in its statement and followed by
// a word, a number or a text ("INCR top junk"): what follows the place is
// the statement's leftover, refused by the check of the statement's end at
// its column (status 5). Any other target passes, for the lookup's own
// message ("n + 1" is no place at all).
comp_status pb_check_place_end(comp_status* status, pb_lower_ctx* ctx, string_view target, const text_span* span);
// True when a variable can be made under `text`: a letter, '_', '%' or '$',
// then name characters (a type suffix among them). A record field, an
// array element or an expression is no variable's name.
bool pb_is_variable_name(string_view text);
// A record field named as a statement's target (name.field): the field of
// the record's TYPE and its address, emitted where the builder stands.
struct pb_field_place {
  bool named;                       // the text holds a '.' outside parentheses
  const struct pb_udt_field* field;  // null when not named, or refused
  ir_value address;
};
// Finds the field `text` names, its address emitted in an open block; a
// text without a '.' outside parentheses names none (ok, nothing emitted).
// A name that is no declared record, or
// a field its TYPE does not have, is refused (status 5), never taken for a
// new variable.
comp_status pb_find_field_place(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                pb_field_place* out);
// The one lookup of a statement's target written as a plain name (no
// subscript, no field), for every statement that stores into a named
// place (assignment, INPUT, READ, INCR, SWAP, a FOR counter, ...): the
// variable of that name as written. Refused (status 5), naming it: a
// builtin's name that no variable of the program takes (a variable made
// there would hide the builtin) and, inside a SUB, the SUB's own name (a
// SUB gives back no value). A place that cannot take the value is refused
// there, naming it and what it is: a constant (a CONST of the routine or
// of the program, an ENUM member), and an array written without a
// subscript, unless the statement fills the whole array (`whole_array`:
// SPLIT). A missing variable is made of the type `created`
// (pb_create_used_var); without one, *out is null.
enum class pb_store_form : u8 { value, whole_array };
comp_status pb_find_store_var(comp_status* status, pb_lower_ctx* ctx, string_view name, const pb_type* created,
                              const text_span* span, pb_var** out, pb_store_form form = pb_store_form::value);
// The message that refuses a store of a value into the variable `var`
// written without a subscript (an array, a constant), null when it takes
// one; and whether `name` is a constant of the program (CONST, ENUM, #DEFINE
// outside the routines) that no variable of the routine hides.
const char* pb_store_refusal(const pb_var* var);
bool pb_names_program_constant(pb_lower_ctx* ctx, string_view name);
// `%Colour.Green`: an equate is one value, so no name after it is a field.
inline constexpr const char* PB_EQUATE_HAS_NO_FIELDS = "an equate has no fields: it is one value";
inline constexpr const char* PB_STORE_INTO_CONSTANT = "a constant: its value cannot be changed";
inline constexpr const char* PB_STORE_INTO_ARRAY =
    "an array: write a subscript, or ARRAY COPY / ARRAY ASSIGN for the whole array";
inline constexpr const char* PB_STORE_INTO_RECORD =
    "a record: it takes a record of its TYPE, a value goes into one of its fields";
// The refusals of pb_find_store_var for a target of any form, before a
// statement emits anything (a field or an element is checked where it is
// stored); nothing is made.
comp_status pb_check_store_target(comp_status* status, pb_lower_ctx* ctx, string_view target, const text_span* span);
// Refuses `a()`, a whole array written where one place is stored, naming
// the array; any other target passes.
comp_status pb_refuse_whole_array_store(comp_status* status, pb_lower_ctx* ctx, string_view target,
                                        const text_span* span);
comp_status pb_assign_lhs(comp_status* status, pb_lower_ctx* ctx, const string_view* target,
                          const pb_value* value, const text_span* span);
u64 pb_find_outer_bracket(string_view text, u64* close);
// A place that a statement reads, changes and stores back (INCR, DECR,
// SHIFT, ROTATE, BIT): a variable, field or array element whose text is
// evaluated once, as an assignment evaluates its target once. An
// element's subscripts are evaluated by pb_changed_place_open; its read
// and its store each test them against the array's bounds as they are
// then.
struct pb_changed_place {
  string_view text;
  pb_var* array;  // an array element's array; null for any other place
  pb_subscripts index;
};
comp_status pb_changed_place_open(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                  pb_changed_place* out);
comp_status pb_changed_place_read(comp_status* status, pb_lower_ctx* ctx, const pb_changed_place* place,
                                  text_span span, pb_value* out);
// Stores as an assignment to the place stores.
comp_status pb_changed_place_store(comp_status* status, pb_lower_ctx* ctx, const pb_changed_place* place,
                                   const pb_value* value, text_span span);
// How a declaration statement is read: lowered where it stands, or read
// ahead so that the body may name its variables before their line. A
// GLOBAL line outside the routines is only ever read ahead (by each routine
// after it): its type words are checked then, as on the lines lowered. A
// GLOBAL line in the body of a routine above is read ahead too
// (ahead_other_routine); its own routine checked it. The names a routine
// defines are recorded (pb_names.h) as its own body's lines are read ahead,
// and as a declaration is lowered that was not read ahead (one a macro or
// a single-line IF holds).
enum class pb_declaration_pass : u8 { lower, ahead, ahead_module_global, ahead_other_routine };
comp_status pb_parse_declaration_common(comp_status* status, pb_lower_ctx* ctx, string_view line, text_span span,
                                        pb_declaration_pass pass);

}  // namespace korvex
