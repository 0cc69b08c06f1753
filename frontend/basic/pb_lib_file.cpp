// Numbered files: file numbers and their handle cells, OPEN / OPENW, CLOSE,
// PRINT #, INPUT #, LINE INPUT #, FLUSH, SETEOF, SEEK, GET, PUT, FIELD,
// LOCK / UNLOCK, READ$ and WRITE$.
//
// A file number (#1 to #16) is a literal of the statement. Inside one
// routine each number maps to an i64 cell holding the run-time handle that
// bestof_fopen returned; CLOSE and the end of the routine close the cells.
#include <cstring>
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "PRINT #: file numbers are literals, #1 to #16, ... '#f'": the file
// number as written, up to its comma or the word after it. A number is a
// literal of the statement, so FREEFILE's value can be printed but not
// written as one.
comp_status report_file_number(comp_status* status, pb_lower_ctx* ctx, const text_span* span, const char* statement,
                               string_view text) {
  string_view number = pb_trim(text);
  u64 comma = pb_find_char_top(number, ',');
  if (comma != PB_NPOS) number = pb_trim(string_view{number.data, comma});
  u64 start = number.length > 0 && number.data[0] == '#' ? 1 : 0;
  while (start < number.length && pb_is_space(static_cast<u8>(number.data[start]))) ++start;
  u64 end = start;
  while (end < number.length && !pb_is_space(static_cast<u8>(number.data[end]))) ++end;
  std::string message = std::string(statement) +
                        ": file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value included, "
                        "cannot stand for one";
  return pb_diag_named(status, ctx->fe, *span, message.c_str(), string_view{number.data, end});
}

// Reads the file number and loads its handle; reports it, naming the
// statement, when the text holds no constant number from 1 to 16.
bool open_file_operand(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                       const char* statement, ir_value* handle, string_view* rest) {
  if (!comp_status_is_ok(pb_ensure_open_block(status, ctx))) return false;
  u64 number = 0;
  if (!pb_parse_file_number(text, &number, rest)) {
    (void)report_file_number(status, ctx, span, statement, text);  // the caller reads *status on false
    return false;
  }
  ir_value cell{};
  pb_get_file_handle_slot(&cell, ctx, number, span);
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_load(handle, &ctx->builder, &cell, &i64t, span);
  (void)comp_status_ok(status);  // the caller reads *status
  return true;
}

void close_slot(pb_lower_ctx* ctx, u64 number, const text_span* span) {
  ir_value* cell = vector_get<ir_value>(&ctx->file_slots, number);
  if (!cell || cell->id == 0) return;
  ir_value handle{};
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_load(&handle, &ctx->builder, cell, &i64t, span);
  pb_lib_call(ctx, "bestof_fclose", pb_ir_void(), {handle}, span);
  *cell = ir_value{};
}

// An item of PRINT # or WRITE # as text: integers in decimal, floating
// values and CUR amounts as PRINT writes them, strings as they are (quoted
// for WRITE #).
comp_status write_file_value(comp_status* status, pb_lower_ctx* ctx, const ir_value* handle, const pb_value* value,
                             bool quoted, const text_span* span) {
  if (value->kind == PB_VALUE_INT) {
    ir_value number{};
    KX_TRY(pb_lib_to_i64(status, ctx, value, span, &number));
    pb_lib_call(ctx, "bestof_fprint_i64", pb_ir_void(), {*handle, number}, span);
  } else if (value->kind == PB_VALUE_FLOAT) {
    // A number's text is never quoted.
    pb_value text{};
    KX_TRY(pb_value_number_text(status, ctx, value, *span, &text));
    return write_file_value(status, ctx, handle, &text, false, span);
  } else if (value->kind == PB_VALUE_STRING) {
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, *span, &text));
    ir_value quote{};
    if (quoted) pb_make_string_literal(&quote, ctx, sv("\""));
    if (quoted) pb_lib_call(ctx, "bestof_write_str", pb_ir_i64(), {*handle, quote}, span);
    pb_lib_call(ctx, "bestof_write_str", pb_ir_i64(), {*handle, text}, span);
    if (quoted) pb_lib_call(ctx, "bestof_write_str", pb_ir_i64(), {*handle, quote}, span);
    KX_TRY(pb_release_used_text(status, ctx, value, &text, *span));
  } else {
    return pb_diag_fn(status, ctx, *span, "file item must be a number or a string");
  }
  return comp_status_ok(status);
}

void write_literal(pb_lower_ctx* ctx, const ir_value* handle, const char* text, const text_span* span) {
  ir_value literal{};
  pb_make_string_literal(&literal, ctx, sv(text));
  pb_lib_call(ctx, "bestof_write_str", pb_ir_i64(), {*handle, literal}, span);
}

// The items of PRINT # (`write_form` false: one after the other) or WRITE #
// (true: separated by commas, strings quoted). Items are split as PRINT
// splits them: not at a ',' or ';' inside a string literal or parentheses.
// `ends_with_separator` tells whether a ',' or ';' ends the list.
comp_status write_file_items(comp_status* status, pb_lower_ctx* ctx, const ir_value* handle, string_view rest,
                             bool write_form, const text_span* span, bool* ends_with_separator = nullptr) {
  bool first = true;
  bool separator_last = false;
  while (rest.length > 0) {
    u64 at = pb_find_console_separator(rest, nullptr);
    string_view item = pb_trim(at == PB_NPOS ? rest : string_view{rest.data, at});
    string_view tab{};
    if (item.length > 0 && !write_form && pb_extract_call_argument(item, "TAB", &tab)) {
      // TAB(n) writes n blanks, as it does on the console.
      pb_value blanks{};
      KX_TRY(pb_tab_blanks(status, ctx, &tab, span, &blanks));
      KX_TRY(write_file_value(status, ctx, handle, &blanks, false, span));
    } else if (item.length > 0) {
      pb_value value{};
      KX_TRY(pb_eval_expr(status, ctx, item, *span, &value));
      if (write_form && !first) write_literal(ctx, handle, ",", span);
      KX_TRY(write_file_value(status, ctx, handle, &value, write_form, span));
      first = false;
    }
    separator_last = at != PB_NPOS;
    if (at == PB_NPOS) break;
    rest = pb_trim(pb_lib_after(rest, at + 1));
  }
  if (ends_with_separator) *ends_with_separator = separator_last;
  return comp_status_ok(status);
}

// The element type of an operand written name(subscript) that names an
// array; null for any other text.
const pb_type* element_type(pb_lower_ctx* ctx, string_view text) {
  string_view name{};
  string_view subscript{};
  if (!pb_lib_subscript_form(text, &name, &subscript)) return nullptr;
  pb_var* var = pb_find_var_as_written(ctx, name);
  return var && var->type.kind == PB_TYPE_ARRAY ? var->type.element : nullptr;
}

// A `STRINGZ * n` or `WSTRINGZ * n` place: a buffer of n characters that
// GET # and PUT # move whole, as it lies in memory.
bool is_text_buffer(const pb_type& type) {
  return (type.kind == PB_TYPE_STRINGZ || type.kind == PB_TYPE_WSTRINGZ) && type.fixed_length > 0;
}

// The places GET # reads a value of into their memory in its binary form.
bool get_reads(const pb_type& type) {
  return pb_type_is_intlike(&type) || pb_type_kind_is_float(type.kind) || type.kind == PB_TYPE_STRING ||
         is_text_buffer(type);
}

// GET # of one value into the memory at `address`, in the binary form of
// its type: an integer or floating kind in its width, a STRING * n n bytes,
// another string as many bytes as it holds, a `STRINGZ * n` buffer its
// bytes, a record its bytes.
void emit_get(pb_lower_ctx* ctx, const ir_value& handle, const ir_value& address, const pb_type& type,
              const pb_udt* record, const text_span* span) {
  ir_value width = pb_lib_i64_const(static_cast<i64>(pb_type_byte_size(&type)));
  if (record)
    pb_lib_call(ctx, "bestof_get_block", pb_ir_void(), {handle, address, pb_lib_i64_const(static_cast<i64>(record->size))},
                span);
  else if (pb_type_is_intlike(&type))
    pb_lib_call(ctx, "bestof_get_int", pb_ir_void(), {handle, address, width}, span);
  else if (pb_type_kind_is_float(type.kind))
    pb_lib_call(ctx, "bestof_get_float", pb_ir_void(), {handle, address, width}, span);
  else if (is_text_buffer(type))
    pb_lib_call(ctx, "bestof_get_strz", pb_ir_void(),
                {handle, address, width, pb_lib_i64_const(static_cast<i64>(pb_type_facts(type.kind).unit))}, span);
  else if (type.fixed_length > 0)
    pb_lib_call(ctx, "bestof_get_str_n", pb_ir_void(),
                {handle, address, pb_lib_i64_const(static_cast<i64>(type.fixed_length))}, span);
  else
    pb_lib_call(ctx, "bestof_get_str", pb_ir_void(), {handle, address}, span);
}

// The position of GET / PUT / SEEK: evaluated, converted, then the seek.
comp_status emit_seek(comp_status* status, pb_lower_ctx* ctx, const ir_value* handle, string_view text,
                      const text_span* span) {
  ir_value position{};
  KX_TRY(pb_lib_eval_i64(status, ctx, text, span, &position));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, "bestof_seek64", pb_ir_i64(), {*handle, position}, span);
  return comp_status_ok(status);
}

// GET / PUT operand text after the file number: the optional position, then
// the target or value. A written position is sought first, and the rest of
// the statement runs only when the seek succeeded: a bad record number
// raises error 63 and nothing is read or written. `moved_on` then receives
// the block where the statement goes on either way (finish_record closes
// the statement's part there); it stays null without a position.
comp_status split_position(comp_status* status, pb_lower_ctx* ctx, const ir_value* handle, string_view text,
                           const text_span* span, string_view* operand, ir_basic_block** moved_on) {
  *moved_on = nullptr;
  string_view rest = text;
  if (rest.length > 0 && rest.data[0] == ',') rest = pb_trim(pb_lib_after(rest, 1));
  u64 comma = pb_find_char_top(rest, ',');
  if (comma == PB_NPOS) {
    *operand = rest;
    return comp_status_ok(status);
  }
  string_view position_text = pb_trim(string_view{rest.data, comma});
  *operand = pb_trim(pb_lib_after(rest, comma + 1));
  if (position_text.length == 0) return comp_status_ok(status);
  ir_value position{};
  KX_TRY(pb_lib_eval_i64(status, ctx, position_text, span, &position));
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value sought = pb_lib_call(ctx, "bestof_seek64", pb_ir_i64(), {*handle, position}, span);
  ir_basic_block* moved = pb_new_block(ctx, "pb_record_moved");
  ir_basic_block* after = pb_new_block(ctx, "pb_record_after");
  if (!moved || !after) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC record blocks");
  ir_value zero = pb_lib_i64_const(0), found{};
  ir_builder_emit_cmp(&found, &ctx->builder, IR_OP_CMP_NE, &sought, &zero, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &found, moved, after, span));
  ir_builder_set_block(&ctx->builder, moved);
  *moved_on = after;
  return comp_status_ok(status);
}

// Ends a GET or PUT whose statement ran only after a successful seek: the
// code goes on in the block where both ways meet.
comp_status finish_record(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* moved_on, const text_span* span,
                          const comp_status& done) {
  *status = done;
  if (!comp_status_is_ok(done) || !moved_on) return *status;
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, moved_on, span));
  ir_builder_set_block(&ctx->builder, moved_on);
  return comp_status_ok(status);
}

}  // namespace

namespace {

// The clauses of OPEN that would be taken and ignored, the file opened as
// if they were not written: ACCESS READ and the file still written, LOCK or
// SHARED and others still let in, ENCODING and its text still read as
// bytes, BASE and its positions still counted from 1.
constexpr const char* kClausesNotCarriedOut[] = {"ACCESS", "LOCK", "SHARED", "ENCODING", "BASE"};

// Refuses the clause that begins `clause`, naming it: "OPEN takes no ACCESS
// clause 'ACCESS READ'", or, for a word OPEN does not know, "OPEN: unknown
// clause".
comp_status refuse_open_clause(comp_status* status, pb_lower_ctx* ctx, const text_span* span, string_view clause) {
  for (const char* word : kClausesNotCarriedOut) {
    if (!pb_starts_with_keyword(clause, word)) continue;
    std::string message = std::string("OPEN takes no ") + word + " clause";
    return pb_diag_named(status, ctx->fe, *span, message.c_str(), clause);
  }
  return pb_diag_named(status, ctx->fe, *span, "OPEN: unknown clause", clause);
}

}  // namespace

bool pb_parse_file_number(string_view text, u64* number_out, string_view* rest_out) {
  u64 i = 0;
  while (i < text.length && text.data[i] == ' ') ++i;
  if (i >= text.length || text.data[i] != '#') return false;
  ++i;
  u64 number = 0;
  u64 digits = 0;
  while (i < text.length && is_digit(text.data[i])) {
    // Stop growing once out of range so a long digit run cannot wrap back
    // into 1..16.
    if (number <= PB_MAX_FILE_NUMBER) number = number * 10 + static_cast<u64>(text.data[i] - '0');
    ++digits;
    ++i;
  }
  if (digits == 0 || number == 0 || number > PB_MAX_FILE_NUMBER) return false;
  while (i < text.length && text.data[i] == ' ') ++i;
  if (i < text.length && text.data[i] == ',') ++i;
  if (number_out) *number_out = number;
  if (rest_out) *rest_out = pb_lib_after(text, i);
  return true;
}

ir_value pb_get_file_handle_slot(ir_value* out, pb_lower_ctx* ctx, u64 number, const text_span* span) {
  comp_status s{}, made{};
  if (ctx->file_slots.elem_size == 0) made = vector_init(&s, &ctx->file_slots, ctx->fe->module->arena, sizeof(ir_value), 4);
  ir_value empty{};
  while (comp_status_is_ok(made) && ctx->file_slots.count <= number) made = vector_push(&s, &ctx->file_slots, &empty);
  // A slot that could not be made (out of memory) fails the routine at its end.
  pb_note_emit(ctx, made);
  ir_value* cell = vector_get<ir_value>(&ctx->file_slots, number);
  if (!cell) {
    if (out) *out = ir_value{};
    return ir_value{};
  }
  if (cell->id == 0) {
    // The cell lives in the entry block and starts at 0 (no file), so it
    // dominates every use and a read before any OPEN sees "no file".
    ir_basic_block* current = ctx->builder.block;
    if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
    ir_type i64t = pb_ir_i64();
    ir_builder_emit_alloca(cell, &ctx->builder, &i64t, span);
    if (cell->id != 0) {
      pb_emit_store(ctx, *cell, pb_lib_i64_const(0), *span);
    }
    ir_builder_set_block(&ctx->builder, current);
  }
  if (out) *out = *cell;
  return *cell;
}

comp_status pb_close_all_file_slots(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  for (u64 n = 1; n < ctx->file_slots.count; ++n) close_slot(ctx, n, span);
  return comp_status_ok(status);
}

comp_status pb_lower_open_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span, u8 wide) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  static const char* const kModeRequired = "OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required";
  string_view t = pb_after_keyword(*line, wide ? "OPENW" : "OPEN");
  u64 p = 0;
  while (p < t.length && t.data[p] == ' ') ++p;

  u64 for_at = PB_NPOS;
  for (u64 i = 0; i < t.length; ++i) {
    if ((i == 0 || t.data[i - 1] == ' ') && pb_starts_with_i(pb_lib_after(t, i), "FOR")) {
      for_at = i;
      break;
    }
  }
  if (for_at == PB_NPOS) return pb_diag_fn(status, ctx, *span, kModeRequired);

  ir_value name{};
  pb_value name_value{};
  // OPENW opens by a wide (UTF-16) name; an 8-bit name opens as OPEN does.
  bool wide_name = false;
  if (p < t.length && t.data[p] == '"') {
    u64 close = p + 1;
    while (close < t.length && t.data[close] != '"') ++close;
    if (close >= t.length) return pb_diag_fn(status, ctx, *span, "OPEN: unterminated filename string");
    pb_value literal{};
    literal.kind = PB_VALUE_STRING;
    literal.is_string_const = 1;
    literal.text = pb_lib_slice(t, p + 1, close);
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &literal, *span, &name));
    p = close + 1;
  } else {
    string_view name_text = pb_trim(pb_lib_slice(t, p, for_at));
    if (name_text.length == 0) return pb_diag_fn(status, ctx, *span, "OPEN: file name required");
    KX_TRY(pb_eval_expr(status, ctx, name_text, *span, &name_value));
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &name_value, *span, &name));
    wide_name = name_value.kind == PB_VALUE_WSTRING && !name_value.is_string_const;
    p = for_at;
  }

  while (p < t.length && t.data[p] == ' ') ++p;
  // The mode is a whole word: FOR INPUTS names no mode.
  i64 mode = -1;
  bool has_for = pb_starts_with_i(pb_lib_after(t, p), "FOR");
  if (has_for) {
    p += 3;
    while (p < t.length && t.data[p] == ' ') ++p;
    static const char* const kModes[] = {"INPUT", "OUTPUT", "APPEND", "BINARY", "RANDOM"};
    for (i64 m = 0; m < 5; ++m) {
      if (pb_starts_with_keyword(pb_lib_after(t, p), kModes[m])) {
        mode = m;
        p += sv(kModes[m]).length;
        break;
      }
    }
  }
  if (mode < 0) {
    string_view word = pb_lib_after(t, p);
    return pb_diag_named(status, ctx->fe, *span, kModeRequired, has_for ? pb_scan_ident(&word) : string_view{});
  }

  // AS #n follows the mode; a clause between them is refused.
  string_view clauses = pb_trim(pb_lib_after(t, p));
  u64 as_at = pb_find_keyword_top(clauses, "AS");
  if (as_at == PB_NPOS) return pb_diag_fn(status, ctx, *span, "OPEN: AS #n clause required");
  if (as_at > 0) return refuse_open_clause(status, ctx, span, pb_trim(pb_lib_slice(clauses, 0, as_at)));
  u64 number = 0;
  string_view after_number{};
  if (!pb_parse_file_number(pb_lib_after(clauses, 2), &number, &after_number))
    return report_file_number(status, ctx, span, "OPEN", pb_lib_after(clauses, 2));
  // LEN = width after the number: the record width of a RANDOM file.
  ir_value record_length{};
  bool has_length = false;
  after_number = pb_trim(after_number);
  // No form of OPEN gives the first position another number: a BASE clause
  // would be taken and ignored.
  u64 base = pb_find_keyword_top(after_number, "BASE");
  if (base != PB_NPOS) return refuse_open_clause(status, ctx, span, pb_trim(pb_lib_after(after_number, base)));
  if (pb_starts_with_keyword(after_number, "LEN")) {
    has_length = true;
    string_view length_text = pb_after_keyword(after_number, "LEN");
    if (length_text.length == 0 || length_text.data[0] != '=')
      return pb_diag_fn(status, ctx, *span, "OPEN: expected LEN = record length");
    length_text = pb_trim(pb_lib_after(length_text, 1));
    KX_TRY(pb_lib_eval_i64(status, ctx, length_text, span, &record_length));
  } else if (after_number.length > 0) {
    return refuse_open_clause(status, ctx, span, after_number);
  }

  // The run-time routine stores the new handle into the number's cell, and
  // refuses a number whose file is still open (error 55), which keeps it.
  ir_value cell{};
  pb_get_file_handle_slot(&cell, ctx, number, span);
  if (cell.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "OPEN store handle");
  // A RANDOM file with LEN opens with its record width, and not at all
  // when the width lies outside 1 to 32,767 (error 59).
  constexpr i64 kRandomMode = 4;
  if (has_length && mode == kRandomMode)
    pb_lib_call(ctx, wide && wide_name ? "bestof_fopenW_random_into" : "bestof_fopen_random_into", pb_ir_i64(),
                {cell, name, record_length}, span);
  else
    pb_lib_call(ctx, wide && wide_name ? "bestof_fopenW_into" : "bestof_fopen_into", pb_ir_i64(),
                {cell, name, pb_lib_i64_const(mode)}, span);
  return pb_release_used_text(status, ctx, &name_value, &name, *span);  // a name made for the OPEN
}

comp_status pb_lower_close_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*text, "CLOSE");
  if (rest.length == 0) return pb_close_all_file_slots(status, ctx, span);
  while (true) {
    u64 number = 0;
    string_view after{};
    if (!pb_parse_file_number(rest, &number, &after))
      return report_file_number(status, ctx, span, "CLOSE", rest);
    if (number < ctx->file_slots.count) close_slot(ctx, number, span);
    rest = pb_trim(after);
    if (rest.length == 0) return comp_status_ok(status);
  }
}

comp_status pb_lower_print_file_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "PRINT #", &handle, &rest)) return *status;
  rest = pb_trim(rest);
  // As PRINT ends its line, so does PRINT #: with CR LF, unless a ';' or
  // ',' ends the statement and the next PRINT # goes on on the same line.
  bool ends_with_separator = false;
  if (pb_starts_with_keyword(rest, "USING")) {
    // The formatted text, as PRINT USING makes it, and the line's end.
    pb_value formatted{};
    KX_TRY(pb_lib_format_using(status, ctx, "PRINT # USING", rest, span, &formatted));
    KX_TRY(write_file_value(status, ctx, &handle, &formatted, false, span));
  } else {
    KX_TRY(write_file_items(status, ctx, &handle, rest, false, span, &ends_with_separator));
  }
  if (!ends_with_separator) write_literal(ctx, &handle, "\r\n", span);
  return comp_status_ok(status);
}

// WRITE #n, item, ...: the items separated by commas, strings in double
// quotes, and a line end, so INPUT # reads them back one by one.
comp_status pb_lower_write_file_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "WRITE #", &handle, &rest)) return *status;
  KX_TRY(write_file_items(status, ctx, &handle, pb_trim(rest), true, span));
  write_literal(ctx, &handle, "\r\n", span);
  return comp_status_ok(status);
}

comp_status pb_lower_input_file_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "INPUT #", &handle, &rest)) return *status;
  rest = pb_trim(rest);
  if (rest.length > 0 && (rest.data[0] == ',' || rest.data[0] == ';')) rest = pb_trim(pb_lib_after(rest, 1));
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, "INPUT #: expected variable list");

  // Each place takes the next field, as the number it reads for a number
  // place, stored as an assignment stores it.
  return pb_lib_for_each_item(status, rest, [&](string_view item, bool*) {
    pb_type_kind kind = PB_TYPE_INVALID;
    KX_TRY(pb_lib_read_target(status, ctx, item, pb_implicit_type(item), pb_lib_takes_read_item,
                              "INPUT #", "reads into number and string places", span, &kind));
    ir_value field = pb_lib_call(ctx, "bestof_finput_text", pb_ir_ptr(), {handle, pb_lib_i64_const(0)}, span);
    return pb_lib_store_read_text(status, ctx, item, field, kind, span);
  });
}

comp_status pb_lower_input_file_line_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                               const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "LINE INPUT #", &handle, &rest))
    return *status;
  rest = pb_trim(rest);
  if (rest.length > 0 && (rest.data[0] == ',' || rest.data[0] == ';')) rest = pb_trim(pb_lib_after(rest, 1));
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, "LINE INPUT #: expected variable name");

  // The line is a new text, stored as an assignment stores it into a text
  // place; a variable missing is made a STRING.
  pb_type_kind kind = PB_TYPE_INVALID;
  KX_TRY(pb_lib_read_target(status, ctx, rest, pb_type_string(), pb_lib_takes_read_line,
                            "LINE INPUT #", "reads into string places", span, &kind));
  ir_value line = pb_lib_call(ctx, "bestof_finput_text", pb_ir_ptr(), {handle, pb_lib_i64_const(1)}, span);
  return pb_lib_store_read_text(status, ctx, rest, line, kind, span);
}

// FLUSH #n and SETEOF #n; FLUSH alone writes out every file of the routine
// that has a cell.
comp_status pb_lower_flush_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  if (pb_trim(*text).length == 0) {
    KX_TRY(pb_ensure_open_block(status, ctx));
    for (u64 n = 1; n < ctx->file_slots.count; ++n) {
      ir_value* cell = vector_get<ir_value>(&ctx->file_slots, n);
      if (!cell || cell->id == 0) continue;
      ir_value handle{};
      ir_type i64t = pb_ir_i64();
      ir_builder_emit_load(&handle, &ctx->builder, cell, &i64t, span);
      pb_lib_call(ctx, "bestof_flush", pb_ir_i64(), {handle}, span);
    }
    return comp_status_ok(status);
  }
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "FLUSH #", &handle, &rest)) return *status;
  pb_lib_call(ctx, "bestof_flush", pb_ir_i64(), {handle}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_seteof_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "SETEOF #", &handle, &rest)) return *status;
  pb_lib_call(ctx, "bestof_seteof", pb_ir_i64(), {handle}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_seek_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "SEEK #", &handle, &rest)) return *status;
  rest = pb_trim(rest);
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, "SEEK #: expected position expression");
  return emit_seek(status, ctx, &handle, rest, span);
}

namespace {

// GET # or PUT # of a record whose field keeps its value outside it (a
// STRING's text, a VARIANT): refused, naming the field and its kind.
comp_status refuse_record(comp_status* status, pb_lower_ctx* ctx, const pb_type& type, const char* statement,
                          const char* moved, const text_span* span) {
  const pb_udt_field* field = pb_record_field_kept_elsewhere(ctx->fe, &type);
  std::string message = std::string(statement) + ": a record is " + moved + " whole only when its fields lie in it";
  if (!field) return pb_diag_fn_text(status, ctx, *span, pb_arena_sv(ctx->fe->module->arena, sv(message.c_str())));
  const char* words = pb_type_facts(field->type.kind).words;
  std::string kind(words, std::strcspn(words, " "));
  if (kind.empty()) kind = field->type.kind == PB_TYPE_ARRAY ? "array" : "container";
  if (field->type.fixed_length > 0) kind += " * " + std::to_string(field->type.fixed_length);
  bool text = pb_type_kind_is_text(field->type.kind);
  message += std::string("; a ") + kind + " field keeps its " + (text ? "text" : "value") + " elsewhere";
  if (text) message += " (a STRINGZ * n field holds its text in the record)";
  return pb_diag_named(status, ctx->fe, *span, message.c_str(), field->name);
}

// GET # into the target text, at the file's position.
constexpr const char* kGetPlaces = "reads into number, string and record places";

comp_status get_into(comp_status* status, pb_lower_ctx* ctx, const ir_value& handle, string_view target,
                     const text_span* span) {
  pb_lib_target element{};
  if (!comp_status_is_ok(pb_lib_element_target(status, ctx, target, "GET #: no array of that name", span, &element)) ||
      element.failed)
    return *status;
  if (element.element) {
    if (!get_reads(element.type))
      return pb_lib_refuse_place(status, ctx, "GET #", kGetPlaces, element.type, target, span);
    emit_get(ctx, handle, element.address, element.type, nullptr, span);
    return pb_lib_element_done(status, ctx, element, span);
  }
  pb_lib_field field{};
  KX_TRY(pb_lib_field_target(status, ctx, target, span, &field));
  if (field.place.named) {
    // A field takes what a variable of its kind takes.
    const pb_type& type = pb_lib_field_type(field);
    if (!get_reads(type)) return pb_lib_refuse_place(status, ctx, "GET #", kGetPlaces, type, target, span);
    emit_get(ctx, handle, field.cell, type, nullptr, span);
    pb_lib_field_done(ctx, field, span);
    return comp_status_ok(status);
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_var* var = nullptr;
  pb_type implicit = pb_implicit_type(target);
  KX_TRY(pb_find_store_var(status, ctx, target, &implicit, span, &var));
  // The value is read in its binary form: an integer or floating kind in
  // its width, a STRING * n n bytes, another string as many bytes as it
  // holds, a `STRINGZ * n` buffer its n bytes, a record its bytes.
  const pb_udt* record = var->has_storage ? pb_plain_record(ctx->fe, &var->type) : nullptr;
  if (var->type.kind == PB_TYPE_UDT && !record) return refuse_record(status, ctx, var->type, "GET #", "read", span);
  // A CUR value is read in its stored form, the scaled integer.
  if (!record && (!var->has_storage || !get_reads(var->type)))
    return pb_lib_refuse_place(status, ctx, "GET #", kGetPlaces, var->type, target, span);
  ir_value address = pb_lib_data_address(ctx, var, span);
  ir_type slot = pb_slot_ir_type(var->type.kind);
  if (!record && pb_var_place_type(var).bits < slot.bits) {
    // A BYREF parameter's place narrower than the slot the run-time routine
    // writes: the value is read into a cell holding the place's value (a
    // read that fails leaves it) and stored in the place's width.
    ir_value cell = pb_lib_number_cell(ctx, slot, span);
    pb_emit_store(ctx, cell, pb_load_var_place(ctx, var, address, *span), *span);
    emit_get(ctx, handle, cell, var->type, nullptr, span);
    KX_TRY(pb_store_var_place(status, ctx, var, address, pb_load_slot(ctx, cell, var->type.kind, *span), *span));
  } else {
    emit_get(ctx, handle, address, var->type, record, span);
  }
  var->has_const_int = 0;
  var->has_const_float = 0;
  var->has_const_text = 0;
  return comp_status_ok(status);
}

// PUT # of the operand text, at the file's position.
constexpr const char* kPutPlaces = "writes numbers, strings and records";

comp_status put_from(comp_status* status, pb_lower_ctx* ctx, const ir_value& handle, string_view operand,
                     const text_span* span) {
  // A record variable is written whole, as its bytes lie in memory.
  pb_var* var = pb_find_var_as_written(ctx, operand);
  if (var && var->type.kind == PB_TYPE_UDT && var->has_storage) {
    const pb_udt* record = pb_plain_record(ctx->fe, &var->type);
    if (!record) return refuse_record(status, ctx, var->type, "PUT #", "written", span);
    KX_TRY(pb_ensure_open_block(status, ctx));
    ir_value address = pb_lib_data_address(ctx, var, span);
    pb_lib_call(ctx, "bestof_put_block", pb_ir_void(),
                {handle, address, pb_lib_i64_const(static_cast<i64>(record->size))}, span);
    return comp_status_ok(status);
  }
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, operand, *span, &value));
  // A VARIANT has no binary form of its own that GET # reads back.
  if (value.is_variant)
    return pb_lib_refuse_place(status, ctx, "PUT #", kPutPlaces, pb_type_from_kind(PB_TYPE_VARIANT), operand, span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  // The value in its binary form: a variable's, a record field's or an
  // array element's own width (as GET # reads it back), 8 bytes for any
  // other number, a string's bytes as they are (a STRING * n: n bytes).
  const pb_type* type = var ? &var->type : value.from_field ? &value.from_field->type : element_type(ctx, operand);
  if (type && is_text_buffer(*type) && (var || value.from_field)) {
    // A `STRINGZ * n` place is written whole, its buffer's bytes, as GET #
    // reads them back.
    ir_value address = var ? pb_lib_data_address(ctx, var, span) : value.field_address;
    pb_lib_call(ctx, "bestof_put_block", pb_ir_void(),
                {handle, address, pb_lib_i64_const(static_cast<i64>(pb_type_byte_size(type)))}, span);
    return pb_release_used_text(status, ctx, &value, &value.ir, *span);
  }
  if (type && type->kind == PB_TYPE_CUR) {
    // A CUR place is written in its stored form, as GET # reads it back.
    ir_value scaled{};
    KX_TRY(pb_value_require_cur_ir(status, ctx, &value, *span, &scaled));
    pb_lib_call(ctx, "bestof_put_int", pb_ir_void(), {handle, scaled, pb_lib_i64_const(8)}, span);
  } else if (value.kind == PB_VALUE_STRING) {
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, *span, &text));
    i64 width = type && type->kind == PB_TYPE_STRING && type->fixed_length > 0 ? static_cast<i64>(type->fixed_length) : -1;
    pb_lib_call(ctx, "bestof_put_str", pb_ir_void(), {handle, text, pb_lib_i64_const(width)}, span);
    KX_TRY(pb_release_used_text(status, ctx, &value, &text, *span));
  } else if (value.kind == PB_VALUE_INT) {
    ir_value number{};
    KX_TRY(pb_lib_to_i64(status, ctx, &value, span, &number));
    i64 width = type && pb_type_kind_is_integer(type->kind) ? static_cast<i64>(pb_type_byte_size(type)) : 8;
    pb_lib_call(ctx, "bestof_put_int", pb_ir_void(), {handle, number, pb_lib_i64_const(width)}, span);
  } else if (value.kind == PB_VALUE_FLOAT) {
    ir_value number{};
    KX_TRY(pb_value_require_float_ir(status, ctx, &value, *span, &number));
    i64 width = type && pb_type_kind_is_float(type->kind) ? static_cast<i64>(pb_type_byte_size(type)) : 8;
    pb_lib_call(ctx, "bestof_put_float", pb_ir_void(), {handle, number, pb_lib_i64_const(width)}, span);
  } else {
    return pb_diag_fn(status, ctx, *span, "PUT #: value must be a number or a string");
  }
  return comp_status_ok(status);
}

// GET # and PUT # share their form: the file number, an optional record
// position, then the variable read into or the value written.
using record_transfer = comp_status (*)(comp_status*, pb_lower_ctx*, const ir_value&, string_view,
                                        const text_span*);
comp_status lower_record_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span, const char* keyword, const char* expected,
                                   record_transfer transfer) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, keyword, &handle, &rest)) return *status;
  rest = pb_trim(rest);
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, expected);
  string_view operand{};
  ir_basic_block* moved_on = nullptr;
  KX_TRY(split_position(status, ctx, &handle, rest, span, &operand, &moved_on));
  if (operand.length == 0) return pb_diag_fn(status, ctx, *span, expected);
  comp_status done = transfer(status, ctx, handle, operand, span);
  return finish_record(status, ctx, moved_on, span, done);
}

}  // namespace

comp_status pb_lower_get_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span) {
  return lower_record_statement(status, ctx, text, span, "GET #", "GET #: expected variable", get_into);
}

comp_status pb_lower_put_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                   const text_span* span) {
  return lower_record_statement(status, ctx, text, span, "PUT #", "PUT #: expected expression", put_from);
}

// FIELD would tie its variables to the file's record, so that PUT writes
// them and GET fills them. Nothing here ties a variable to a record: FIELD
// is refused at its line, and a record is a TYPE that GET and PUT move
// whole, its width given by OPEN ... LEN.
comp_status pb_lower_field_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                     const text_span* span) {
  return pb_report(status, ctx, *span,
                   "FIELD is not supported: declare the record as a TYPE and GET or PUT it whole "
                   "(OPEN ... LEN = n gives the record width)");
}

comp_status pb_lower_lock_unlock_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                           const text_span* span) {
  bool lock = pb_starts_with_keyword(*text, "LOCK");
  string_view after = pb_after_keyword(*text, lock ? "LOCK" : "UNLOCK");
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, after, span, lock ? "LOCK #" : "UNLOCK #",
                         &handle, &rest))
    return *status;
  rest = pb_trim(rest);
  i64 first = 0;
  i64 count = 2147483647;
  if (rest.length > 0) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view first_text = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    comp_status s;
    if (first_text.length > 0) {
      pb_value v{};
      if (comp_status_is_ok(pb_eval_expr(&s, ctx, first_text, *span, &v)) && pb_lib_is_int_constant(&v))
        first = v.int_value;
    }
    if (comma != PB_NPOS) {
      string_view last_text = pb_trim(pb_lib_after(rest, comma + 1));
      pb_value v{};
      if (last_text.length > 0 && comp_status_is_ok(pb_eval_expr(&s, ctx, last_text, *span, &v)) &&
          pb_lib_is_int_constant(&v))
        count = static_cast<i64>(static_cast<u64>(v.int_value) - static_cast<u64>(first) + 1u);
    }
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, lock ? "bestof_lock_file" : "bestof_unlock_file", pb_ir_i64(),
              {handle, pb_lib_i64_const(first), pb_lib_i64_const(count)}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_read_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "READ$ #", &handle, &rest)) return *status;
  rest = pb_trim(rest);
  if (rest.length == 0) return comp_status_ok(status);
  u64 comma = pb_find_char_top(rest, ',');
  if (comma == PB_NPOS) return pb_diag_fn(status, ctx, *span, "READ$ #: expected bytes, variable");
  string_view count_text = pb_trim(string_view{rest.data, comma});
  string_view name = pb_trim(pb_lib_after(rest, comma + 1));
  ir_value count{};
  KX_TRY(pb_lib_eval_i64(status, ctx, count_text, span, &count));
  if (pb_names_field_or_element(name)) {
    // The bytes read are a new text, stored as an assignment stores it.
    KX_TRY(pb_lib_check_target(status, ctx, name, pb_lib_takes_string,
                               "READ$ #: an element or field must be a STRING", span));
    KX_TRY(pb_ensure_open_block(status, ctx));
    pb_value text = pb_lib_text_result(pb_lib_call(ctx, "bestof_read_str", pb_ir_ptr(), {handle, count}, span));
    return pb_assign_lhs(status, ctx, &name, &text, span);
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_type string_type = pb_type_string();
  pb_var* var = nullptr;
  KX_TRY(pb_find_store_var(status, ctx, name, &string_type, span, &var));
  // The result is a new text pointer: only a dynamic string's slot holds it.
  if (var->type.kind != PB_TYPE_STRING) return pb_diag_fn(status, ctx, *span, "READ$ #: variable must be a STRING variable");
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value result = pb_lib_call(ctx, "bestof_read_str", pb_ir_ptr(), {handle, count}, span);
  if (result.id != 0) KX_TRY(pb_lib_store_text_into_var(status, ctx, var, &result, span));
  var->has_const_text = 0;
  return comp_status_ok(status);
}

comp_status pb_lower_write_str_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                         const text_span* span) {
  ir_value handle{};
  string_view rest{};
  if (!open_file_operand(status, ctx, *text, span, "WRITE$ #", &handle, &rest)) return *status;
  rest = pb_trim(rest);
  if (rest.length == 0) return comp_status_ok(status);
  ir_value text_ptr{};
  pb_value value{};
  KX_TRY(pb_lib_eval_ptr(status, ctx, rest, span, &text_ptr, &value));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, "bestof_write_str", pb_ir_i64(), {handle, text_ptr}, span);
  return pb_release_used_text(status, ctx, &value, &text_ptr, *span);
}

}  // namespace korvex
