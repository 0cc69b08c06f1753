// Helpers private to the library-statement modules (frontend/basic/pb_lib_*.cpp).
#pragma once

#include <string>

#include "frontend/basic/pb_lib.h"

namespace korvex {

// Address of a variable's value: its storage, or for a BYREF variable the
// address loaded from the storage.
ir_value pb_lib_data_address(pb_lower_ctx* ctx, pb_var* var, const text_span* span);

// A value as an i64 IR value (`pb_value_require_int_ir`, then a cast when the
// result is narrower, a compare's bool for instance).
comp_status pb_lib_to_i64(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                          ir_value* out);
// Evaluates the text in full and converts it to i64 (a VARIANT made for it
// is released) / to a text pointer. With `value` the text pointer's value
// is given too, for pb_release_used_text once the pointer is used.
comp_status pb_lib_eval_i64(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            ir_value* out);
comp_status pb_lib_eval_ptr(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            ir_value* out, pb_value* value = nullptr);

// An integer whose value is known at compile time (folded constant).
inline bool pb_lib_is_int_constant(const pb_value* v) {
  return v->kind == PB_VALUE_INT && v->is_int_const && (!v->has_ir || v->ir.kind == IR_VALUE_CONST_INT);
}

// The USING form of PRINT and PRINT #: `text` begins with USING, then the
// format, a separator and the value. `formatted` receives the text
// (pb_value_using_text), which the caller writes and releases. A text
// without its separator or value is refused, naming `statement`.
comp_status pb_lib_format_using(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view text,
                                const text_span* span, pb_value* formatted);

// True when the text is name(subscript), the subscript running to the
// text's last character; gives the two parts, trimmed.
bool pb_lib_subscript_form(string_view text, string_view* name, string_view* subscript);

// A statement's target written as name(subscript): the element's address
// and the element type. `element` is false (nothing emitted) when the text
// has no such form; `failed` is set when it names no array (reported with
// the message `no_array`, a literal) or its subscript fails. The subscript
// is checked (pb_array_access_begin): the statement uses the element where
// the builder is left and then calls pb_lib_element_done, so a subscript
// outside the array skips it.
struct pb_lib_target {
  bool element;
  bool failed;
  ir_value address;
  pb_type type;
  pb_array_access access;
};
comp_status pb_lib_element_target(comp_status* status, pb_lower_ctx* ctx, string_view text, const char* no_array,
                                  const text_span* span, pb_lib_target* out);
// Ends the statement's use of the element; a STRING * n element is cut
// back to n characters first.
comp_status pb_lib_element_done(comp_status* status, pb_lower_ctx* ctx, const pb_lib_target& target,
                                const text_span* span);
// The routine's cell of `cell`'s type (i64 or f64) that a run-time routine
// fills for a number place narrower than what it writes: a record field, a
// BYREF parameter's place (pb_var_place_type).
ir_value pb_lib_number_cell(pb_lower_ctx* ctx, ir_type cell, const text_span* span);
// The IR type a record field of `type` holds its value in: a narrow
// integer for BYTE, WORD, DWORD and BOOL, else what a variable's slot
// holds (pb_slot_ir_type: f32 for SINGLE).
ir_type pb_lib_field_memory_type(const pb_type& type);
// A statement's target written as record.field that a run-time routine
// fills through an address: the routine writes what a variable's slot of
// the kind holds (a whole i64, an f64, a SINGLE's f32 or a text pointer)
// at `cell`. A field holding its value in that form is the cell itself; a
// narrower integer field (BYTE, WORD, DWORD, BOOL) gets a cell of the
// routine's frame holding its value, which pb_lib_field_done writes back in
// the field's own width, so the bytes after the field are never touched and
// a read that fails leaves it as it was. `place.named` is false (nothing emitted) when the text names no
// field; a field that does not exist is reported (status 5).
struct pb_lib_field {
  pb_field_place place;
  ir_value cell;
  bool own_cell;  // `cell` is a frame cell, not the field
};
comp_status pb_lib_field_target(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                pb_lib_field* out);
// The field's type; `place.field` must be set.
inline const pb_type& pb_lib_field_type(const pb_lib_field& target) { return target.place.field->type; }
// Ends the statement's use of the field: a frame cell is written back, a
// STRING * n field is made n characters again (pb_fix_text_at).
void pb_lib_field_done(pb_lower_ctx* ctx, const pb_lib_field& target, const text_span* span);


// The text a statement rewrites in place (MID$ assignment, LSET, RSET,
// REPLACE): a variable, an element name(subscript) or a record field
// name.field, whose place holds a text when `found` is text: a slot
// holding a dynamic text, or a `STRINGZ * n` buffer holding its bytes.
enum class pb_lib_place_found { text, not_text, none };
struct pb_lib_text_place {
  pb_lib_place_found found;
  pb_var* var;           // the variable; for an element, its array; null for a field
  bool element;          // the text is written name(subscript)
  bool field;            // the text is written name.field
  string_view subscript;
  pb_type type;          // the variable's, the element's or the field's type
  ir_value address;      // the slot holding the text, once opened
  pb_lib_target target;  // an element's checked access
};
// Finds the place `text` names; only a field's address is emitted (a
// record stays where it is while the statement's operands are evaluated).
// A field of a name that is no record, or one its TYPE lacks, is refused
// (status 5); `found` is none for a name that is no variable.
comp_status pb_lib_find_text_place(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                   pb_lib_text_place* out);
// Opens the place for the rewrite: an element's subscript is evaluated and
// checked here, after the statement's operands, so a routine they call
// cannot move the element; the rewrite is emitted where the builder is left
// (skipped for a subscript outside the array) and ended by
// pb_lib_close_text_place. `*open` is false when there is no slot to
// rewrite (a variable without storage).
comp_status pb_lib_open_text_place(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                   pb_lib_text_place* place, bool* open);
// Whether the place is a `STRINGZ * n` buffer (n bytes, at most n - 1
// characters), not a slot holding a text.
bool pb_lib_is_buffer_place(const pb_lib_text_place& place);
// The opened place's text, as a rewrite reads it: a slot's own text, or a
// buffer's bytes as a text made for it.
ir_value pb_lib_place_text(pb_lower_ctx* ctx, const pb_lib_text_place& place, const text_span* span);
// Puts `result` (a text made by the rewrite) in the opened place in the
// stead of `current` (what pb_lib_place_text gave): a slot takes it over
// and its old text is freed, a buffer a copy of what fits. A null result
// (the heap gave no text: error 7) leaves the place as it was.
comp_status pb_lib_replace_place_text(comp_status* status, pb_lower_ctx* ctx, const pb_lib_text_place& place,
                                      const ir_value& current, const ir_value& result, const text_span* span);
// A STRING * n element or field keeps n characters of its new text.
comp_status pb_lib_close_text_place(comp_status* status, pb_lower_ctx* ctx, const pb_lib_text_place& place,
                                    const text_span* span);

// The kind of place a statement's target text names, nothing emitted: a
// record field's, an array element's, a variable's (written with its type
// suffix or without), or for a name that is no variable yet the kind its
// first store gives it (its suffix's, else the default integer). INVALID
// for a field or element that names no place: the store reports it.
pb_type_kind pb_lib_target_kind(pb_lower_ctx* ctx, string_view text);
// The same place's whole type (a fixed length with it); an empty type
// (kind INVALID) where that kind is.
pb_type pb_lib_target_type(pb_lower_ctx* ctx, string_view text);
// A statement that stores a value it made (a result number, a text read)
// into its target text stores it as an assignment does (pb_assign_lhs): a
// variable, made by its first use when there is none, an array element or
// a record field. Before anything is emitted the target is checked: the
// refusals of the store-target lookup (pb_check_store_target), then one
// whose kind `takes` refuses is refused by pb_lib_refuse_place as
// "`statement` `places`, not" its type, naming it.
comp_status pb_lib_check_target(comp_status* status, pb_lower_ctx* ctx, string_view target,
                                bool (*takes)(pb_type_kind), const char* statement, const char* places,
                                const text_span* span);
// An i64 result as a value to store, and the kinds that take one.
pb_value pb_lib_int_result(const ir_value& result);
bool pb_lib_takes_integer(pb_type_kind kind);
// A new text made for a store (the store takes it over), and the kind that
// takes one: a dynamic STRING, also one of a fixed length.
pb_value pb_lib_text_result(const ir_value& text);
bool pb_lib_takes_string(pb_type_kind kind);

// What a statement reads as text stores as the place's kind takes it
// (INPUT, INPUT #, LINE INPUT, LINE INPUT #, PARSE): the kinds a line goes
// into (STRING, WSTRING, STRINGZ, WSTRINGZ), and those an INPUT item goes
// into (those and the numbers).
bool pb_lib_takes_read_line(pb_type_kind kind);
bool pb_lib_takes_read_item(pb_type_kind kind);
// The value `text` (a new text) gives a store into a place of `kind`: the
// text itself for a text or VARIANT place; for a number place the number VAL reads in
// it, an integer place's exact whole number (bestof_val: one past the
// 64-bit integers raises error 6, as the assignment of that number does),
// the text then freed. The store converts it into the kind as an
// assignment does (a BYTE keeps it modulo 256, a CUR rounds it).
pb_value pb_lib_text_for_store(pb_lower_ctx* ctx, const ir_value& text, pb_type_kind kind, const text_span* span);
// A statement that stores what it reads into `target`: the target is
// found by the store-target lookup (a variable missing is made of the type
// `created`), checked with `takes` (refused by pb_lib_refuse_place as
// "`statement` reads into `places`, not" its type, naming it), and its
// kind given, before the read is emitted. After the read,
// pb_lib_store_read_text stores the text it gave (null: nothing was read,
// the place keeps its value) as an assignment stores the value
// pb_lib_text_for_store makes of it.
comp_status pb_lib_read_target(comp_status* status, pb_lower_ctx* ctx, string_view target, const pb_type& created,
                               bool (*takes)(pb_type_kind), const char* statement, const char* places,
                               const text_span* span, pb_type_kind* kind);
// The refusal of a place of `type` that a statement does not take:
// "`statement` `takes`, not" the type as declared (STRING * 4, VARIANT, a
// record), at `target` and naming it (status 5).
comp_status pb_lib_refuse_place(comp_status* status, pb_lower_ctx* ctx, const char* statement, const char* takes,
                                const pb_type& type, string_view target, const text_span* span);
// The one rule for a statement that fills an array with texts (SPLIT): the
// array `var` holds STRING, WSTRING, `STRING * n` or `WSTRING * n`
// elements; any other array, and a variable that is no array, is refused
// naming it and what it is (status 5).
comp_status pb_lib_check_text_array(comp_status* status, pb_lower_ctx* ctx, const char* statement, const pb_var* var,
                                    const text_span* span);
comp_status pb_lib_store_read_text(comp_status* status, pb_lower_ctx* ctx, string_view target, const ir_value& text,
                                   pb_type_kind kind, const text_span* span);
// The part of a read statement that runs only when the read gave
// something (`got`, a pointer, is not null), opened here and closed by
// pb_lib_read_done, after which nothing is known of the variables' values.
comp_status pb_lib_when_read(comp_status* status, pb_lower_ctx* ctx, const ir_value& got, const text_span* span,
                             ir_basic_block** done);
comp_status pb_lib_read_done(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* done, const text_span* span);

// Bounds-clamped sub-views.
string_view pb_lib_slice(string_view text, u64 from, u64 to);
string_view pb_lib_after(string_view text, u64 position);

// An empty item of the comma list of `statement` (DATA, READ, INPUT, WRITE
// #, PARSE ...), refused at `comma`: the comma after it, or for a last item
// the comma before it (status 5). A list of places or values has no
// empty item; PRINT's `,` is no such list.
comp_status pb_lib_refuse_empty_item(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view comma,
                                     const text_span* span);

// The one reader of a comma list of places or values: calls `each` with
// every item of the top-level comma list `rest` of `statement`, in order;
// an empty item is refused at its comma (pb_lib_refuse_empty_item) before
// any item is read.
// Refuses the first empty item of the top-level comma list `rest` of
// `statement` (an empty list has none).
comp_status pb_lib_refuse_empty_items(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view rest,
                                      const text_span* span);

template <typename F>
comp_status pb_lib_for_each_item(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view rest,
                                 const text_span* span, F each) {
  rest = pb_trim(rest);
  KX_TRY(pb_lib_refuse_empty_items(status, ctx, statement, rest, span));
  while (rest.length > 0) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view item = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    bool stop = false;
    if (!comp_status_is_ok(each(item, &stop))) return *status;
    if (stop || comma == PB_NPOS) break;
    rest = pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  }
  return comp_status_ok(status);
}

}  // namespace korvex
