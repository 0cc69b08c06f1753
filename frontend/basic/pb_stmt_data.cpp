// Console INPUT, the routine's DATA table with READ and RESTORE, and the
// dynamic array statements ERASE and REDIM (heap blocks reached through a
// data slot and a count slot of the array variable).
#include <cstring>
#include <vector>

#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// Calls `each` with every non-empty item of a top-level comma list.
template <typename F>
comp_status for_each_item(comp_status* status, string_view rest, F each) {
  rest = pb_trim(rest);
  while (rest.length > 0) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view item = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    if (item.length > 0) {
      bool stop = false;
      if (!comp_status_is_ok(each(item, &stop))) return *status;
      if (stop) break;
    }
    if (comma == PB_NPOS) break;
    rest = pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  }
  return comp_status_ok(status);
}

// Stores an integer into a variable by the variable's type: a float
// variable gets the value converted, a string variable a new text of its
// digits (its old text is released), any other variable the i64 itself.
comp_status store_integer(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* value,
                          const text_span* span) {
  ir_value address{};
  if (!pb_var_data_address(ctx, var, span, &address)) return comp_status_ok(status);
  ir_value stored = *value;
  u32 kind = var->type.kind;
  if (kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT) {
    ir_type f64 = pb_ir_f64();
    ir_builder_emit_cast(&stored, &ctx->builder, value, &f64, span);
  } else if (kind == PB_TYPE_STRING || kind == PB_TYPE_WSTRING) {
    ir_type ptr = pb_ir_ptr();
    ir_value old{};
    ir_builder_emit_load(&old, &ctx->builder, &address, &ptr, span);
    KX_TRY(pb_emit_string_free_value(status, ctx, &old, span));
    stored = pb_call_routine(ctx, "bestof_str_i64", ptr, {*value}, span);
  }
  return ir_builder_emit_store(status, &ctx->builder, &address, &stored, span);
}

// Stores a line read from the console into a dynamic string variable,
// releasing the text it held.
comp_status store_line(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* line,
                       const text_span* span) {
  ir_value address{};
  if (!pb_var_data_address(ctx, var, span, &address)) return comp_status_ok(status);
  ir_type ptr = pb_ir_ptr();
  ir_value old{};
  ir_builder_emit_load(&old, &ctx->builder, &address, &ptr, span);
  KX_TRY(pb_emit_string_free_value(status, ctx, &old, span));
  return ir_builder_emit_store(status, &ctx->builder, &address, line, span);
}

// INPUT into an array element: a whole line for a dynamic string (the old
// text is freed), a number with its fraction for a floating element, else
// an integer.
comp_status read_console_element(comp_status* status, pb_lower_ctx* ctx, const pb_lib_target& element,
                                 const text_span* span) {
  u32 kind = element.type.kind;
  if (kind == PB_TYPE_STRING && element.type.fixed_length == 0) {
    ir_value text = pb_call_routine(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
    if (text.id == 0) return comp_status_ok(status);
    ir_type ptr = pb_ir_ptr();
    ir_value old{};
    ir_builder_emit_load(&old, &ctx->builder, &element.address, &ptr, span);
    KX_TRY(pb_emit_string_free_value(status, ctx, &old, span));
    return ir_builder_emit_store(status, &ctx->builder, &element.address, &text, span);
  }
  bool floating = kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT || kind == PB_TYPE_CUR;
  if (!floating && !pb_type_kind_is_integer(kind))
    return pb_diag_fn(status, ctx, span, "INPUT: element must be a number or a string");
  ir_value number = floating ? pb_call_routine(ctx, "bestof_console_read_f64", pb_ir_f64(), {}, span)
                             : pb_call_routine(ctx, "bestof_console_read_i64", pb_ir_i64(), {}, span);
  if (number.id == 0) return comp_status_ok(status);
  if (kind == PB_TYPE_CUR) {
    // A CUR element keeps the amount in its scaled form.
    pb_value amount{};
    amount.kind = PB_VALUE_FLOAT;
    amount.has_ir = 1;
    amount.ir = number;
    KX_TRY(pb_value_require_cur_ir(status, ctx, &amount, *span, &number));
  }
  return ir_builder_emit_store(status, &ctx->builder, &element.address, &number, span);
}

// The text of a prompt that starts INPUT's operands ("Name"; n$): the
// length of the literal with its quotes, 0 when the operands start with no
// string literal.
u64 prompt_length(string_view rest) {
  if (rest.length == 0 || rest.data[0] != '"') return 0;
  for (u64 i = 1; i < rest.length; ++i) {
    if (rest.data[i] != '"') continue;
    if (i + 1 < rest.length && rest.data[i + 1] == '"') {
      ++i;  // a doubled quote inside the literal
      continue;
    }
    return i + 1;
  }
  return 0;
}

}  // namespace

// INPUT ["prompt" {; | ,}] var, ...: the prompt is written as it stands;
// an integer variable reads the next number (up to a comma or the line's
// end), a floating one the next number with its fraction, a dynamic string
// the next whole line.
comp_status pb_lower_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  string_view rest = pb_after_keyword(*line, "INPUT");
  u64 prompt = prompt_length(rest);
  if (prompt > 0) {
    string_view literal{rest.data, prompt};
    pb_value text{};
    KX_TRY(pb_eval_expr(status, ctx, &literal, span, &text));
    ir_value pointer{};
    KX_TRY(pb_ensure_open_block(status, ctx));
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &text, span, &pointer));
    pb_call_routine(ctx, "bestof_console_write_cstr", pb_ir_void(), {pointer}, span);
    rest = pb_trim(string_view{rest.data + prompt, rest.length - prompt});
    if (rest.length > 0 && (rest.data[0] == ';' || rest.data[0] == ','))
      rest = string_view{rest.data + 1, rest.length - 1};
  }
  return for_each_item(status, rest, [&](string_view item, bool* stop) {
    // An array element, name(subscript), takes the value in its own kind.
    pb_lib_target element{};
    if (!comp_status_is_ok(pb_lib_element_target(status, ctx, item, "INPUT: no array of that name", span, &element)) ||
        element.failed)
      return *status;
    if (element.element) {
      KX_TRY(read_console_element(status, ctx, element, span));
      return pb_lib_element_done(status, ctx, element, span);
    }
    pb_var* var = pb_find_var_as_written(ctx, item);
    if (!var) {
      pb_type type = pb_implicit_type(item);
      var = pb_create_var(ctx, &item, &type, 0, span);
      if (!var) {
        *stop = true;
        return comp_status_ok(status);
      }
    }
    KX_TRY(pb_ensure_open_block(status, ctx));
    u32 kind = var->type.kind;
    if (kind == PB_TYPE_STRING && var->type.fixed_length == 0) {
      ir_value text = pb_call_routine(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
      if (text.id != 0) KX_TRY(store_line(status, ctx, var, &text, span));
    } else if (kind == PB_TYPE_CUR) {
      // An amount with its fraction, kept in the variable's scaled form.
      pb_value number{};
      number.kind = PB_VALUE_FLOAT;
      number.has_ir = 1;
      number.ir = pb_call_routine(ctx, "bestof_console_read_f64", pb_ir_f64(), {}, span);
      if (number.ir.id != 0) KX_TRY(pb_store_scalar(status, ctx, var, &number, span));
    } else if (kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT) {
      ir_value number = pb_call_routine(ctx, "bestof_console_read_f64", pb_ir_f64(), {}, span);
      ir_value address{};
      if (number.id != 0 && pb_var_data_address(ctx, var, span, &address))
        KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &number, span));
    } else {
      ir_value read = pb_call_routine(ctx, "bestof_console_read_i64", pb_ir_i64(), {}, span);
      if (read.id != 0) KX_TRY(store_integer(status, ctx, var, &read, span));
    }
    var->has_const_int = 0;
    var->has_const_float = 0;
    var->has_const_text = 0;
    return comp_status_ok(status);
  });
}


// ---------------------------------------------------------------------------
// DATA, READ and RESTORE
// ---------------------------------------------------------------------------

namespace {

// Item kinds of a routine's DATA table. The run-time's READ routines walk
// the same layout: per item a kind byte, an 8-byte little-endian payload
// and a NUL-terminated text; a kind byte 0 after the last item.
enum data_kind : u8 { kDataEnd = 0, kDataInteger = 1, kDataFloat = 2, kDataText = 3 };

comp_status append_data_item(comp_status* status, byte_buffer* table, data_kind kind, u64 payload, string_view text) {
  // The next item starts after the text's NUL: a NUL inside a text (a
  // folded CHR$(0)) ends it there.
  u64 length = 0;
  while (length < text.length && text.data[length] != 0) ++length;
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
  byte_buffer* table = &pb_routine_state_of(ctx)->data_table;
  if (!starts_constant(item)) return append_data_item(status, table, kDataText, 0, item);
  // A lone string literal is its text; it needs no literal of its own.
  string_view inner{item.data + 1, item.length >= 2 ? item.length - 2 : 0};
  if (item.length >= 2 && item.data[0] == '"' && item.data[item.length - 1] == '"' &&
      std::memchr(inner.data, '"', inner.length) == nullptr)
    return append_data_item(status, table, kDataText, 0, inner);
  u64 errors_before = ctx->fe->diagnostics ? ctx->fe->diagnostics->error_count : 0;
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, &item, span, &value));
  if (pb_errors_reported(ctx->fe, errors_before)) return comp_status_ok(status);
  if (value.kind == PB_VALUE_INT && value.is_int && !value.is_variant)
    return append_data_item(status, table, kDataInteger, static_cast<u64>(value.int_value), item);
  if (value.kind == PB_VALUE_FLOAT && value.is_float) {
    u64 bits = 0;
    std::memcpy(&bits, &value.float_value, sizeof bits);
    return append_data_item(status, table, kDataFloat, bits, item);
  }
  if (value.kind == PB_VALUE_STRING && value.is_string && !value.is_variant)
    return append_data_item(status, table, kDataText, 0, value.text);
  return pb_diag_fn(status, ctx, span, "DATA item must be a constant");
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

// The kind of place a READ target names: a record field, an array element
// or a variable (one written with its type suffix too); for a name that is
// no variable yet, the kind its suffix gives (0 without one).
u32 read_target_kind(pb_lower_ctx* ctx, string_view target) {
  u64 dot = pb_find_char_top(target, '.');
  if (dot != PB_NPOS) {
    pb_udt* udt = pb_record_of(ctx, pb_find_var(ctx, pb_trim(string_view{target.data, dot})));
    const pb_udt_field* f = pb_find_udt_field(udt, pb_trim(string_view{target.data + dot + 1, target.length - dot - 1}));
    return f ? f->type.kind : 0;
  }
  u64 open = pb_find_char_top(target, '(');
  if (open != PB_NPOS) {
    pb_var* var = pb_find_var(ctx, pb_trim(string_view{target.data, open}));
    return var && var->type.kind == PB_TYPE_ARRAY ? pb_array_element_kind(var) : 0;
  }
  pb_var* var = pb_find_var(ctx, target);
  if (!var && target.length > 1) var = pb_find_var(ctx, string_view{target.data, target.length - 1});
  if (var) return var->type.kind;
  pb_type suffix{};
  pb_strip_suffix(target, &suffix);
  return suffix.kind;
}

// The run-time routine that gives a DATA item in the form a place of
// `kind` takes, and the value it makes.
struct data_getter {
  const char* routine;
  ir_type result;
  u32 value_kind;
  u8 owned;
  u8 variant;
};

bool getter_for(u32 kind, data_getter* out) {
  if (kind == PB_TYPE_INVALID || pb_type_kind_is_integer(kind)) {
    *out = {"bestof_data_i64", pb_ir_i64(), PB_VALUE_INT, 0, 0};
    return true;
  }
  switch (kind) {
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING:
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
      *out = {"bestof_data_str", pb_ir_ptr(), PB_VALUE_STRING, 1, 0};
      return true;
    case PB_TYPE_VARIANT:
      *out = {"bestof_data_variant", pb_ir_ptr(), PB_VALUE_STRING, 1, 1};
      return true;
    case PB_TYPE_SINGLE:
    case PB_TYPE_DOUBLE:
    case PB_TYPE_EXT:
    case PB_TYPE_CUR:
      *out = {"bestof_data_f64", pb_ir_f64(), PB_VALUE_FLOAT, 0, 0};
      return true;
    default:
      return false;
  }
}

// READ of one target: the next item of the routine's table, stored as an
// assignment stores it. After the last item the run-time raises error 62
// and gives no item: the target keeps its value.
comp_status read_item(comp_status* status, pb_lower_ctx* ctx, string_view target, const text_span* span) {
  data_getter getter{};
  if (!getter_for(read_target_kind(ctx, target), &getter))
    return pb_diag_fn(status, ctx, span, "READ: a DATA item cannot be read into this variable");
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value item = pb_call_routine(ctx, "bestof_data_next", pb_ir_ptr(),
                                  {data_global(ctx, "", pb_ir_ptr()), data_global(ctx, ".pos", pb_ir_i64())}, span);
  ir_basic_block* take = pb_new_block(ctx, "pb_read_item");
  ir_basic_block* done = pb_new_block(ctx, "pb_read_done");
  if (item.id == 0 || !take || !done) return comp_status_fail(status, STATUS_NO_MEMORY, "PB READ");
  ir_value found{}, none = pb_null_ptr();
  ir_builder_emit_cmp(&found, &ctx->builder, IR_OP_CMP_NE, &item, &none, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &found, take, done, span));
  ir_builder_set_block(&ctx->builder, take);
  pb_value value{};
  value.kind = getter.value_kind;
  value.has_ir = 1;
  value.owned = getter.owned;
  value.is_variant = getter.variant;
  value.ir = pb_call_routine(ctx, getter.routine, getter.result, {item}, span);
  KX_TRY(pb_assign_lhs(status, ctx, &target, &value, span));
  if (!pb_block_terminated(ctx->builder.block)) KX_TRY(ir_builder_emit_branch(status, &ctx->builder, done, span));
  ir_builder_set_block(&ctx->builder, done);
  pb_forget_known_values(ctx);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lower_data_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  return for_each_item(status, pb_after_keyword(*line, "DATA"),
                       [&](string_view item, bool*) { return add_data_item(status, ctx, item, span); });
}

comp_status pb_lower_read_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  pb_routine_state_of(ctx)->reads_data = 1;
  return for_each_item(status, pb_after_keyword(*line, "READ"),
                       [&](string_view target, bool*) { return read_item(status, ctx, target, span); });
}

comp_status pb_lower_restore_statement(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state_of(ctx)->reads_data = 1;
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value position = data_global(ctx, ".pos", pb_ir_i64());
  ir_value first = pb_i64_const(0);
  return ir_builder_emit_store(status, &ctx->builder, &position, &first, span);
}

comp_status pb_emit_data_table(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state->reads_data) return comp_status_ok(status);
  ir_module* module = ctx->fe->module;
  const byte_buffer& items = state->data_table;
  struct cell {
    const char* suffix;
    ir_type type;
    u64 bytes;
    u8 constant;
  } cells[] = {{"", pb_ir_ptr(), items.size + 1, 1}, {".pos", pb_ir_i64(), 8, 0}};
  for (const cell& c : cells) {
    ir_value ref = data_global(ctx, c.suffix, c.type);
    string_view name{reinterpret_cast<const char*>(ref.payload[0]), ref.payload[1]};
    ir_global* g = ir_module_create_global(module, &name, &c.type);
    if (!g || !comp_status_is_ok(vector_init(status, &g->initializer, module->arena, 1, c.bytes)))
      return comp_status_fail(status, STATUS_NO_MEMORY, "PB DATA table");
    // The table holds the items and the closing 0; the position starts at 0.
    for (u64 i = 0; i < c.bytes; ++i) {
      u8 byte = c.constant && i < items.size ? items.data[i] : 0;
      KX_TRY(vector_push(status, &g->initializer, &byte));
    }
    g->is_constant = c.constant;
    g->is_internal = 1;
  }
  return comp_status_ok(status);
}

comp_status pb_lower_erase(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  // ERASE a, b() : each array named, written with or without its "()".
  string_view rest = pb_trim(pb_after_keyword(*line, "ERASE"));
  while (rest.length > 0) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view item = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    rest = comma == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
    u64 open = pb_find_char_top(item, '(');
    if (open != PB_NPOS) {
      if (pb_trim(string_view{item.data + open, item.length - open}).length != 2 || item.data[item.length - 1] != ')')
        return pb_report(status, ctx, *span, "ERASE expects array names");
      item = pb_trim(string_view{item.data, open});
    }
    pb_var* var = pb_find_var(ctx, &item);
    if (!var || var->type.kind != PB_TYPE_ARRAY) return pb_report(status, ctx, *span, "ERASE expects array names");
    if (var->is_dynamic_array) KX_TRY(pb_array_erase(status, ctx, var, *span));
  }
  return comp_status_ok(status);
}

namespace {

// The type text of an item's "AS" clause (the text after AS, trimmed), or
// an empty view when the item has none.
string_view redim_type_text(string_view item) {
  u64 as = pb_find_keyword_top(item, "AS");
  if (as == PB_NPOS) return {};
  return pb_trim(string_view{item.data + as + 2, item.length - as - 2});
}

// The ")" that closes the first "(" of an item, or PB_NPOS when there is
// none.
u64 redim_close(string_view item) { return pb_find_closing_paren(item, pb_find_char_top(item, '(')); }

// One "name(bounds) [AS type]" item of a REDIM list; shared_type is the
// type text of a later item that an item without AS of its own takes, as
// the names of a DIM list share the type written after them.
comp_status redim_one(comp_status* status, pb_lower_ctx* ctx, string_view item, string_view shared_type, bool preserve,
                      const text_span* span) {
  u64 close = redim_close(item);
  if (close == PB_NPOS) return comp_status_ok(status);
  u64 open = pb_find_char_top(item, '(');
  string_view name = pb_trim(string_view{item.data, open});
  string_view bounds = pb_trim(string_view{item.data + open + 1, close - open - 1});
  string_view type_text = redim_type_text(pb_trim(string_view{item.data + close + 1, item.length - close - 1}));
  if (type_text.length == 0) type_text = shared_type;
  arena* a = ctx->fe->module->arena;

  pb_var* var = pb_find_var_as_written(ctx, name);
  if (!var) {
    pb_type type = pb_type_from_kind(PB_TYPE_ARRAY);
    type.ir = pb_ir_ptr();
    if (type_text.length != 0) {
      pb_type element{};
      comp_status parsed{};
      if (comp_status_is_ok(pb_parse_type_text(&parsed, ctx->fe, &type_text, span, &element)) && element.kind != 0) {
        if (!pb_array_element_supported(element.kind))
          return pb_report(status, ctx, *span, "arrays of this element type are not supported");
        auto* copy = arena_new<pb_type>(a);
        if (copy) {
          *copy = element;
          type.element = copy;
        }
      }
    }
    var = pb_create_var(ctx, &name, &type, 0, span);
    if (!var) return comp_status_ok(status);
    // An array made by REDIM starts at 0.
    pb_array_set_initial_lower(ctx, var, 0, *span);
  }
  return pb_array_dimension(status, ctx, var, bounds, preserve, *span);
}

}  // namespace

// REDIM [PRESERVE] takes a list of arrays separated by commas outside
// parentheses; each is re-dimensioned in turn.
comp_status pb_lower_redim(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view rest = pb_after_keyword(*line, "REDIM");
  bool preserve = pb_starts_with_i(rest, "PRESERVE ");
  if (preserve) rest = pb_after_keyword(rest, "PRESERVE");
  std::vector<string_view> items;
  while (rest.length != 0) {
    u64 comma = pb_find_char_top(rest, ',');
    items.push_back(pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma}));
    rest = comma == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  }
  // Walked from the end, so each item sees the AS of the nearest later item.
  std::vector<string_view> shared(items.size());
  string_view later{};
  for (u64 k = items.size(); k-- > 0;) {
    shared[k] = later;
    u64 close = redim_close(items[k]);
    if (close != PB_NPOS) {
      string_view own = redim_type_text(string_view{items[k].data + close + 1, items[k].length - close - 1});
      if (own.length != 0) later = own;
    }
  }
  for (u64 k = 0; k < items.size(); ++k) KX_TRY(redim_one(status, ctx, items[k], shared[k], preserve, span));
  return comp_status_ok(status);
}

}  // namespace korvex
