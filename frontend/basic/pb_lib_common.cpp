// Helpers that several library-statement modules share: run-time calls by
// name, the simple-operand rule, comma splitting and stores into variables.
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_pointer.h"

namespace korvex {

// Turns the source text of library-statement operands and targets into IR, mostly as calls to
// run-time routines by name. An operand goes from text to a pb_value and then to an integer or
// pointer ir_value, while a target is resolved to a type and an address that a statement or
// routine can write. Writing to an element, field or text place takes two halves: the opening half
// finds the address, and the closing half trims or narrows what was stored and ends the array
// access. Reads that may yield nothing are bracketed the same way, with pb_lib_when_read opening a
// conditional block and pb_lib_read_done joining it again. Errors travel in comp_status, but the
// lenient operand helpers swallow them and pass a default.
ir_value pb_lib_call(pb_lower_ctx* ctx, const char* routine, const ir_type& return_type,
                     std::initializer_list<ir_value> arguments, const text_span* span) {
  ir_value result{};
  string_view callee = sv(routine);
  ir_builder_emit_call(&result, &ctx->builder, &callee, &return_type, arguments.size() ? arguments.begin() : nullptr,
                       arguments.size(), span);
  return result;
}

ir_value pb_lib_i64_const(i64 value) {
  ir_value v{};
  ir_type t = pb_ir_i64();
  ir_value_make_const_int(&v, &t, value);
  return v;
}

// Returns a value of kind PB_VALUE_INVALID both for an empty operand and for one that fails to
// evaluate, so callers test the kind and not a status. The cheaper attempt comes first and may
// succeed without producing a value; only then is the full evaluation run. A lone "#" is not
// stripped, since the prefix rule needs something after it.
pb_value pb_lib_try_operand(pb_lower_ctx* ctx, string_view text, const text_span* span) {
  pb_value v{};
  comp_status s;
  string_view trimmed = pb_trim(text);
  // A number may be written as a file number: "#1" is 1.
  if (trimmed.length > 1 && trimmed.data[0] == '#') trimmed = pb_trim(pb_lib_after(trimmed, 1));
  if (trimmed.length == 0) return v;
  // A fresh value is returned on failure, because v may have been partly filled before the error.
  if (!comp_status_is_ok(pb_try_eval_expr(&s, ctx, trimmed, *span, &v))) return pb_value{};
  if (v.kind != PB_VALUE_INVALID) return v;
  // Any other operand (an expression, a builtin, an equate) is evaluated in
  // full; what cannot be evaluated is reported there and passes nothing.
  if (!comp_status_is_ok(pb_eval_expr(&s, ctx, trimmed, *span, &v))) return pb_value{};
  return v;
}

// Always gives the caller something to pass: a value that is already a 64-bit integer is reused
// without emitting anything, others are converted, and an invalid or unconvertible one becomes the
// constant 0. An omitted operand therefore reaches the routine as 0 through pb_lib_int_operand.
ir_value pb_lib_operand_int(pb_lower_ctx* ctx, const pb_value* value, const text_span* span) {
  if (value->kind == PB_VALUE_INT && value->has_ir && value->ir.type.kind == IR_TYPE_I64) return value->ir;
  ir_value number{};
  comp_status s;
  if (value->kind == PB_VALUE_INVALID || !comp_status_is_ok(pb_lib_to_i64(&s, ctx, value, span, &number)))
    return pb_lib_i64_const(0);
  return number;
}

ir_value pb_lib_int_operand(pb_lower_ctx* ctx, string_view text, const text_span* span) {
  pb_value value = pb_lib_try_operand(ctx, text, span);
  return pb_lib_operand_int(ctx, &value, span);
}

// The shortcut needs all four conditions: a variant or a value without pointer IR has to go
// through pb_value_require_ptr_ir, even when its kind says string. When there is no usable text, a
// zero-length literal stands in, so the routine is still passed a text operand.
ir_value pb_lib_operand_str(pb_lower_ctx* ctx, const pb_value* value, const text_span* span) {
  if (value->kind == PB_VALUE_STRING && !value->is_variant && value->has_ir && value->ir.type.kind == IR_TYPE_PTR)
    return value->ir;
  ir_value text{};
  comp_status s;
  if (value->kind != PB_VALUE_INVALID && comp_status_is_ok(pb_value_require_ptr_ir(&s, ctx, value, *span, &text)))
    return text;
  ir_value literal{};
  pb_make_string_literal(&literal, ctx, string_view{"", 0});
  return literal;
}

// The comma must be a view into the source text itself, not a copy, because pb_span_of works out
// the reported position from it.
comp_status pb_lib_refuse_empty_item(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view comma,
                                     const text_span* span) {
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, comma, *span),
                         std::string(statement) + ": an item of the list is missing at this comma", comma);
}

// Reports the first missing item at the comma that shows it. In "a,,b" the second item is empty
// and ends at the second comma, so that one is named; in "a," the last item has no comma after it,
// so the one before it is named. A wholly blank list is accepted.
comp_status pb_lib_refuse_empty_items(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view rest,
                                      const text_span* span) {
  rest = pb_trim(rest);
  string_view before{};  // the comma before the item being read
  // The condition tests rest, which does not change in the loop, and not left. With left, the
  // empty remainder after a trailing comma would end the loop before it was examined.
  for (string_view left = rest; rest.length > 0;) {  // ends at the last item
    u64 comma = pb_find_char_top(left, ',');
    string_view item = pb_trim(comma == PB_NPOS ? left : string_view{left.data, comma});
    if (item.length == 0)
      return pb_lib_refuse_empty_item(status, ctx, statement, comma != PB_NPOS ? string_view{left.data + comma, 1} : before,
                                      span);
    if (comma == PB_NPOS) break;
    before = string_view{left.data + comma, 1};
    left = string_view{left.data + comma + 1, left.length - comma - 1};
  }
  return comp_status_ok(status);
}

// Cuts at the first count - 1 top-level commas and gives the last piece all that remains, further
// commas included: "a, b, c" with count 2 gives "a" and "b, c". On false, some leading pieces may
// already be written. The pieces are views into text, so they live only as long as it does.
bool pb_lib_split_operands(string_view text, u64 count, string_view* pieces) {
  string_view rest = text;
  for (u64 i = 0; i + 1 < count; ++i) {
    u64 comma = pb_find_char_top(rest, ',');
    if (comma == PB_NPOS) return false;
    pieces[i] = pb_trim(string_view{rest.data, comma});
    rest = string_view{rest.data + comma + 1, rest.length - comma - 1};
  }
  if (count > 0) pieces[count - 1] = pb_trim(rest);
  return true;
}

// A missing variable, one without storage or a missing value counts as success and emits nothing.
// No conversion happens here, so the value must already have the IR type of the variable's slot.
comp_status pb_lib_store_into_var(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* value,
                                  const text_span* span) {
  if (!var || !var->has_storage || !value) return comp_status_ok(status);
  ir_value address = pb_lib_data_address(ctx, var, span);
  return ir_builder_emit_store(status, &ctx->builder, &address, value, span);
}

// Unlike the plain store above, this passes the variable's type along, so that the text is stored
// by the rules of that kind of text and the place takes over ownership of it.
comp_status pb_lib_store_text_into_var(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* text,
                                       const text_span* span) {
  if (!var || !var->has_storage || !text) return comp_status_ok(status);
  pb_store_owned_text_at(ctx, pb_lib_data_address(ctx, var, span), var->type, *text, *span);
  return comp_status_ok(status);
}

// For a by-reference variable the storage slot holds the address of the data, so one load is
// needed to reach it. Storing straight into var->storage would overwrite that address instead of
// the caller's data.
ir_value pb_lib_data_address(pb_lower_ctx* ctx, pb_var* var, const text_span* span) {
  if (!var->by_reference) return var->storage;
  ir_value address{};
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_load(&address, &ctx->builder, &var->storage, &ptr, span);
  return address;
}

// Writes *out only when the conversion succeeds. A cast is emitted just for integers of another
// width, so a 64-bit value passes through unchanged.
comp_status pb_lib_to_i64(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                          ir_value* out) {
  ir_value v{};
  KX_TRY(pb_value_require_int_ir(status, ctx, value, *span, &v));
  if (v.type.kind != IR_TYPE_I64) {
    ir_type i64t = pb_ir_i64();
    ir_value cast{};
    ir_builder_emit_cast(&cast, &ctx->builder, &v, &i64t, span);
    v = cast;
  }
  *out = v;
  return comp_status_ok(status);
}

// The release comes after the conversion because the expression may have produced a temporary text
// that the conversion still reads; once the number exists, the text is no longer needed.
comp_status pb_lib_eval_i64(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            ir_value* out) {
  pb_value v{};
  KX_TRY(pb_eval_expr(status, ctx, text, *span, &v));
  KX_TRY(pb_lib_to_i64(status, ctx, &v, span, out));
  return pb_release_used_text(status, ctx, &v, &v.ir, *span);
}

// Releases nothing, because the returned pointer may be the temporary text itself. A caller that
// has to release it asks for the pb_value, which is handed out before the conversion and so is set
// even if that fails.
comp_status pb_lib_eval_ptr(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            ir_value* out, pb_value* value) {
  pb_value v{};
  KX_TRY(pb_eval_expr(status, ctx, text, *span, &v));
  if (value) *value = v;
  return pb_value_require_ptr_ir(status, ctx, &v, *span, out);
}

// Clamps both ends, so any positions give a valid view: for a text of length 5, the range 7 to 9
// becomes 5 to 5, and 4 to 2 becomes 4 to 4, both empty.
string_view pb_lib_slice(string_view text, u64 from, u64 to) {
  if (from > text.length) from = text.length;
  if (to > text.length) to = text.length;
  if (to < from) to = from;
  return string_view{text.data + from, to - from};
}

string_view pb_lib_after(string_view text, u64 position) { return pb_lib_slice(text, position, text.length); }

bool pb_lib_subscript_form(string_view text, string_view* name, string_view* subscript) {
  text = pb_trim(text);
  u64 open = pb_find_char_top(text, '(');
  // The parenthesis must close on the last character. "a(1)" is accepted, while in "a(1) + b(2)"
  // the first one closes at index 3, so the text is an expression and not an element. The outputs
  // are left untouched on false.
  if (open == PB_NPOS || pb_find_closing_paren(text, open) != text.length - 1) return false;
  *name = pb_trim(string_view{text.data, open});
  *subscript = pb_trim(pb_lib_slice(text, open + 1, text.length - 1));
  return true;
}

// Has three outcomes: element false means the text has no subscript form and the caller may try
// another kind of target; element with failed means it was refused; element without failed means
// address and type are ready. A successful target must be finished with pb_lib_element_done, which
// ends the access begun here.
comp_status pb_lib_element_target(comp_status* status, pb_lower_ctx* ctx, string_view text, const char* no_array,
                                  const text_span* span, pb_lib_target* out) {
  *out = pb_lib_target{};
  string_view name{};
  string_view index_text{};
  if (!pb_lib_subscript_form(text, &name, &index_text)) return comp_status_ok(status);
  out->element = true;
  // Set before the checks so that every early return below leaves the target marked as failed; it
  // is cleared only once the access is open.
  out->failed = true;
  pb_var* var = pb_find_var(ctx, name);
  if (!var || var->type.kind != PB_TYPE_ARRAY || !var->has_storage) return pb_diag_fn(status, ctx, *span, no_array);
  pb_subscripts index{};
  KX_TRY(pb_eval_subscripts(status, ctx, index_text, *span, &index));
  KX_TRY(pb_ensure_open_block(status, ctx));
  KX_TRY(pb_array_access_begin(status, ctx, var, &index, *span, false, &out->access));
  out->address = out->access.address;
  out->type = var->type.element ? *var->type.element : pb_type_int();
  // The index may be known only at run time, so the write could hit any cell. All constants
  // remembered for the array are dropped, or later reads could be folded to stale values.
  for (u64 i = 0; i < var->array_cells.count; ++i) vector_get<pb_const_cell>(&var->array_cells, i)->known = 0;
  out->failed = false;
  return comp_status_ok(status);
}

ir_value pb_lib_number_cell(pb_lower_ctx* ctx, ir_type cell, const text_span* span) {
  // One cell of each type serves the routine: a statement writes it,
  // the run-time routine fills it and the statement reads it back.
  ir_value& shared = pb_routine_state_of(ctx)->field_cells[cell.kind == IR_TYPE_F64 ? 1 : 0];
  // The cell is allocated once in the routine's entry block, on first use, so it is available
  // wherever later statements need it. Because it is shared, a target using it must be finished by
  // pb_lib_field_done before another field with the same cell is prepared.
  if (shared.id == 0) shared = pb_emit_entry_alloca(ctx, &cell, span);
  return shared;
}

ir_type pb_lib_field_memory_type(const pb_type& type) {
  if (pb_type_is_intlike(&type)) return pb_memory_int_type(&type);
  return pb_slot_ir_type(type.kind);
}

namespace {

// The memory type of a number field that a run-time routine cannot write
// whole, and the IR type of the cell it writes instead (the routines write
// a variable's slot); false for a field it writes in place.
bool narrow_number_field(const pb_type& type, ir_type* memory, ir_type* cell) {
  *memory = pb_lib_field_memory_type(type);
  *cell = pb_slot_ir_type(type.kind);
  return memory->kind != cell->kind;
}

}  // namespace

// Succeeds with place.field null when the text names no field, so callers check that first.
// Otherwise cell is the address to give the routine: the field itself, or the shared wider cell
// when the field is narrower than a variable's slot.
comp_status pb_lib_field_target(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                pb_lib_field* out) {
  *out = pb_lib_field{};
  KX_TRY(pb_find_field_place(status, ctx, text, *span, &out->place));
  if (!out->place.field) return comp_status_ok(status);
  out->cell = out->place.address;
  ir_type memory{}, cell{};
  if (!narrow_number_field(out->place.field->type, &memory, &cell)) return comp_status_ok(status);
  out->own_cell = true;
  out->cell = pb_lib_number_cell(ctx, cell, span);
  // The cell is loaded with the field's present value. If the routine then writes nothing,
  // pb_lib_field_done copies the same value back and the field is unchanged, instead of picking up
  // what an earlier statement left in the cell.
  ir_value now{}, wide{};
  ir_builder_emit_load(&now, &ctx->builder, &out->place.address, &memory, span);
  ir_builder_emit_cast(&wide, &ctx->builder, &now, &cell, span);
  pb_emit_store(ctx, out->cell, wide, *span);
  return comp_status_ok(status);
}

// Must follow the run-time call made on the target. A number that used the shared cell is cast
// down and stored in the field; any other field was written in place and only needs its text
// brought to the declared length.
void pb_lib_field_done(pb_lower_ctx* ctx, const pb_lib_field& target, const text_span* span) {
  const pb_type& type = pb_lib_field_type(target);
  ir_type memory{}, cell{};
  if (target.own_cell && narrow_number_field(type, &memory, &cell)) {
    ir_value wide{}, narrow{};
    ir_builder_emit_load(&wide, &ctx->builder, &target.cell, &cell, span);
    ir_builder_emit_cast(&narrow, &ctx->builder, &wide, &memory, span);
    pb_emit_store(ctx, target.place.address, narrow, *span);
    return;
  }
  pb_fix_text_at(ctx, target.place.address, type, *span);
}

comp_status pb_lib_element_done(comp_status* status, pb_lower_ctx* ctx, const pb_lib_target& target,
                                const text_span* span) {
  // A target that is no element, or was refused, has no open access to end, so callers may come
  // here without testing for either.
  if (!target.element || target.failed) return comp_status_ok(status);
  // A STRING * n element holds n characters of what the statement stored,
  // a BYTE, WORD or DWORD element the value modulo its width (a run-time
  // routine wrote the whole cell).
  pb_fix_text_at(ctx, target.address, target.type, *span);
  // Only unsigned kinds report a bit count, so other elements skip this. A BYTE cell into which a
  // routine wrote 300 is stored back as 44, that is 300 modulo 256.
  if (pb_unsigned_kind_bits(target.type.kind) != 0) {
    ir_value cell = pb_load(ctx, target.address, pb_ir_i64(), *span);
    pb_emit_store(ctx, target.address, pb_emit_wrap_to_kind(ctx, target.type.kind, cell, *span), *span);
  }
  return pb_array_access_end(status, ctx, &target.access, nullptr, *span, nullptr);
}

// Such a place holds its characters directly at its address, whereas the other text places hold a
// pointer to the text. Reading and replacing both branch on this.
bool pb_lib_is_buffer_place(const pb_lib_text_place& place) {
  return place.type.kind == PB_TYPE_STRINGZ && place.type.fixed_length > 0;
}

// Classifies the target without opening it, trying an array element first, then a record field,
// then a variable. A subscripted name that is no array with storage falls through to the later
// lookups. A field already has its address afterwards; elements and variables get theirs in
// pb_lib_open_text_place.
comp_status pb_lib_find_text_place(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                   pb_lib_text_place* out) {
  *out = pb_lib_text_place{};
  // Reads out->type, so each branch has to set the type before calling it.
  auto found_when_text = [&]() {
    bool text_place = pb_type_kind_is_text(out->type.kind) || pb_lib_is_buffer_place(*out);
    out->found = text_place ? pb_lib_place_found::text : pb_lib_place_found::not_text;
    return comp_status_ok(status);
  };
  string_view name{};
  if (pb_lib_subscript_form(text, &name, &out->subscript)) {
    pb_var* array = pb_find_var(ctx, name);
    if (array && array->type.kind == PB_TYPE_ARRAY && array->has_storage) {
      out->var = array;
      out->element = true;
      out->type = array->type.element ? *array->type.element : pb_type_int();
      return found_when_text();
    }
  }
  pb_field_place field{};
  KX_TRY(pb_find_field_place(status, ctx, text, *span, &field));
  if (field.named) {
    out->field = true;
    out->type = field.field->type;
    out->address = field.address;
    return found_when_text();
  }
  KX_TRY(pb_find_store_var(status, ctx, text, nullptr, span, &out->var));
  out->found = pb_lib_place_found::none;
  if (!out->var) return comp_status_ok(status);
  out->type = out->var->type;
  return found_when_text();
}

// Emits what is needed to reach the address. For an element this begins an array access that
// pb_lib_close_text_place must end, and a refused subscript shows in place->target.failed, not in
// *open.
comp_status pb_lib_open_text_place(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                                   pb_lib_text_place* place, bool* open) {
  *open = true;
  if (place->field) return comp_status_ok(status);
  if (!place->element) {
    *open = pb_var_data_address(ctx, place->var, span, &place->address);
    // The text is about to change at run time, so a constant remembered for the variable would no
    // longer describe it.
    place->var->has_const_text = 0;
    return comp_status_ok(status);
  }
  KX_TRY(pb_lib_element_target(status, ctx, text, "no array of that name", span, &place->target));
  place->address = place->target.address;
  return comp_status_ok(status);
}

// Who owns the result depends on the place: a buffer yields a copy made by the run time, which
// pb_lib_replace_place_text frees, while any other place yields its own pointer, which must not be
// freed separately.
ir_value pb_lib_place_text(pb_lower_ctx* ctx, const pb_lib_text_place& place, const text_span* span) {
  ir_type ptr = pb_ir_ptr();
  if (pb_lib_is_buffer_place(place))
    return pb_lib_call(ctx, "bestof_strz_n", ptr,
                       {place.address, pb_lib_i64_const(static_cast<i64>(pb_type_byte_size(&place.type)))}, span);
  pb_fix_text_at(ctx, place.address, place.type, *span);  // a fresh STRING * n: its n blanks
  ir_value text{};
  ir_builder_emit_load(&text, &ctx->builder, &place.address, &ptr, span);
  return text;
}

// Takes over result and, for a buffer, current as well, so neither may be used afterwards. The
// buffer's current copy is freed outside the null test, because it exists whether or not a new
// text was made.
comp_status pb_lib_replace_place_text(comp_status* status, pb_lower_ctx* ctx, const pb_lib_text_place& place,
                                      const ir_value& current, const ir_value& result, const text_span* span) {
  bool buffer = pb_lib_is_buffer_place(place);
  // A result the heap could not give (error 7 was raised) leaves the place
  // as it was.
  KX_TRY(pb_emit_when_not_null(status, ctx, result, *span, [&] {
    if (buffer) {
      // The buffer takes a copy within its size; both texts were made here.
      pb_lib_call(ctx, "bestof_strcpy_n", pb_ir_ptr(),
                  {place.address, result, pb_lib_i64_const(static_cast<i64>(pb_type_byte_size(&place.type)))}, span);
      pb_lib_call(ctx, "bestof_str_free", pb_ir_void(), {result}, span);
    } else {
      // The place owned its old text (a STRING * n keeps its buffer).
      pb_store_owned_text_at(ctx, place.address, place.type, result, *span);
    }
    return comp_status_ok(status);
  }));
  // A buffer's text was read as a copy.
  if (buffer) pb_lib_call(ctx, "bestof_str_free", pb_ir_void(), {current}, span);
  return comp_status_ok(status);
}

// Comes after the replacement, since it fits whatever the place now holds to its declared length.
// For elements pb_lib_element_done does that and also ends the access.
comp_status pb_lib_close_text_place(comp_status* status, pb_lower_ctx* ctx, const pb_lib_text_place& place,
                                    const text_span* span) {
  if (!place.element) {
    pb_fix_text_at(ctx, place.address, place.type, *span);
    return comp_status_ok(status);
  }
  return pb_lib_element_done(status, ctx, place.target, span);
}

// Works from the text and the declarations alone and emits no element access. The forms are tried
// from the most specific: pointer place, "base.field", "name(subscript)", plain variable. An
// unknown field or array gives an invalid type, whereas an undeclared plain name gets the type its
// spelling implies.
pb_type pb_lib_target_type(pb_lower_ctx* ctx, string_view text) {
  text = pb_trim(text);
  if (pb_is_pointer_place_text(text)) return pb_pointer_place_type(ctx, text);
  u64 dot = pb_find_char_top(text, '.');
  if (dot != PB_NPOS) {
    string_view base = pb_trim(string_view{text.data, dot});
    pb_udt* udt = pb_record_of(ctx, pb_find_var(ctx, base));
    const pb_udt_field* field = pb_find_udt_field(udt, pb_trim(pb_lib_after(text, dot + 1)));
    return field ? field->type : pb_type{};
  }
  string_view name{}, subscript{};
  if (pb_lib_subscript_form(text, &name, &subscript)) {
    pb_var* array = pb_find_var(ctx, name);
    if (!array || array->type.kind != PB_TYPE_ARRAY) return pb_type{};
    return array->type.element ? *array->type.element : pb_type{};
  }
  if (pb_var* var = pb_find_var(ctx, text)) return var->type;
  return pb_implicit_type(text);
}

pb_type_kind pb_lib_target_kind(pb_lower_ctx* ctx, string_view text) { return pb_lib_target_type(ctx, text).kind; }

// The general store check runs first, so its error takes precedence over the one about the kind. A
// target whose type cannot be determined passes here without a message.
comp_status pb_lib_check_target(comp_status* status, pb_lower_ctx* ctx, string_view target,
                                bool (*takes)(pb_type_kind), const char* statement, const char* places,
                                const text_span* span) {
  KX_TRY(pb_check_store_target(status, ctx, target, span));
  pb_type type = pb_lib_target_type(ctx, target);
  if (type.kind != PB_TYPE_INVALID && !takes(type.kind))
    return pb_lib_refuse_place(status, ctx, statement, places, type, target, span);
  return comp_status_ok(status);
}

pb_value pb_lib_int_result(const ir_value& result) {
  pb_value value{};
  value.kind = PB_VALUE_INT;
  value.has_ir = 1;
  value.ir = result;
  return value;
}

bool pb_lib_takes_integer(pb_type_kind kind) { return pb_type_kind_is_integer(kind); }

// Marks the text as owned, so whoever consumes the value must release it or take it over. Use it
// only for a text made for this result, not for one a variable still holds.
pb_value pb_lib_text_result(const ir_value& text) {
  pb_value value{};
  value.kind = PB_VALUE_STRING;
  value.has_ir = 1;
  value.owned = 1;
  value.ir = text;
  return value;
}

bool pb_lib_takes_string(pb_type_kind kind) { return kind == PB_TYPE_STRING; }

bool pb_lib_takes_read_line(pb_type_kind kind) {
  return pb_type_kind_is_text(kind) || kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
}

bool pb_lib_takes_read_item(pb_type_kind kind) {
  return pb_lib_takes_read_line(kind) || pb_type_kind_is_integer(kind) || pb_type_kind_is_float(kind) ||
         kind == PB_TYPE_CUR;
}

// Consumes text in every case: it is either passed on inside the returned value or parsed and
// freed, so callers must not touch it again. For the text "2.5", a floating-point place goes
// through bestof_val_number and keeps the fraction, while an integer place, or one of unknown
// kind, goes through bestof_val.
pb_value pb_lib_text_for_store(pb_lower_ctx* ctx, const ir_value& text, pb_type_kind kind, const text_span* span) {
  if (pb_lib_takes_read_line(kind) || kind == PB_TYPE_VARIANT) return pb_lib_text_result(text);
  // An integer place takes the exact whole number (a number past the 64-bit
  // integers raises error 6 in bestof_val), any other number place the
  // number with its fraction; the store then converts it to the kind.
  bool whole = kind == PB_TYPE_INVALID || pb_type_kind_is_integer(kind);
  pb_value number{};
  number.kind = whole ? PB_VALUE_INT : PB_VALUE_FLOAT;
  number.has_ir = 1;
  number.ir = pb_lib_call(ctx, whole ? "bestof_val" : "bestof_val_number", whole ? pb_ir_i64() : pb_ir_f64(), {text},
                          span);
  // Freed only after the call above has parsed it.
  pb_lib_call(ctx, "bestof_str_free", pb_ir_void(), {text}, span);
  return number;
}

// Prepares a read before any input is consumed, so that an unsuitable target is refused at compile
// time. *kind is set even when the target is then refused.
comp_status pb_lib_read_target(comp_status* status, pb_lower_ctx* ctx, string_view target, const pb_type& created,
                               bool (*takes)(pb_type_kind), const char* statement, const char* places,
                               const text_span* span, pb_type_kind* kind) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  KX_TRY(pb_refuse_whole_array_store(status, ctx, target, span));
  if (!pb_names_field_or_element(target)) {
    pb_var* var = nullptr;
    // The variable is looked up with the type in created before its type is asked for. For a name
    // not yet known, pb_lib_target_type alone would fall back on the type implied by the spelling.
    KX_TRY(pb_find_store_var(status, ctx, target, &created, span, &var));
  }
  pb_type type = pb_lib_target_type(ctx, target);
  *kind = type.kind;
  // What is read may be longer than the place the text a STRINGZ PTR
  // reaches, which has no width to cut it to.
  if (pb_type_is_pointed_text(type)) return pb_refuse_pointed_text(status, ctx, statement, pb_trim(target), *span);
  if (type.kind == PB_TYPE_INVALID || takes(type.kind)) return comp_status_ok(status);
  return pb_lib_refuse_place(status, ctx, statement, places, type, target, span);
}

// The message is put together as statement, takes, "not" and the type, so takes has to be a phrase
// that follows the statement's name. Trimming first keeps surrounding blanks out of the reported
// span.
comp_status pb_lib_refuse_place(comp_status* status, pb_lower_ctx* ctx, const char* statement, const char* takes,
                                const pb_type& type, string_view target, const text_span* span) {
  target = pb_trim(target);
  return pb_report_named(status, ctx, pb_span_of(ctx->fe, target, *span),
                         std::string(statement) + " " + takes + ", not " + pb_type_words(type), target);
}

comp_status pb_lib_check_text_array(comp_status* status, pb_lower_ctx* ctx, const char* statement, const pb_var* var,
                                    const text_span* span) {
  // A variable that is no array is given the invalid kind, so it is refused by the same message as
  // an array of numbers.
  pb_type_kind element = var->type.kind == PB_TYPE_ARRAY ? pb_array_element_kind(var) : PB_TYPE_INVALID;
  if (element == PB_TYPE_STRING || element == PB_TYPE_WSTRING) return comp_status_ok(status);
  return pb_report_named(status, ctx, *span,
                         std::string(statement) + " fills an array of texts (STRING, WSTRING or STRING * n): this is " +
                             pb_variable_words(var->type),
                         var->name);
}

// Branches on whether the read returned a non-null pointer and leaves the builder in the block for
// the non-null case. The caller emits the store there and then passes *done to pb_lib_read_done,
// without which the end block is never filled.
comp_status pb_lib_when_read(comp_status* status, pb_lower_ctx* ctx, const ir_value& got, const text_span* span,
                             ir_basic_block** done) {
  // An id of 0 means the call produced no IR value, so there is nothing to compare.
  if (got.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC read call");
  ir_basic_block* take = pb_new_block(ctx, "pb_read_take");
  *done = pb_new_block(ctx, "pb_read_done");
  if (!take || !*done) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC read blocks");
  ir_value read{}, none = pb_null_ptr();
  ir_builder_emit_cmp(&read, &ctx->builder, IR_OP_CMP_NE, &got, &none, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &read, take, *done, span));
  ir_builder_set_block(&ctx->builder, take);
  return comp_status_ok(status);
}

comp_status pb_lib_read_done(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* done, const text_span* span) {
  // The code emitted for the store may already have ended its block, and a block can have only one
  // terminator.
  if (!pb_block_terminated(ctx->builder.block)) KX_TRY(ir_builder_emit_branch(status, &ctx->builder, done, span));
  ir_builder_set_block(&ctx->builder, done);
  // The place may or may not have been stored: nothing is known of it.
  pb_forget_known_values(ctx);
  return comp_status_ok(status);
}

// Conversion, freeing and assignment all sit inside the non-null branch. When nothing was read, no
// null text is parsed and the target keeps its old value.
comp_status pb_lib_store_read_text(comp_status* status, pb_lower_ctx* ctx, string_view target, const ir_value& text,
                                   pb_type_kind kind, const text_span* span) {
  ir_basic_block* done = nullptr;
  KX_TRY(pb_lib_when_read(status, ctx, text, span, &done));
  pb_value value = pb_lib_text_for_store(ctx, text, kind, span);
  KX_TRY(pb_assign_lhs(status, ctx, &target, &value, span));
  return pb_lib_read_done(status, ctx, done, span);
}

}  // namespace korvex
