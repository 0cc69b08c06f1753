// Numbered files: file numbers and their handle cells, OPEN / OPENW, CLOSE,
// PRINT #, INPUT #, LINE INPUT #, FLUSH, SETEOF, SEEK, GET, PUT, FIELD,
// LOCK / UNLOCK, READ$ and WRITE$.
//
// A file number (#1 to #16) is a literal of the statement. Inside one
// routine each number maps to an i64 cell holding the run-time handle that
// bestof_fopen returned (0: not open); whether a number is open is a fact
// of the run, so a CLOSE in a branch that does not run leaves it open for
// the statements after the branch. Every way out of the routine closes its
// files, and a number no OPEN of the routine opens is refused where a
// statement names it: file numbers belong to the routine that opens them.
#include <cstring>
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_pointer.h"

namespace korvex {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "OPEN: file numbers are #1 to #16 '#17'" or "PRINT #: file numbers are
// literals, ... '#f'": the file number as written, up to its comma or the
// word after it. A number is a literal of the statement, so FREEFILE's
// value can be printed but not written as one. A refused OPEN is the one
// message about its number: statements of the routine that name that
// number again fail without another.
comp_status report_file_number(comp_status* status, pb_lower_ctx* ctx, const text_span* span, const char* statement,
                               string_view text) {
  string_view number = pb_trim(text);
  u64 comma = pb_find_char_top(number, ',');
  if (comma != PB_NPOS) number = pb_trim(string_view{number.data, comma});
  u64 start = number.length > 0 && number.data[0] == '#' ? 1 : 0;
  while (start < number.length && pb_is_space(static_cast<u8>(number.data[start]))) ++start;
  u64 end = start;
  while (end < number.length && !pb_is_space(static_cast<u8>(number.data[end]))) ++end;
  string_view written{number.data, end};
  std::string key;
  for (u64 i = 0; i < written.length; ++i) {
    char c = written.data[i];
    if (pb_is_space(static_cast<u8>(c))) continue;
    key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::vector<std::string>& refused = ctx->refused_file_numbers;
  const bool is_open = std::strcmp(statement, "OPEN") == 0;
  if (!is_open) {
    for (const std::string& seen : refused)
      if (seen == key) return comp_status_fail(status, STATUS_REPORTED, "file number refused at its OPEN");
  } else {
    refused.push_back(key);
  }
  const bool digits = start < end && is_digit(number.data[start]);
  std::string message = std::string(statement) +
                        (digits ? ": file numbers are #1 to #16"
                                : ": file numbers are literals in this BASIC, #1 to #16; a variable, FREEFILE's value "
                                  "included, cannot stand for one");
  return pb_diag_named(status, ctx->fe, *span, message.c_str(), written);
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
  *handle = pb_load_file_handle(ctx, number, span);
  (void)comp_status_ok(status);  // the caller reads *status
  return true;
}

// A statement whose one operand is a file number ("FLUSH #1"): the handle
// of its file, or false after a report. Text after the number ("FLUSH #1
// 5") is refused naming it.
bool file_number_only(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                      const char* statement, ir_value* handle) {
  string_view rest{};
  if (!open_file_operand(status, ctx, text, span, statement, handle, &rest)) return false;
  rest = pb_trim(rest);
  if (rest.length == 0) return true;
  std::string message = std::string(statement) + " takes the file number alone";
  (void)pb_report_named(status, ctx, pb_span_of(ctx->fe, rest, *span), message, rest);  // the caller reads *status
  return false;
}

// CLOSE #n: the file the number's cell holds, if any, is closed and the
// cell left at 0, where the statement runs.
void close_number(pb_lower_ctx* ctx, u64 number, const text_span* span) {
  ir_value handle = pb_load_file_handle(ctx, number, span);
  pb_lib_call(ctx, "bestof_fclose", pb_ir_void(), {handle}, span);
  pb_emit_store(ctx, pb_get_file_handle_slot(nullptr, ctx, number, span), pb_lib_i64_const(0), *span);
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

// The items of PRINT # (`write_form` false: one after the other, a ','
// writing eight blanks as PRINT does) or WRITE # (true:
// separated by commas, strings quoted). Items are split as PRINT splits
// them: not at a ',' or ';' inside a string literal or parentheses.
// `ends_with_separator` tells whether a ',' or ';' ends the list.
comp_status write_file_items(comp_status* status, pb_lower_ctx* ctx, const ir_value* handle, string_view rest,
                             bool write_form, const text_span* span, bool* ends_with_separator = nullptr) {
  bool first = true;
  bool separator_last = false;
  string_view before{};  // the separator before the item
  while (rest.length > 0) {
    char separator = 0;
    u64 next = 0;
    u64 at = pb_print_item_end(rest, &separator, &next);
    string_view item = pb_trim(at == PB_NPOS ? rest : string_view{rest.data, at});
    // WRITE #'s items are a list of values: none of them is empty (PRINT
    // #'s `,` moves to the next zone instead).
    if (write_form && item.length == 0)
      return pb_lib_refuse_empty_item(status, ctx, "WRITE #", at != PB_NPOS ? string_view{rest.data + at, 1} : before,
                                      span);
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
    separator_last = at != PB_NPOS && separator != 0;
    if (at == PB_NPOS) break;
    if (separator == ',' && !write_form) write_literal(ctx, handle, PB_PRINT_ZONE_GAP, span);
    before = string_view{rest.data + at, 1};
    rest = pb_trim(pb_lib_after(rest, next));
  }
  if (write_form && separator_last) return pb_lib_refuse_empty_item(status, ctx, "WRITE #", before, span);
  if (ends_with_separator) *ends_with_separator = separator_last;
  return comp_status_ok(status);
}

// The element type of an operand written name(subscript) that names an
// array; null for any other text.
const pb_type* element_type(pb_lower_ctx* ctx, string_view text) {
  string_view name{};
  string_view subscript{};
  if (!pb_lib_subscript_form(text, &name, &subscript)) return nullptr;
  pb_var* var = pb_find_var(ctx, name);
  return var && var->type.kind == PB_TYPE_ARRAY ? var->type.element : nullptr;
}

// A `STRINGZ * n` or `WSTRINGZ * n` place: a buffer of n characters that
// GET # and PUT # move whole, as it lies in memory.
// The text a `STRINGZ PTR` reaches has no width: PUT # writes its text.
bool is_text_buffer(const pb_type& type) {
  return (type.kind == PB_TYPE_STRINGZ || type.kind == PB_TYPE_WSTRINGZ) && type.fixed_length > 0 &&
         !pb_type_is_pointed_text(type);
}

// The characters a STRING or WSTRING place moves in a file: n for a
// `STRING * n` or `WSTRING * n`, -1 (as many as it holds) for another.
ir_value text_width(const pb_type& type) { return pb_lib_i64_const(pb_is_fixed_text(type) ? type.fixed_length : -1); }

// The places GET # reads a value of into their memory in its binary form.
bool get_reads(const pb_type& type) {
  return pb_type_is_intlike(&type) || pb_type_kind_is_float(type.kind) || pb_type_kind_is_text(type.kind) ||
         is_text_buffer(type);
}

// GET # of one value into the memory at `address`, in the binary form of
// its type: an integer or floating kind in its width, a STRING * n n bytes,
// another string as many bytes as it holds, a WSTRING its UTF-16 units (n
// of them, or as many as it holds), a `STRINGZ * n` buffer its bytes, a
// record its bytes.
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
  else if (type.kind == PB_TYPE_WSTRING)
    pb_lib_call(ctx, "bestof_get_wstr", pb_ir_void(), {handle, address, text_width(type)}, span);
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

// The clause words that may follow OPEN's mode, each found as a whole word
// outside quotes and parentheses, so that a name or an expression holding
// the letters (`OPEN f FOR INPUT AS #1`, `... LEN = lenx`) is no clause.
enum class open_clause : u8 { as, len, access, lock, shared, encoding, base, chr, count };
struct open_clause_word {
  const char* word;
  open_clause clause;
};
constexpr open_clause_word kOpenClauseWords[] = {
    {"AS", open_clause::as},         {"LEN", open_clause::len},          {"ACCESS", open_clause::access},
    {"LOCK", open_clause::lock},     {"SHARED", open_clause::shared},    {"ENCODING", open_clause::encoding},
    {"BASE", open_clause::base},     {"CHR", open_clause::chr},
};
constexpr u64 kOpenClauseCount = static_cast<u64>(open_clause::count);

// An OPEN line taken apart before any of it is checked or evaluated.
struct open_parts {
  bool unterminated = false;  // a string literal that never closes
  bool has_for = false;       // FOR stands in the line as a word
  string_view name{};         // the text before FOR, trimmed
  string_view mode_word{};    // the word after FOR
  i64 mode = -1;              // PB_OPEN_INPUT .. PB_OPEN_RANDOM; -1: the word names no mode
  string_view stray{};        // text between the mode and the first clause word
  string_view clauses[kOpenClauseCount]{};  // each clause from its word up to the next clause word
  string_view repeated{};     // a clause written a second time
  u64 number = 0;             // the file number after AS, 0 when there is none
  string_view after_number{}; // text of the AS clause after its number
  string_view misplaced{};    // a file number written without AS ("#1"), or after AS without '#' ("1")
};

// The file number that `text` is when '#' is put before it ("1" for "AS 1");
// 0 when it is none.
u64 number_without_hash(string_view text) {
  text = pb_trim(text);
  if (text.length == 0 || text.length > 2 || !is_digit(text.data[0])) return 0;
  std::string written = "#" + std::string(text.data, text.length);
  u64 number = 0;
  string_view rest{};
  if (!pb_parse_file_number(string_view{written.data(), written.size()}, &number, &rest) || rest.length > 0) return 0;
  return number;
}

bool ends_inside_quotes(string_view text) {
  pb_scan_state state;
  for (u64 i = 0; i < text.length; ++i) (void)pb_scan_step(&state, text, &i);
  return state.in_quotes;
}

// The clause word that starts earliest in `text`, and where; PB_NPOS when
// none does.
u64 first_clause_word(string_view text, const open_clause_word** found) {
  u64 first = PB_NPOS;
  for (const open_clause_word& row : kOpenClauseWords) {
    u64 at = pb_find_keyword_top(text, row.word);
    if (at < first) {
      first = at;
      *found = &row;
    }
  }
  return first;
}

// Splits the text after the mode word into its clauses.
void read_open_clauses(string_view rest, open_parts* parts) {
  const open_clause_word* word = nullptr;
  u64 at = first_clause_word(rest, &word);
  parts->stray = pb_trim(pb_lib_slice(rest, 0, at == PB_NPOS ? rest.length : at));
  while (at != PB_NPOS) {
    string_view from = pb_lib_after(rest, at);
    string_view after_word = pb_lib_after(from, std::strlen(word->word));
    const open_clause_word* next_word = nullptr;
    u64 next = first_clause_word(after_word, &next_word);
    u64 end = next == PB_NPOS ? from.length : from.length - after_word.length + next;
    string_view clause = pb_trim(pb_lib_slice(from, 0, end));
    string_view* slot = &parts->clauses[static_cast<u64>(word->clause)];
    if (slot->data && parts->repeated.length == 0) parts->repeated = clause;
    if (!slot->data) *slot = clause;
    if (next == PB_NPOS) break;
    rest = after_word;
    at = next;
    word = next_word;
  }
}

open_parts read_open_line(string_view t) {
  open_parts parts;
  parts.unterminated = ends_inside_quotes(t);
  u64 for_at = pb_find_keyword_top(t, "FOR");
  parts.has_for = for_at != PB_NPOS;
  if (!parts.has_for) {
    read_open_clauses(t, &parts);
  } else {
    parts.name = pb_trim(pb_lib_slice(t, 0, for_at));
    string_view rest = pb_trim(pb_lib_after(t, for_at + 3));
    parts.mode_word = pb_scan_ident(&rest);
    static const char* const kModes[] = {"INPUT", "OUTPUT", "APPEND", "BINARY", "RANDOM"};
    for (i64 m = 0; m < 5; ++m)
      if (pb_sv_ieq(parts.mode_word, sv(kModes[m]))) parts.mode = m;
    read_open_clauses(rest, &parts);
  }
  string_view as = parts.clauses[static_cast<u64>(open_clause::as)];
  if (as.data && !pb_parse_file_number(pb_lib_after(as, 2), &parts.number, &parts.after_number)) parts.number = 0;
  // "FOR OUTPUT #1" and "AS 1": the number meant is known, and is this
  // OPEN's, though the line is refused.
  string_view rest{};
  if (!as.data && pb_parse_file_number(parts.stray, &parts.number, &rest) && pb_trim(rest).length == 0) {
    parts.misplaced = parts.stray;
  } else if (as.data && parts.number == 0) {
    parts.number = number_without_hash(pb_lib_after(as, 2));
    if (parts.number != 0) parts.misplaced = pb_trim(pb_lib_after(as, 2));
  }
  return parts;
}

// Refuses a clause OPEN would take and ignore (ACCESS READ and the file
// still written, LOCK or SHARED and others still let in, ENCODING and its
// text still read as bytes, BASE and its positions still counted from 1,
// CHR and its characters still bytes), naming it: "OPEN takes no ACCESS
// clause 'ACCESS READ'".
comp_status refuse_open_clauses(comp_status* status, pb_lower_ctx* ctx, const text_span* span,
                                const open_parts& parts) {
  for (const open_clause_word& row : kOpenClauseWords) {
    string_view clause = parts.clauses[static_cast<u64>(row.clause)];
    if (row.clause == open_clause::as || row.clause == open_clause::len || !clause.data) continue;
    std::string message = std::string("OPEN takes no ") + row.word + " clause";
    return pb_diag_named(status, ctx->fe, *span, message.c_str(), clause);
  }
  return comp_status_ok(status);
}

// What is wrong with the line's words, reported; true when nothing is.
bool check_open_parts(comp_status* status, pb_lower_ctx* ctx, const text_span* span, const open_parts& parts) {
  static const char* const kModeRequired = "OPEN: FOR INPUT|OUTPUT|APPEND|BINARY|RANDOM required";
  string_view as = parts.clauses[static_cast<u64>(open_clause::as)];
  if (parts.unterminated) {
    (void)pb_diag_fn(status, ctx, *span, "OPEN: unterminated filename string");
  } else if (!parts.has_for) {
    (void)pb_diag_fn(status, ctx, *span, kModeRequired);
  } else if (parts.name.length == 0) {
    (void)pb_diag_fn(status, ctx, *span, "OPEN: file name required");
  } else if (parts.mode < 0) {
    (void)pb_diag_named(status, ctx->fe, *span, kModeRequired, parts.mode_word);
  } else if (!as.data && parts.misplaced.data) {
    (void)pb_diag_named(status, ctx->fe, *span, "OPEN needs AS before the file number", parts.misplaced);
  } else if (!as.data) {
    (void)pb_diag_fn(status, ctx, *span, "OPEN: AS #n clause required");
  } else if (parts.misplaced.data) {
    (void)pb_diag_named(status, ctx->fe, *span, "OPEN writes the file number after AS with its #: AS #n",
                        parts.misplaced);
  } else if (parts.stray.length > 0) {
    (void)pb_diag_named(status, ctx->fe, *span, "OPEN: unknown clause", parts.stray);
  } else if (parts.repeated.length > 0) {
    (void)pb_diag_named(status, ctx->fe, *span, "OPEN: a clause written twice", parts.repeated);
  } else if (parts.number == 0) {
    (void)report_file_number(status, ctx, span, "OPEN", pb_lib_after(as, 2));
  } else if (string_view left = pb_trim(parts.after_number); left.length > 0) {
    // "AS #1" ends a whole OPEN: text after it at the line's end is what
    // the statement left.
    if (pb_ends_statement(ctx, left)) (void)pb_check_statement_end(status, ctx->fe, *span, left);
    else (void)pb_diag_named(status, ctx->fe, pb_span_of(ctx->fe, left, *span), "OPEN: unknown clause", left);
  } else {
    const u64 errors = ctx->fe->diagnostics->error_count;
    (void)refuse_open_clauses(status, ctx, span, parts);
    return !pb_errors_reported(ctx->fe, errors);
  }
  return false;
}

}  // namespace

bool pb_parse_file_number(string_view text, u64* number_out, string_view* rest_out) {
  u64 i = 0;
  while (i < text.length && pb_is_space(static_cast<u8>(text.data[i]))) ++i;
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
  while (i < text.length && pb_is_space(static_cast<u8>(text.data[i]))) ++i;
  if (i < text.length && text.data[i] == ',') ++i;
  if (number_out) *number_out = number;
  if (rest_out) *rest_out = pb_lib_after(text, i);
  return true;
}

ir_value pb_file_cells(pb_lower_ctx* ctx, const text_span* span) {
  if (ctx->file_cells.id != 0) return ctx->file_cells;
  // The cells live in the entry block and start at 0 (no file), so they
  // stand before every use and a number read before any OPEN is closed.
  ir_basic_block* current = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  ir_type cells_type{IR_TYPE_PTR, static_cast<u32>(PB_MAX_FILE_NUMBER * 64), 0};
  ir_builder_emit_alloca(&ctx->file_cells, &ctx->builder, &cells_type, span);
  if (ctx->file_cells.id != 0)
    pb_lib_call(ctx, "memset", pb_ir_ptr(),
                {ctx->file_cells, pb_lib_i64_const(0), pb_lib_i64_const(static_cast<i64>(PB_MAX_FILE_NUMBER * 8))},
                span);
  ir_builder_set_block(&ctx->builder, current);
  return ctx->file_cells;
}

ir_value pb_get_file_handle_slot(ir_value* out, pb_lower_ctx* ctx, u64 number, const text_span* span) {
  ir_value cells = pb_file_cells(ctx, span), cell{};
  if (cells.id != 0) {
    ir_value offset = pb_lib_i64_const(static_cast<i64>((number - 1) * 8));
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_gep(&cell, &ctx->builder, &cells, &offset, &ptr, span);
  }
  if (out) *out = cell;
  return cell;
}

void pb_note_file_number(pb_lower_ctx* ctx, u64 number, const text_span* span, bool opens) {
  if (number < 1 || number > PB_MAX_FILE_NUMBER) return;
  pb_file_number* row = &ctx->file_numbers[number];
  if (opens) row->opened = 1;
  if (opens || row->named) return;
  row->named = 1;
  row->first_named = *span;
}

ir_value pb_load_file_handle(pb_lower_ctx* ctx, u64 number, const text_span* span) {
  pb_note_file_number(ctx, number, span, false);
  ir_value cell = pb_get_file_handle_slot(nullptr, ctx, number, span), handle{};
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_load(&handle, &ctx->builder, &cell, &i64t, span);
  return handle;
}

comp_status pb_close_all_file_slots(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  ir_value cells = pb_file_cells(ctx, span);
  pb_lib_call(ctx, "bestof_close_files", pb_ir_void(), {cells, pb_lib_i64_const(static_cast<i64>(PB_MAX_FILE_NUMBER))},
              span);
  return comp_status_ok(status);
}

comp_status pb_check_file_numbers(comp_status* status, pb_lower_ctx* ctx) {
  for (u64 n = 1; n <= PB_MAX_FILE_NUMBER; ++n) {
    const pb_file_number& row = ctx->file_numbers[n];
    if (!row.named || row.opened) continue;
    std::string number = "#" + std::to_string(n);
    KX_TRY(pb_diag_named(status, ctx->fe, row.first_named,
                         "no OPEN of this routine opens the file number: file numbers belong to the routine that "
                         "opens them",
                         string_view{number.data(), number.size()}));
  }
  return comp_status_ok(status);
}

comp_status pb_lower_open_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span, u8 wide) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  open_parts parts = read_open_line(pb_after_keyword(*line, wide ? "OPENW" : "OPEN"));
  // The number is this OPEN's also when the line is refused: the
  // statements that use it are not refused again for it.
  if (parts.number != 0) pb_note_file_number(ctx, parts.number, span, true);
  if (!check_open_parts(status, ctx, span, parts)) return *status;

  // LEN = width: the record width of a RANDOM file.
  string_view length_clause = parts.clauses[static_cast<u64>(open_clause::len)];
  string_view length_text = pb_after_keyword(length_clause, "LEN");
  if (length_clause.data && parts.mode != PB_OPEN_RANDOM)
    // Only a RANDOM file has records: another mode would take the width
    // and ignore it.
    return pb_diag_named(status, ctx->fe, *span, "OPEN takes LEN = n for a RANDOM file only", length_clause);
  if (length_clause.data && (length_text.length == 0 || length_text.data[0] != '='))
    return pb_diag_fn(status, ctx, *span, "OPEN: expected LEN = record length");

  pb_value name_value{};
  ir_value name{}, record_length{};
  KX_TRY(pb_eval_expr(status, ctx, parts.name, *span, &name_value));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &name_value, *span, &name));
  // OPENW opens by a wide (UTF-16) name; an 8-bit name opens as OPEN does.
  bool wide_name = wide && name_value.kind == PB_VALUE_WSTRING && !name_value.is_string_const;
  if (length_clause.data)
    KX_TRY(pb_lib_eval_i64(status, ctx, pb_trim(pb_lib_after(length_text, 1)), span, &record_length));

  // The run-time routine stores the new handle into the number's cell, and
  // refuses a number whose file is still open (error 55), which keeps it.
  ir_value cell{};
  pb_get_file_handle_slot(&cell, ctx, parts.number, span);
  if (cell.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "OPEN store handle");
  // A RANDOM file with LEN opens with its record width, and not at all
  // when the width lies outside 1 to 32,767 (error 59).
  if (length_clause.data)
    pb_lib_call(ctx, wide_name ? "bestof_fopenW_random_into" : "bestof_fopen_random_into", pb_ir_i64(),
                {cell, name, record_length}, span);
  else
    pb_lib_call(ctx, wide_name ? "bestof_fopenW_into" : "bestof_fopen_into", pb_ir_i64(),
                {cell, name, pb_lib_i64_const(parts.mode)}, span);
  return pb_release_used_text(status, ctx, &name_value, &name, *span);  // a name made for the OPEN
}

comp_status pb_lower_close_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*text, "CLOSE");
  if (rest.length == 0) return pb_close_all_file_slots(status, ctx, span);
  // The numbers are a comma list: text after a number without a comma is
  // what the statement left.
  return pb_lib_for_each_item(status, ctx, "CLOSE", rest, span, [&](string_view item, bool*) {
    u64 number = 0;
    string_view after{};
    if (!pb_parse_file_number(item, &number, &after)) return report_file_number(status, ctx, span, "CLOSE", item);
    close_number(ctx, number, span);
    return pb_check_statement_end(status, ctx->fe, *span, after);
  });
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
  // "INPUT #1; a": a ';' may stand for the ',' after the number.
  if (rest.length > 0 && rest.data[0] == ';') rest = pb_trim(pb_lib_after(rest, 1));
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, "INPUT #: expected variable list");

  // Each place takes the next field, as the number it reads for a number
  // place, stored as an assignment stores it.
  return pb_lib_for_each_item(status, ctx, "INPUT #", rest, span, [&](string_view item, bool*) {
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
    pb_lib_call(ctx, "bestof_flush_files", pb_ir_void(),
                {pb_file_cells(ctx, span), pb_lib_i64_const(static_cast<i64>(PB_MAX_FILE_NUMBER))}, span);
    return comp_status_ok(status);
  }
  ir_value handle{};
  if (!file_number_only(status, ctx, *text, span, "FLUSH #", &handle)) return *status;
  pb_lib_call(ctx, "bestof_flush", pb_ir_i64(), {handle}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_seteof_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span) {
  ir_value handle{};
  if (!file_number_only(status, ctx, *text, span, "SETEOF #", &handle)) return *status;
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
  std::string kind = pb_type_kind_word(field->type.kind);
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
    if (pb_type_is_pointed_text(type)) return pb_refuse_pointed_text(status, ctx, "GET #", target, *span);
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
  pb_var* var = pb_find_var(ctx, operand);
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
    // A text place's characters, as GET # reads them back: a WSTRING's as
    // UTF-16 units, n of them for a `STRING * n` or `WSTRING * n`.
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, *span, &text));
    bool wide = type && type->kind == PB_TYPE_WSTRING;
    ir_value width = type ? text_width(*type) : pb_lib_i64_const(-1);
    pb_lib_call(ctx, wide ? "bestof_put_wstr" : "bestof_put_str", pb_ir_void(), {handle, text, width}, span);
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
    KX_TRY(pb_lib_check_target(status, ctx, name, pb_lib_takes_string, "READ$ #", "reads into STRING places", span));
    KX_TRY(pb_ensure_open_block(status, ctx));
    pb_value text = pb_lib_text_result(pb_lib_call(ctx, "bestof_read_str", pb_ir_ptr(), {handle, count}, span));
    return pb_assign_lhs(status, ctx, &name, &text, span);
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_type string_type = pb_type_string();
  pb_var* var = nullptr;
  KX_TRY(pb_find_store_var(status, ctx, name, &string_type, span, &var));
  // The result is a new text pointer: only a dynamic string's slot holds it.
  if (!pb_lib_takes_string(var->type.kind))
    return pb_lib_refuse_place(status, ctx, "READ$ #", "reads into STRING places", var->type, name, span);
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
