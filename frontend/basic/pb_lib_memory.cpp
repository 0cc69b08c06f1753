// Memory statements (MEMORY FILL / COPY / SWAP through the C library's
// memset, memcpy, malloc and free; the GLOBAL memory-block statements; POKE$
// and POKE) and ASMDATA blocks.
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

// Reads up to three comma-separated operands, each evaluated and converted
// before the next is cut. False when fewer than three are written.
comp_status three_operands(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span, bool* ok,
                           ir_value* out) {
  *ok = false;
  string_view rest = pb_trim(text);
  for (int i = 0; i < 3; ++i) {
    if (rest.length == 0) return comp_status_ok(status);
    u64 comma = pb_find_char_top(rest, ',');
    string_view operand = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    if (operand.length == 0) return comp_status_ok(status);
    if (!pb_ok(pb_lib_eval_i64(status, ctx, operand, span, &out[i]))) return *status;
    if (comma == PB_NPOS) {
      if (i < 2) return comp_status_ok(status);
      break;
    }
    rest = pb_trim(pb_lib_after(rest, comma + 1));
  }
  *ok = true;
  return comp_status_ok(status);
}

ir_value as_pointer(pb_lower_ctx* ctx, const ir_value* address, const text_span* span) {
  ir_value pointer{};
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_cast(&pointer, &ctx->builder, address, &ptr, span);
  return pointer;
}

bool is_blank(char c) { return c == ' '; }

// Stores a value at an address in the width of a type word: BYTE 1 byte,
// WORD 2, DWORD 4, SINGLE 4 (as a float), DOUBLE 8, EXT 10 (the double and
// two zero bytes), every other word 8. CUR stores an amount times 10000.
comp_status store_with_width(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, u32 kind,
                             const pb_value& value, const text_span* span) {
  ir_builder* b = &ctx->builder;
  comp_status s;
  if (kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT) {
    ir_value real{};
    if (!pb_ok(pb_value_require_float_ir(status, ctx, &value, span, &real))) return *status;
    if (kind == PB_TYPE_SINGLE) {
      ir_type f32 = ir_type_f32();
      ir_value narrow{};
      ir_builder_emit_cast(&narrow, b, &real, &f32, span);
      real = narrow;
    }
    ir_builder_emit_store(&s, b, &address, &real, span);
    if (kind == PB_TYPE_EXT) {
      ir_value tail{}, eight = pb_lib_i64_const(8), zero{};
      ir_type ptr = pb_ir_ptr(), i16 = ir_type_make(IR_TYPE_I16, 16, 0);
      ir_builder_emit_gep(&tail, b, &address, &eight, &ptr, span);
      ir_value_make_const_int(&zero, &i16, 0);
      ir_builder_emit_store(&s, b, &tail, &zero, span);
    }
    return comp_status_ok(status);
  }
  pb_value scaled = value;
  if (kind == PB_TYPE_CUR && value.kind == PB_VALUE_FLOAT) {
    ir_value real{}, factor{}, product{};
    if (!pb_ok(pb_value_require_float_ir(status, ctx, &value, span, &real))) return *status;
    ir_type f64 = pb_ir_f64();
    ir_value_make_const_float(&factor, &f64, 10000.0);
    ir_builder_emit_binary(&product, b, IR_OP_MUL, &f64, &real, &factor, span);
    scaled = pb_value{};
    scaled.kind = PB_VALUE_FLOAT;
    scaled.has_ir = 1;
    scaled.ir = product;
  }
  ir_value number{};
  if (!pb_ok(pb_lib_to_i64(status, ctx, &scaled, span, &number))) return *status;
  u32 bits = kind == PB_TYPE_BYTE ? 8 : kind == PB_TYPE_WORD ? 16 : kind == PB_TYPE_DWORD ? 32 : 64;
  if (bits < 64) {
    ir_type narrow_type = ir_type_make(bits == 8 ? IR_TYPE_I8 : bits == 16 ? IR_TYPE_I16 : IR_TYPE_I32, bits, 0);
    ir_value narrow{};
    ir_builder_emit_cast(&narrow, b, &number, &narrow_type, span);
    number = narrow;
  }
  ir_builder_emit_store(&s, b, &address, &number, span);
  return comp_status_ok(status);
}

// Little-endian append of a directive value's low bytes.
void append_value(byte_buffer* buffer, u32 width, i64 value) {
  comp_status s;
  u64 bits = static_cast<u64>(value);
  switch (width) {
    case 1:
      byte_buffer_append_u8(&s, buffer, static_cast<u8>(bits));
      break;
    case 2:
      byte_buffer_append_u16(&s, buffer, static_cast<u16>(bits));
      break;
    case 4:
      byte_buffer_append_u32(&s, buffer, static_cast<u32>(bits));
      break;
    default:
      byte_buffer_append_u64(&s, buffer, bits);
      break;
  }
}

}  // namespace

comp_status pb_lower_memory_fill(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  string_view operands = pb_after_keyword(*text, "MEMORY FILL");
  bool ok = false;
  ir_value v[3] = {};
  if (!pb_ok(three_operands(status, ctx, operands, span, &ok, v)) || !ok) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  // Written address, count, value; memset takes address, value, count.
  pb_lib_call(ctx, "memset", pb_ir_ptr(), {v[0], v[2], v[1]}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_memory_swap(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  string_view operands = pb_after_keyword(*text, "MEMORY SWAP");
  bool ok = false;
  ir_value v[3] = {};
  if (!pb_ok(three_operands(status, ctx, operands, span, &ok, v)) || !ok) return *status;
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  ir_value temp = pb_lib_call(ctx, "malloc", pb_ir_ptr(), {v[2]}, span);
  pb_lib_call(ctx, "memcpy", pb_ir_ptr(), {temp, v[0], v[2]}, span);
  pb_lib_call(ctx, "memcpy", pb_ir_ptr(), {v[0], v[1], v[2]}, span);
  pb_lib_call(ctx, "memcpy", pb_ir_ptr(), {v[1], temp, v[2]}, span);
  pb_lib_call(ctx, "free", pb_ir_void(), {temp}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_memory_copy(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  string_view t = pb_after_keyword(*text, "MEMORY COPY");
  if (t.length == 0) return comp_status_ok(status);
  // " TO " with a blank before and a blank or the end after; a plain scan.
  u64 to_at = PB_NPOS;
  for (u64 i = 2; i < t.length; ++i) {
    char a = t.data[i - 1];
    char b = t.data[i];
    if ((a != 'T' && a != 't') || (b != 'O' && b != 'o')) continue;
    if (!is_blank(t.data[i - 2])) continue;
    if (i + 1 < t.length && !is_blank(t.data[i + 1])) continue;
    to_at = i - 1;
    break;
  }
  if (to_at == PB_NPOS) return comp_status_ok(status);
  string_view source = pb_trim(string_view{t.data, to_at - 1});
  string_view rest = pb_trim(pb_lib_after(t, to_at + 2));
  u64 comma = pb_find_char_top(rest, ',');
  string_view destination = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
  string_view count_text = comma == PB_NPOS ? sv("0") : pb_trim(pb_lib_after(rest, comma + 1));
  if (source.length == 0 || destination.length == 0) return comp_status_ok(status);

  pb_value values[3];
  string_view texts[3] = {source, destination, count_text};
  for (int i = 0; i < 3; ++i) {
    values[i] = pb_value{};
    if (!pb_ok(pb_eval_expr(status, ctx, &texts[i], span, &values[i]))) return *status;
  }
  ir_value v[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (!pb_ok(pb_lib_to_i64(status, ctx, &values[i], span, &v[i]))) return *status;
  }
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  pb_lib_call(ctx, "memcpy", pb_ir_ptr(), {v[1], v[0], v[2]}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_global_stmt(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                 const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  static const struct {
    const char* keyword;
    const char* routine;
  } kForms[] = {
      {"GLOBAL FREE", "bestof_global_free"},     {"GLOBAL LOCK", "bestof_global_lock"},
      {"GLOBAL UNLOCK", "bestof_global_unlock"}, {"GLOBAL SIZE", "bestof_global_size"},
      {"GLOBAL HANDLE", "bestof_global_handle"}, {"GLOBAL FLAGS", "bestof_global_flags"},
  };
  const char* routine = "bestof_global_alloc";
  for (const auto& form : kForms) {
    if (pb_starts_with_keyword(*text, form.keyword)) {
      routine = form.routine;
      break;
    }
  }
  string_view operand = pb_after_keyword(*text, "GLOBAL");
  for (u64 i = 0; i < operand.length; ++i) {
    if (operand.data[i] == ' ' || operand.data[i] == '\t') {
      operand = pb_trim(pb_lib_after(operand, i));
      break;
    }
  }
  ir_value value{};
  if (!pb_ok(pb_lib_eval_i64(status, ctx, operand, span, &value))) return *status;
  pb_lib_call(ctx, routine, pb_ir_i64(), {value}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_poke_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span) {
  string_view t = pb_after_keyword(*text, "POKE$");
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;
  u64 comma = pb_find_char_top(t, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view address_text = pb_trim(string_view{t.data, comma});
  string_view string_text = pb_trim(pb_lib_after(t, comma + 1));
  pb_value address_value{};
  pb_value string_value{};
  if (!pb_ok(pb_eval_expr(status, ctx, &address_text, span, &address_value))) return *status;
  if (!pb_ok(pb_eval_expr(status, ctx, &string_text, span, &string_value))) return *status;
  ir_value address{};
  ir_value string{};
  if (!pb_ok(pb_lib_to_i64(status, ctx, &address_value, span, &address))) return *status;
  if (!pb_ok(pb_value_require_ptr_ir(status, ctx, &string_value, span, &string))) return *status;
  ir_value pointer = as_pointer(ctx, &address, span);
  pb_lib_call(ctx, "bestof_poke_str", pb_ir_void(), {pointer, string}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_poke_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span) {
  string_view t = pb_after_keyword(*text, "POKE");
  if (t.length > 2 && t.data[0] == '(' && t.data[t.length - 1] == ')') t = pb_trim(pb_lib_slice(t, 1, t.length - 1));
  if (!pb_ok(pb_ensure_open_block(status, ctx, span))) return *status;

  u64 word_end = 0;
  while (word_end < t.length && t.data[word_end] != ',' && t.data[word_end] != ' ') ++word_end;
  string_view word = pb_trim(string_view{t.data, word_end});
  static const struct {
    const char* word;
    u32 kind;
  } kTypeWords[] = {{"BYTE", PB_TYPE_BYTE}, {"WORD", PB_TYPE_WORD},     {"DWORD", PB_TYPE_DWORD},
                    {"INTEGER", PB_TYPE_INTEGER}, {"LONG", PB_TYPE_LONG}, {"QUAD", PB_TYPE_QUAD},
                    {"SINGLE", PB_TYPE_SINGLE}, {"DOUBLE", PB_TYPE_DOUBLE}, {"CUR", PB_TYPE_CUR},
                    {"EXT", PB_TYPE_EXT}};
  u32 kind = PB_TYPE_QUAD;
  if (word.length > 0) {
    for (const auto& type_word : kTypeWords) {
      if (!pb_sv_ieq_cstr(word, type_word.word)) continue;
      kind = type_word.kind;
      u64 comma = pb_find_char_top(t, ',');
      if (comma != PB_NPOS) t = pb_trim(pb_lib_after(t, comma + 1));
      break;
    }
  }
  u64 comma = pb_find_char_top(t, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view address_text = pb_trim(string_view{t.data, comma});
  string_view value_text = pb_trim(pb_lib_after(t, comma + 1));
  pb_value address_value{};
  pb_value value_value{};
  if (!pb_ok(pb_eval_expr(status, ctx, &address_text, span, &address_value))) return *status;
  if (!pb_ok(pb_eval_expr(status, ctx, &value_text, span, &value_value))) return *status;
  ir_value address{};
  if (!pb_ok(pb_lib_to_i64(status, ctx, &address_value, span, &address))) return *status;
  ir_value pointer = as_pointer(ctx, &address, span);
  return store_with_width(status, ctx, pointer, kind, value_value, span);
}

comp_status pb_lower_asmdata_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span) {
  string_view line = pb_trim(*text);
  if (!ctx->in_asmdata) {
    if (!pb_starts_with_keyword(line, "ASMDATA")) return comp_status_ok(status);
    comp_status s;
    ctx->in_asmdata = 1;
    ctx->asmdata_span = *span;
    ctx->asmdata_block = pb_arena_sv(ctx->fe->module->arena, pb_after_keyword(line, "ASMDATA"));
    byte_buffer_init(&s, &ctx->asmdata, ctx->fe->module->arena, 256);
    return comp_status_ok(status);
  }
  // END and ASMDATA close the block whatever blanks stand between them.
  if (pb_starts_with_keyword(line, "END") && pb_is_keyword_line(pb_after_keyword(line, "END"), "ASMDATA")) {
    ctx->in_asmdata = 0;
    byte_buffer_dispose(&ctx->asmdata);
    return comp_status_ok(status);
  }
  if (line.length == 0 || line.data[0] == '\'') return comp_status_ok(status);
  u64 comment = pb_find_char_top(line, '\'');
  if (comment != PB_NPOS) line = pb_trim(string_view{line.data, comment});
  if (line.length == 0) return comp_status_ok(status);

  static const struct {
    const char* blank_form;
    const char* tab_form;
    u32 width;
  } kDirectives[] = {{"db ", "db\t", 1}, {"dw ", "dw\t", 2}, {"dd ", "dd\t", 4}, {"dq ", "dq\t", 8}};
  u32 width = 0;
  for (const auto& directive : kDirectives) {
    if (pb_starts_with_i(line, directive.blank_form) || pb_starts_with_i(line, directive.tab_form)) {
      width = directive.width;
      break;
    }
  }
  if (width == 0) return comp_status_ok(status);
  string_view list = pb_trim(pb_lib_after(line, 2));
  while (list.length > 0) {
    u64 comma = pb_find_char_top(list, ',');
    string_view item = pb_trim(comma == PB_NPOS ? list : string_view{list.data, comma});
    bool parsed = false;
    i64 value = pb_parse_i64_sv(item, &parsed);
    if (parsed) append_value(&ctx->asmdata, width, value);
    if (comma == PB_NPOS) break;
    list = pb_trim(pb_lib_after(list, comma + 1));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
