// Places reached through a typed pointer: @p and @p.f.
#include <string>

#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_pointer.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

// Whether a whole place of the type takes and gives one value: a number,
// BOOL, a text (dynamic, fixed or a buffer), a VARIANT or a pointer.
bool holds_one_value(const pb_type& type) {
  switch (type.kind) {
    case PB_TYPE_UDT:
    case PB_TYPE_GUID:
    case PB_TYPE_OBJECT:
    case PB_TYPE_CONTAINER:
    case PB_TYPE_ARRAY:
    case PB_TYPE_INVALID:
      return false;
    case PB_TYPE_WSTRINGZ:
      // Its text is read into a buffer of the routine's frame, which needs
      // the length.
      return type.fixed_length > 0;
    default:
      return true;
  }
}

// The type as a refusal names it: its first type word.
std::string type_word(const pb_type& type) {
  if (type.kind == PB_TYPE_UDT) return "a TYPE";
  std::string word = pb_type_kind_word(type.kind);
  return word.empty() ? std::string("this type") : word;
}

bool ident_byte(u8 c) { return pb_is_ident_part(c) && c != '.'; }

// What the stand-in of a place of the type holds, which the next failure
// releases: 0 nothing, 1 a text handle, 2 a VARIANT.
u32 stand_in_class(const pb_type& type) {
  if (type.kind == PB_TYPE_STRING || type.kind == PB_TYPE_WSTRING) return 1;
  return type.kind == PB_TYPE_VARIANT ? 2 : 0;
}

// The bytes of the stand-in for a place of the type: a buffer's, else 16
// (a number, a pointer, a text handle, a VARIANT, an EXT's 10).
u64 stand_in_bytes(const pb_type& type) {
  bool buffer = type.kind == PB_TYPE_STRINGZ || type.kind == PB_TYPE_WSTRINGZ;
  return buffer ? pb_type_byte_size(&type) : 16;
}

// A block of `bytes` bytes in the routine's frame, cleared in the entry
// block, so the release of the first failure finds nothing.
ir_value cleared_block(pb_lower_ctx* ctx, u64 bytes, text_span span) {
  ir_value block = pb_emit_entry_block(ctx, bytes, span);
  ir_basic_block* saved = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  pb_call_routine(ctx, "memset", pb_ir_ptr(), {block, pb_i64_const(0), pb_i64_const(static_cast<i64>(bytes))}, &span);
  ir_builder_set_block(&ctx->builder, saved);
  return block;
}

// The routine's stand-in for a place of the type, one for each class and
// buffer size (a lowering without a routine's records makes one each time).
ir_value stand_in_of(pb_lower_ctx* ctx, const pb_type& type, text_span span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  u64 bytes = stand_in_bytes(type);
  if (!state) return cleared_block(ctx, bytes, span);
  if (type.kind == PB_TYPE_STRINGZ || type.kind == PB_TYPE_WSTRINGZ) {
    for (u64 i = 0; i < state->null_buffer_stand_ins.count; ++i) {
      const pb_buffer_stand_in* row = vector_get<pb_buffer_stand_in>(&state->null_buffer_stand_ins, i);
      if (row->bytes == bytes) return row->block;
    }
    pb_buffer_stand_in row{bytes, cleared_block(ctx, bytes, span)};
    comp_status pushed;
    pb_note_emit(ctx, vector_push(&pushed, &state->null_buffer_stand_ins, &row));
    return row.block;
  }
  ir_value& cell = state->null_stand_ins[stand_in_class(type)];
  if (cell.id == 0) cell = cleared_block(ctx, bytes, span);
  return cell;
}

}  // namespace

comp_status pb_pointer_checked_address(comp_status* status, pb_lower_ctx* ctx, const ir_value& pointer,
                                       const ir_value& at, const pb_type& type, text_span span, ir_value* out) {
  ir_value null_value = pb_null_ptr(), failed{};
  ir_builder_emit_cmp(&failed, &ctx->builder, IR_OP_CMP_EQ, &pointer, &null_value, &span);
  if (pb_type_is_pointed_text(type))
    return pb_emit_raise_giving(status, ctx, failed, PB_ERROR_NULL_POINTER, at, null_value, span, out);
  ir_value stand_in = stand_in_of(ctx, type, span);
  u32 held = stand_in_class(type);
  u64 bytes = stand_in_bytes(type);
  auto clear = [&]() -> comp_status {
    // What an earlier failure stored there is released before it is cleared.
    if (held != 0) {
      ir_value old = pb_load(ctx, stand_in, pb_ir_ptr(), span);
      pb_call_routine(ctx, held == 1 ? "bestof_str_free" : "bestof_variant_clear", pb_ir_void(), {old}, &span);
    }
    pb_call_routine(ctx, "memset", pb_ir_ptr(), {stand_in, pb_i64_const(0), pb_i64_const(static_cast<i64>(bytes))},
                    &span);
    return comp_status_ok(status);
  };
  return pb_emit_raise_giving(status, ctx, failed, PB_ERROR_NULL_POINTER, at, stand_in, span, out, clear);
}

bool pb_is_pointer_place_text(string_view text) {
  text = pb_trim(text);
  return text.length > 0 && text.data[0] == '@';
}

namespace {

// What `written` (@p or @p.f) names through `pointer`, for every use of
// the place: its type and its offset from the address the pointer holds.
// Refused as pb_pointer_reach says, but for the kinds of a whole place.
comp_status resolve_place(comp_status* status, pb_lower_ctx* ctx, pb_var* pointer, string_view field,
                          string_view written, text_span span, pb_type* type, i64* offset) {
  if (!pointer || pointer->type.kind != PB_TYPE_POINTER)
    return pb_report_named(status, ctx, span, "@ reads and writes through a pointer variable, and this names none",
                           written);
  pb_type target = pb_pointer_target_type(pointer->type);
  *offset = 0;
  if (field.length > 0) {
    if (target.kind != PB_TYPE_UDT)
      return pb_report_named(status, ctx, span,
                             "a field is reached through a pointer to a TYPE; this one points at " + type_word(target),
                             written);
    pb_udt* udt = pb_find_struct(ctx->fe, target.name);
    const pb_udt_field* f = nullptr;
    if (!udt) return pb_report_named(status, ctx, span, "no field of that name in the record's TYPE", field);
    KX_TRY(pb_field_of(status, ctx, udt, field, span, &f));
    target = f->type;
    *offset = f->offset;
  }
  // VARPTR of a STRING * n or WSTRING * n gives its n characters, not the
  // place that holds its text, so a pointer of that type would read
  // characters as a text's handle.
  if (field.length == 0 && target.kind == PB_TYPE_STRING && target.fixed_length > 0)
    return pb_report_named(status, ctx, span,
                           "a STRING * n PTR is not supported: VARPTR of a STRING * n gives its characters, which a "
                           "BYTE PTR or STRINGZ * n PTR reaches",
                           written);
  if (field.length == 0 && target.kind == PB_TYPE_WSTRING && target.fixed_length > 0)
    return pb_report_named(status, ctx, span,
                           "a WSTRING * n PTR is not supported: VARPTR of a WSTRING * n gives its characters, held as "
                           "UTF-8, which a BYTE PTR reaches",
                           written);
  *type = target;
  return comp_status_ok(status);
}

// The address the pointer holds, loaded where the builder stands, and the
// place's address `offset` bytes on.
ir_value pointed_address(pb_lower_ctx* ctx, pb_var* pointer, i64 offset, text_span span, ir_value* pointed) {
  ir_value slot{};
  if (!pb_pointer_place(ctx, pointer, &span, &slot))
    internal_error("pb_pointer_reach", "a declared pointer has no place");
  *pointed = pb_load(ctx, slot, pb_ir_ptr(), span);
  if (offset == 0) return *pointed;
  ir_value by{}, moved{};
  ir_type i64t = pb_ir_i64(), ptr = pb_ir_ptr();
  ir_value_make_const_int(&by, &i64t, offset);
  ir_builder_emit_gep(&moved, &ctx->builder, pointed, &by, &ptr, &span);
  return moved;
}

}  // namespace

comp_status pb_pointer_reach(comp_status* status, pb_lower_ctx* ctx, pb_var* pointer, string_view field,
                             string_view written, text_span span, const pb_udt_field** place, ir_value* address) {
  *place = nullptr;
  *address = ir_value{};
  pb_type target{};
  i64 offset = 0;
  KX_TRY(resolve_place(status, ctx, pointer, field, written, span, &target, &offset));
  if (field.length == 0 && target.kind == PB_TYPE_UDT)
    return pb_report_named(status, ctx, span,
                           "a whole record through a pointer is not supported: a pointer to a TYPE reaches its "
                           "fields (@p.field)",
                           written);
  if (target.kind == PB_TYPE_WSTRINGZ && !holds_one_value(target))
    return pb_report_named(status, ctx, span,
                           "a WSTRINGZ PTR without a length is not supported: write WSTRINGZ * n PTR", written);
  if (!holds_one_value(target))
    return pb_report_named(status, ctx, span, "a " + type_word(target) + " through a pointer is not supported",
                           written);
  KX_TRY(pb_ensure_open_block(status, ctx));
  auto* row = arena_new<pb_udt_field>(ctx->fe->module->arena);
  if (!row) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC pointer place");
  row->name = written;
  row->type = target;
  row->offset = 0;
  row->size = static_cast<i64>(pb_type_byte_size(&target));
  ir_value pointed{};
  ir_value at = pointed_address(ctx, pointer, offset, span, &pointed);
  *place = row;
  return pb_pointer_checked_address(status, ctx, pointed, at, target, span, address);
}

comp_status pb_pointer_place_address(comp_status* status, pb_lower_ctx* ctx, pb_var* pointer, string_view field,
                                     string_view written, text_span span, pb_type* type, ir_value* address) {
  *address = ir_value{};
  i64 offset = 0;
  KX_TRY(resolve_place(status, ctx, pointer, field, written, span, type, &offset));
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value pointed{};
  ir_value at = pointed_address(ctx, pointer, offset, span, &pointed);
  ir_value null_value = pb_null_ptr(), failed{};
  ir_builder_emit_cmp(&failed, &ctx->builder, IR_OP_CMP_EQ, &pointed, &null_value, &span);
  return pb_emit_raise_giving(status, ctx, failed, PB_ERROR_NULL_POINTER, at, null_value, span, address);
}

comp_status pb_refuse_pointed_text(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view written,
                                   text_span span) {
  return pb_report_named(status, ctx, span,
                         std::string(statement) +
                             " needs the length of the text a STRINGZ PTR reaches, which it does not give: write "
                             "STRINGZ * n PTR",
                         written);
}

comp_status pb_refuse_pointer_subscript(comp_status* status, pb_lower_ctx* ctx, string_view written,
                                        text_span span) {
  return pb_report_named(status, ctx, span,
                         "@p[i] is not supported: a pointer is read at the address it holds (add to the pointer "
                         "to move it)",
                         written);
}

namespace {

// The name after the '@' of `written` (empty when none starts there), and
// in `after` the text that follows it, trimmed.
string_view pointer_name(string_view written, string_view* after) {
  string_view rest = pb_trim(string_view{written.data + 1, written.length - 1});
  u64 n = 0;
  while (n < rest.length && ident_byte(static_cast<u8>(rest.data[n]))) ++n;
  *after = pb_trim(string_view{rest.data + n, rest.length - n});
  return string_view{rest.data, n};
}

// Whether `text` is one name, without a '.'.
bool one_name(string_view text) {
  u64 m = 0;
  while (m < text.length && ident_byte(static_cast<u8>(text.data[m]))) ++m;
  return m > 0 && m == text.length;
}

// The parts of "@p" or "@p.f": the pointer's name and the field's (empty
// for none); false for any other form.
bool split_place(string_view written, string_view* name, string_view* field) {
  string_view after{};
  *name = pointer_name(written, &after);
  *field = string_view{};
  if (name->length == 0) return false;
  if (after.length == 0) return true;
  if (after.data[0] != '.') return false;
  *field = pb_trim(string_view{after.data + 1, after.length - 1});
  return one_name(*field);
}

}  // namespace

pb_type pb_pointer_place_type(pb_lower_ctx* ctx, string_view text) {
  string_view name{}, field{};
  if (!pb_is_pointer_place_text(text) || !split_place(pb_trim(text), &name, &field)) return pb_type{};
  pb_var* pointer = pb_find_var(ctx, name);
  if (!pointer || pointer->type.kind != PB_TYPE_POINTER) return pb_type{};
  pb_type target = pb_pointer_target_type(pointer->type);
  if (field.length == 0) return target.kind == PB_TYPE_UDT || !holds_one_value(target) ? pb_type{} : target;
  if (target.kind != PB_TYPE_UDT) return pb_type{};
  const pb_udt_field* f = pb_find_udt_field(pb_find_struct(ctx->fe, target.name), field);
  return f && holds_one_value(f->type) ? f->type : pb_type{};
}

comp_status pb_find_pointer_place(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                  const pb_udt_field** place, ir_value* address) {
  *place = nullptr;
  string_view written = pb_trim(text);
  string_view after{};
  string_view name = pointer_name(written, &after);
  if (name.length == 0 && after.length > 0 && after.data[0] == '(')
    return pb_report_named(status, ctx, span,
                           "a store through @(address) is not supported: give the address to a typed pointer",
                           written);
  if (name.length == 0) return pb_report_named(status, ctx, span, "expected pointer variable after @", written);
  string_view field{};
  if (after.length > 0 && after.data[0] == '[') return pb_refuse_pointer_subscript(status, ctx, written, span);
  if (after.length > 0 && after.data[0] == '.') {
    field = pb_trim(string_view{after.data + 1, after.length - 1});
    if (!one_name(field)) {
      if (pb_find_char_top(field, '.') != PB_NPOS) return pb_report(status, ctx, span, "a record field has no fields");
      return pb_report_named(status, ctx, span, "unexpected text after the place", written);
    }
  } else if (after.length > 0) {
    return pb_report_named(status, ctx, span, "unexpected text after the place", written);
  }
  return pb_pointer_reach(status, ctx, pb_find_var(ctx, name), field, written, span, place, address);
}

ir_value pb_pointer_place_base(pb_lower_ctx* ctx, string_view text, text_span span) {
  string_view after{};
  pb_var* pointer = pb_find_var(ctx, pointer_name(pb_trim(text), &after));
  if (!pointer || pointer->type.kind != PB_TYPE_POINTER)
    internal_error("pb_pointer_place_base", "a place the lookup took has no pointer");
  ir_value pointed{};
  pointed_address(ctx, pointer, 0, span, &pointed);
  return pointed;
}

}  // namespace korvex
