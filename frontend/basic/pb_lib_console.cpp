// Console statements: PRINT, STDOUT, XPRINT, LPRINT and WRITE (one item-list
// lowering), SLEEP, WAITKEY / WAITKEY$, the console LINE INPUT and the
// console INPUT.
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// A user error that the evaluator or a conversion already reported: the
// statement goes on with its next item so every faulty item is reported.
bool already_reported(const comp_status* status) { return status->code == STATUS_REPORTED; }

// The prompt of INPUT or LINE INPUT, when it has one.
comp_status write_prompt(comp_status* status, pb_lower_ctx* ctx, string_view prompt, const text_span* span) {
  ir_value pointer{};
  if (prompt.length == 0) return comp_status_ok(status);
  KX_TRY(pb_lib_eval_ptr(status, ctx, prompt, span, &pointer));
  pb_lib_call(ctx, "bestof_console_write_cstr", pb_ir_void(), {pointer}, span);
  return comp_status_ok(status);
}

comp_status lower_using(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span) {
  pb_value formatted{};
  if (!comp_status_is_ok(pb_lib_format_using(status, ctx, "PRINT USING", text, span, &formatted)) ||
      formatted.kind == PB_VALUE_INVALID)
    return *status;
  // A text made at run time is freed once printed.
  KX_TRY(pb_emit_console_value(status, ctx, &formatted, span));
  pb_lib_call(ctx, "bestof_console_writeln", pb_ir_void(), {}, span);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lib_format_using(comp_status* status, pb_lower_ctx* ctx, const char* statement, string_view text,
                                const text_span* span, pb_value* formatted) {
  *formatted = pb_value{};
  string_view rest = pb_after_keyword(text, "USING");
  u64 separator = pb_find_console_separator(rest, nullptr);
  string_view format_text = pb_trim(separator == PB_NPOS ? rest : string_view{rest.data, separator});
  string_view value_text = separator == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(rest, separator + 1));
  // Without its value the statement would print nothing at all; a second
  // value, or a ';' after the one, would be dropped.
  u64 further = pb_find_console_separator(value_text, nullptr);
  if (format_text.length == 0 || value_text.length == 0 || further != PB_NPOS) {
    return pb_report_named(status, ctx, *span,
                           std::string(statement) + (further != PB_NPOS ? " takes one value" : " requires format; value"),
                           further != PB_NPOS ? pb_lib_after(value_text, further) : rest);
  }

  pb_value format{};
  KX_TRY(pb_eval_expr(status, ctx, format_text, *span, &format));
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, value_text, *span, &value));
  KX_TRY(pb_value_using_text(status, ctx, &format, &value, *span, formatted));
  return pb_release_used_text(status, ctx, &value, &value.ir, *span);  // a VARIANT made for the value
}

u64 pb_find_console_separator(string_view text, char* separator_out) {
  u64 at = pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    return s.parens == 0 && (text.data[i] == ',' || text.data[i] == ';');
  });
  if (separator_out) *separator_out = at == PB_NPOS ? 0 : text.data[at];
  return at;
}

u64 pb_print_item_end(string_view text, char* separator_out, u64* next) {
  u64 at = pb_find_console_separator(text, separator_out);
  *next = at == PB_NPOS ? text.length : at + 1;
  if (!pb_starts_with_keyword(text, "TAB")) return at;
  string_view after_tab = pb_after_keyword(text, "TAB");
  const u64 open = static_cast<u64>(after_tab.data - text.data);
  const u64 close = pb_find_closing_paren(text, open);
  if (close == PB_NPOS || close + 1 >= text.length || (at != PB_NPOS && at < close)) return at;
  string_view following = pb_trim(pb_lib_after(text, close + 1));
  if (!pb_begins_word(following)) return at;
  *separator_out = 0;
  *next = close + 1;
  return close + 1;
}

bool pb_extract_call_argument(string_view text, const char* name, string_view* argument_out) {
  string_view item = pb_trim(text);
  string_view name_view = sv(name);
  u64 k = name_view.length;
  if (item.length <= k + 2) return false;
  if (!pb_sv_ieq(string_view{item.data, k}, name_view)) return false;
  if (item.data[k] != '(' || item.data[item.length - 1] != ')') return false;
  if (argument_out) *argument_out = pb_trim(pb_lib_slice(item, k + 1, item.length - 1));
  return true;
}

comp_status pb_emit_console_value(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                  const text_span* span) {
  if (!value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_console_value");
  if (value->kind == PB_VALUE_WSTRING) {
    // A wide string prints as its UTF-8 form.
    pb_value text{};
    KX_TRY(pb_value_wide_to_text(status, ctx, value, *span, &text));
    pb_lib_call(ctx, "bestof_console_write_cstr", pb_ir_void(), {text.ir}, span);
    return pb_emit_string_free_value(status, ctx, &text.ir, *span);
  }
  if (value->kind == PB_VALUE_FLOAT && !value->is_variant) {
    // A floating value or CUR amount keeps its fraction: its text is
    // written (and freed when made at run time).
    pb_value text{};
    KX_TRY(pb_value_number_text(status, ctx, value, *span, &text));
    return pb_emit_console_value(status, ctx, &text, span);
  }
  if (value->kind == PB_VALUE_STRING) {
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, *span, &text));
    pb_lib_call(ctx, "bestof_console_write_cstr", pb_ir_void(), {text}, span);
    // A text made for the PRINT alone (a FUNCTION's result, a join, a
    // VARIANT an operation made) is done with once written.
    return pb_release_used_text(status, ctx, value, &text, *span);
  }
  ir_value number{};
  KX_TRY(pb_lib_to_i64(status, ctx, value, span, &number));
  pb_lib_call(ctx, "bestof_console_write_i64", pb_ir_void(), {number}, span);
  return comp_status_ok(status);
}

comp_status pb_tab_blanks(comp_status* status, pb_lower_ctx* ctx, const string_view* argument, const text_span* span,
                          pb_value* blanks) {
  ir_value count{};
  KX_TRY(pb_lib_eval_i64(status, ctx, *argument, span, &count));
  ir_value args[2] = {count, pb_lib_i64_const(32)};
  return pb_emit_runtime_string_call(status, ctx, "bestof_str_repeat", args, 2, *span, blanks);
}

comp_status pb_emit_console_tab(comp_status* status, pb_lower_ctx* ctx, const string_view* argument,
                                const text_span* span) {
  pb_value blanks{};
  KX_TRY(pb_tab_blanks(status, ctx, argument, span, &blanks));
  return pb_emit_console_value(status, ctx, &blanks, span);
}

namespace {

// One item of a PRINT list: TAB(n), or a value written in its own form.
comp_status print_item(comp_status* status, pb_lower_ctx* ctx, string_view item, const text_span* span) {
  string_view argument{};
  if (pb_extract_call_argument(item, "TAB", &argument)) return pb_emit_console_tab(status, ctx, &argument, span);
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, item, *span, &value));
  return pb_emit_console_value(status, ctx, &value, span);
}

}  // namespace

comp_status pb_lower_console_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                       const text_span* span, u8 newline) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_trim(*text);
  if (rest.length == 0) {
    if (newline) pb_lib_call(ctx, "bestof_console_writeln", pb_ir_void(), {}, span);
    return comp_status_ok(status);
  }
  if (newline && pb_starts_with_keyword(rest, "USING")) return lower_using(status, ctx, rest, span);

  comp_status reported{};  // ok until an item reports an error; the items after it are still read
  bool ended_with_separator = false;
  while (rest.length > 0) {
    char separator = 0;
    u64 next = 0;
    u64 at = pb_print_item_end(rest, &separator, &next);
    string_view item = pb_trim(at == PB_NPOS ? rest : string_view{rest.data, at});
    ended_with_separator = false;
    if (item.length > 0) {
      const comp_status printed = print_item(status, ctx, item, span);
      if (already_reported(&printed)) {
        if (comp_status_is_ok(reported)) reported = printed;
      } else if (!comp_status_is_ok(printed)) {
        return printed;
      }
    }
    if (at == PB_NPOS) break;
    if (separator == ',') {
      KX_TRY(pb_emit_console_cstr_literal(status, ctx, sv(PB_PRINT_ZONE_GAP), *span));
    }
    ended_with_separator = separator != 0;
    rest = pb_trim(pb_lib_after(rest, next));
  }
  if (newline && !ended_with_separator) pb_lib_call(ctx, "bestof_console_writeln", pb_ir_void(), {}, span);
  if (!comp_status_is_ok(reported)) return *status = reported;
  return comp_status_ok(status);
}

comp_status pb_lower_write_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  return pb_lower_console_statement(status, ctx, text, span, 1);
}

comp_status pb_lower_sleep_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                     const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_trim(*text);
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, "SLEEP requires a millisecond expression");
  ir_value milliseconds{};
  KX_TRY(pb_lib_eval_i64(status, ctx, rest, span, &milliseconds));
  pb_lib_call(ctx, "bestof_sleep_ms", pb_ir_void(), {milliseconds}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_waitkey_statement(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, "bestof_waitkey", pb_ir_i64(), {}, span);
  return comp_status_ok(status);
}

namespace {

// The text of a prompt that starts the operands of INPUT or LINE INPUT
// ("Name"; n$, $ASK; n$): the length of a string literal with its quotes,
// or of a constant text (an equate, a CONST) standing before the first ';'
// or ','; 0 when the operands start with neither. A constant is no place
// either statement could store into, so it can only be the prompt.
u64 prompt_length(pb_lower_ctx* ctx, string_view rest) {
  if (rest.length > 0 && rest.data[0] == '"') {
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
  u64 separator = pb_find_console_separator(rest, nullptr);
  string_view first = pb_trim(string_view{rest.data, separator == PB_NPOS ? rest.length : separator});
  pb_value value{};
  if (separator == PB_NPOS || first.length == 0 || !pb_read_routine_constant(ctx, first, &value) ||
      !pb_value_is_constant(value) || value.kind != PB_VALUE_STRING)
    return 0;
  return static_cast<u64>(first.data + first.length - rest.data);
}

}  // namespace

comp_status pb_lower_line_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  string_view name = pb_after_keyword(*text, "LINE INPUT");
  // LINE INPUT "prompt"; name (or a ',' after the prompt): the prompt is
  // written first.
  string_view prompt{};
  if (u64 length = prompt_length(ctx, name)) {
    u64 separator = pb_find_console_separator(name, nullptr);
    if (separator == PB_NPOS || separator < length)
      return pb_diag_fn(status, ctx, *span, "LINE INPUT: expected ; and a variable after the prompt");
    prompt = pb_trim(string_view{name.data, separator});
    name = pb_trim(pb_lib_after(name, separator + 1));
  }
  if (name.length == 0) return comp_status_ok(status);  // the dispatcher refuses LINE INPUT alone
  // The line is a new text, stored as an assignment stores it into a text
  // place; a variable missing is made a STRING.
  pb_type_kind kind = PB_TYPE_INVALID;
  KX_TRY(pb_lib_read_target(status, ctx, name, pb_type_string(), pb_lib_takes_read_line,
                            "LINE INPUT", "reads into string places", span, &kind));
  KX_TRY(write_prompt(status, ctx, prompt, span));
  ir_value line = pb_lib_call(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
  return pb_lib_store_read_text(status, ctx, name, line, kind, span);
}

// ---------------------------------------------------------------------------
// Console INPUT
// ---------------------------------------------------------------------------

// INPUT ["prompt" {; | ,}] place, ...: the prompt is written as it
// stands; a number place reads the next field (up to a comma or the
// line's end) as the number it holds, a text place the next whole line.
comp_status pb_lower_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  string_view rest = pb_after_keyword(*line, "INPUT");
  u64 prompt = prompt_length(ctx, rest);
  if (prompt > 0) {
    KX_TRY(pb_ensure_open_block(status, ctx));
    KX_TRY(write_prompt(status, ctx, string_view{rest.data, prompt}, span));
    rest = pb_trim(string_view{rest.data + prompt, rest.length - prompt});
    if (rest.length > 0 && (rest.data[0] == ';' || rest.data[0] == ','))
      rest = string_view{rest.data + 1, rest.length - 1};
  }
  return pb_lib_for_each_item(status, ctx, "INPUT", rest, span, [&](string_view item, bool*) {
    // A text place takes the next whole line, a number place the next
    // field as the number it reads; the place stores it as an assignment
    // does.
    pb_type_kind kind = PB_TYPE_INVALID;
    KX_TRY(pb_lib_read_target(status, ctx, item, pb_implicit_type(item), pb_lib_takes_read_item,
                              "INPUT", "reads into number and string places", span, &kind));
    const char* routine = pb_lib_takes_read_line(kind) ? "bestof_console_read_line" : "bestof_console_read_field";
    ir_value text = pb_lib_call(ctx, routine, pb_ir_ptr(), {}, span);
    return pb_lib_store_read_text(status, ctx, item, text, kind, span);
  });
}

}  // namespace korvex
