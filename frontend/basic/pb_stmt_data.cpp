// The routine's DATA table with READ and RESTORE: DATA items are laid out
// at compile time in one constant table per routine, which READ walks at
// run time.
#include <cstring>

#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_pointer.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

// ---------------------------------------------------------------------------
// DATA, READ and RESTORE
// ---------------------------------------------------------------------------

namespace {

// Item kinds of a routine's DATA table. The run-time's READ routines walk
// the same layout: per item a kind byte, an 8-byte little-endian payload
// and a NUL-terminated text; a kind byte 0 after the last item.
enum data_kind : u8 { kDataEnd = 0, kDataInteger = 1, kDataFloat = 2, kDataText = 3 };

comp_status append_data_item(comp_status* status, pb_lower_ctx* ctx, data_kind kind, u64 payload, string_view text) {
  byte_buffer* table = &pb_routine_state_of(ctx)->data_table;
  // The next item starts after the text's NUL: a NUL inside a text (a
  // folded CHR$(0)) ends it there.
  u64 length = 0;
  while (length < text.length && text.data[length] != 0) ++length;
  ++pb_routine_state_of(ctx)->data_items;
  KX_TRY(byte_buffer_append_u8(status, table, kind));
  KX_TRY(byte_buffer_append_u64(status, table, payload));
  KX_TRY(byte_buffer_append(status, table, text.data, length));
  return byte_buffer_append_u8(status, table, 0);
}

// An item that starts like a number, a string literal, an equate or a
// parenthesised expression is a constant to fold; any other item is a
// text as written (DATA red, green).
bool starts_constant(string_view item) {
  char c = item.data[0];
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '&' || c == '%' || c == '$' ||
         c == '(' || c == '"';
}

// One DATA item into the routine's table. A number keeps the text it was
// written with, which READ into a string variable gives.
comp_status add_data_item(comp_status* status, pb_lower_ctx* ctx, string_view item, const text_span* span) {
  if (!starts_constant(item)) return append_data_item(status, ctx, kDataText, 0, item);
  // A lone string literal is its text; it needs no literal of its own.
  string_view inner{item.data + 1, item.length >= 2 ? item.length - 2 : 0};
  if (item.length >= 2 && item.data[0] == '"' && item.data[item.length - 1] == '"' &&
      std::memchr(inner.data, '"', inner.length) == nullptr)
    return append_data_item(status, ctx, kDataText, 0, inner);
  u64 errors_before = ctx->fe->diagnostics ? ctx->fe->diagnostics->error_count : 0;
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, item, *span, &value));
  if (pb_errors_reported(ctx->fe, errors_before)) return comp_status_ok(status);
  if (value.kind == PB_VALUE_INT && value.is_int_const && !value.is_variant)
    return append_data_item(status, ctx, kDataInteger, static_cast<u64>(value.int_value), item);
  if (value.kind == PB_VALUE_FLOAT && value.is_float_const) {
    u64 bits = 0;
    std::memcpy(&bits, &value.float_value, sizeof bits);
    return append_data_item(status, ctx, kDataFloat, bits, item);
  }
  if (value.kind == PB_VALUE_STRING && value.is_string_const && !value.is_variant)
    return append_data_item(status, ctx, kDataText, 0, value.text);
  return pb_diag_fn(status, ctx, *span, "DATA item must be a constant");
}

// The routine's DATA table (suffix "") or its read position (".pos"),
// private to the object and named after the routine.
ir_value data_global(pb_lower_ctx* ctx, const char* suffix, ir_type type) {
  arena* a = ctx->fe->module->arena;
  string_view name = pb_join_sv(a, pb_join_sv(a, sv(".pb.data."), ctx->routine->name), sv(suffix));
  ir_value global{};
  ir_value_make_global(&global, &name, &type);
  return global;
}

// The run-time routines that take the next DATA item for a place of
// `kind` (a number's refuses a text item with error 13) and give it in the
// form the place takes, and the value that makes.
struct data_getter {
  const char* next;
  const char* routine;
  ir_type result;
  pb_value_kind value_kind;
  u8 owned;
  u8 variant;
};

constexpr const char* kNextItem = "bestof_data_next";
constexpr const char* kNextNumber = "bestof_data_next_number";

bool getter_for(pb_type_kind kind, data_getter* out) {
  if (kind == PB_TYPE_INVALID || pb_type_kind_is_integer(kind)) {
    *out = {kNextNumber, "bestof_data_i64", pb_ir_i64(), PB_VALUE_INT, 0, 0};
    return true;
  }
  switch (kind) {
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING:
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
      *out = {kNextItem, "bestof_data_str", pb_ir_ptr(), PB_VALUE_STRING, 1, 0};
      return true;
    case PB_TYPE_VARIANT:
      *out = {kNextItem, "bestof_data_variant", pb_ir_ptr(), PB_VALUE_STRING, 1, 1};
      return true;
    case PB_TYPE_SINGLE:
    case PB_TYPE_DOUBLE:
    case PB_TYPE_EXT:
    case PB_TYPE_CUR:
      *out = {kNextNumber, "bestof_data_f64", pb_ir_f64(), PB_VALUE_FLOAT, 0, 0};
      return true;
    default:
      return false;
  }
}

// READ of one target: the next item of the routine's table, stored as an
// assignment stores it. After the last item the run-time raises error 62,
// and for a number a text item raises error 13; either gives no item: the
// target keeps its value.
comp_status read_item(comp_status* status, pb_lower_ctx* ctx, string_view target, const text_span* span) {
  KX_TRY(pb_check_store_target(status, ctx, target, span));
  if (pb_type_is_pointed_text(pb_lib_target_type(ctx, target)))
    return pb_refuse_pointed_text(status, ctx, "READ", pb_trim(target), *span);
  data_getter getter{};
  if (!getter_for(pb_lib_target_kind(ctx, target), &getter))
    return pb_lib_refuse_place(status, ctx, "READ", "reads DATA items into number and text places",
                               pb_lib_target_type(ctx, target), target, span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value item = pb_call_routine(ctx, getter.next, pb_ir_ptr(),
                                  {data_global(ctx, "", pb_ir_ptr()), data_global(ctx, ".pos", pb_ir_i64())}, span);
  ir_basic_block* done = nullptr;
  KX_TRY(pb_lib_when_read(status, ctx, item, span, &done));
  pb_value value{};
  value.kind = getter.value_kind;
  value.has_ir = 1;
  value.owned = getter.owned;
  value.is_variant = getter.variant;
  value.ir = pb_call_routine(ctx, getter.routine, getter.result, {item}, span);
  KX_TRY(pb_assign_lhs(status, ctx, &target, &value, span));
  return pb_lib_read_done(status, ctx, done, span);
}

}  // namespace

comp_status pb_lower_data_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  string_view items = pb_after_keyword(*line, "DATA");
  // "data = 5" would be a store into a variable of that name, which no
  // line can make: a line that starts with DATA is a DATA line.
  if (items.length > 0 && items.data[0] == '=') {
    string_view rest = pb_trim(*line);
    const string_view word = pb_scan_ident(&rest);
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, word, *span),
                           pb_definition_name_clash(pb_definition::local, word), word);
  }
  return pb_lib_for_each_item(status, ctx, "DATA", items, span,
                              [&](string_view item, bool*) { return add_data_item(status, ctx, item, span); });
}

comp_status pb_lower_read_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  pb_routine_state_of(ctx)->reads_data = 1;
  return pb_lib_for_each_item(status, ctx, "READ", pb_after_keyword(*line, "READ"), span,
                              [&](string_view target, bool*) { return read_item(status, ctx, target, span); });
}

comp_status pb_lower_restore_statement(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state_of(ctx)->reads_data = 1;
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value position = data_global(ctx, ".pos", pb_ir_i64());
  ir_value first = pb_i64_const(0);
  return ir_builder_emit_store(status, &ctx->builder, &position, &first, span);
}

ir_value pb_data_count(pb_lower_ctx* ctx, const text_span* span) {
  // The count is written with the table at the routine's end, when every
  // DATA line has been met.
  pb_routine_state_of(ctx)->reads_data = 1;
  ir_value count{};
  ir_value cell = data_global(ctx, ".count", pb_ir_i64());
  ir_type i64 = pb_ir_i64();
  ir_builder_emit_load(&count, &ctx->builder, &cell, &i64, span);
  return count;
}

comp_status pb_emit_data_table(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state->reads_data) return comp_status_ok(status);
  ir_module* module = ctx->fe->module;
  const byte_buffer& items = state->data_table;
  // The table holds the items and the closing 0; the position starts at 0;
  // the count is the number of items (DATACOUNT).
  u8 count_image[8];
  for (u64 i = 0; i < 8; ++i) count_image[i] = static_cast<u8>(state->data_items >> (8 * i));
  struct cell {
    const char* suffix;
    ir_type type;
    u64 bytes;
    const u8* image;  // its first bytes; the rest are 0
    u64 image_bytes;
    u8 constant;
  } cells[] = {{"", pb_ir_ptr(), items.size + 1, items.data, items.size, 1},
               {".pos", pb_ir_i64(), 8, nullptr, 0, 0},
               {".count", pb_ir_i64(), 8, count_image, 8, 1}};
  for (const cell& c : cells) {
    ir_value ref = data_global(ctx, c.suffix, c.type);
    string_view name{reinterpret_cast<const char*>(ref.payload[0]), ref.payload[1]};
    ir_global* g = ir_module_create_global(module, &name, &c.type);
    if (!g || !comp_status_is_ok(vector_init(status, &g->initializer, module->arena, 1, c.bytes)))
      return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC DATA table");
    for (u64 i = 0; i < c.bytes; ++i) {
      u8 byte = i < c.image_bytes ? c.image[i] : 0;
      KX_TRY(vector_push(status, &g->initializer, &byte));
    }
    g->is_constant = c.constant;
    g->is_internal = 1;
  }
  return comp_status_ok(status);
}

}  // namespace korvex
