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

// LINE INPUT's prompt, when it has one.
comp_status write_prompt(comp_status* status, pb_lower_ctx* ctx, string_view prompt, const text_span* span) {
  ir_value pointer{};
  if (prompt.length == 0) return comp_status_ok(status);
  KX_TRY(pb_lib_eval_ptr(status, ctx, prompt, span, &pointer));
  pb_lib_call(ctx, "bestof_console_write_cstr", pb_ir_void(), {pointer}, span);
  return comp_status_ok(status);
}

// LINE INPUT into a STRING array element: the old text is freed (a STRING
// * n element is fitted to its n characters by the access's end).
comp_status read_line_into_element(comp_status* status, pb_lower_ctx* ctx, const pb_lib_target& element,
                                   string_view prompt, const text_span* span) {
  if (element.type.kind != PB_TYPE_STRING)
    return pb_diag_fn(status, ctx, *span, "LINE INPUT: target must be a STRING variable");
  KX_TRY(write_prompt(status, ctx, prompt, span));
  ir_value line = pb_lib_call(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
  ir_type ptr = pb_ir_ptr();
  ir_value old{};
  ir_builder_emit_load(&old, &ctx->builder, &element.address, &ptr, span);
  pb_lib_call(ctx, "bestof_str_free", pb_ir_void(), {old}, span);
  return ir_builder_emit_store(status, &ctx->builder, &element.address, &line, span);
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
  // value, or a ';' after the one, would be dropped. The status keeps the
  // message: it lives in the module's arena.
  u64 further = pb_find_console_separator(value_text, nullptr);
  if (format_text.length == 0 || value_text.length == 0 || further != PB_NPOS) {
    std::string message = std::string(statement) + (further != PB_NPOS ? " takes one value" : " requires format; value");
    string_view kept = pb_arena_sv(ctx->fe->module->arena, string_view{message.data(), message.size()});
    return pb_report_named(status, ctx, *span, kept.data ? kept.data : statement,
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
    u64 at = pb_find_console_separator(rest, &separator);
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
      string_view blanks = sv("        ");
      KX_TRY(pb_emit_console_cstr_literal(status, ctx, blanks, *span));
    }
    ended_with_separator = true;
    rest = pb_trim(pb_lib_after(rest, at + 1));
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

comp_status pb_lower_line_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  string_view name = pb_after_keyword(*text, "LINE INPUT");
  // LINE INPUT "prompt"; name (or a ',' after the prompt): the prompt is
  // written first.
  string_view prompt{};
  if (name.length > 0 && name.data[0] == '"') {
    u64 separator = pb_find_console_separator(name, nullptr);
    if (separator == PB_NPOS) return pb_diag_fn(status, ctx, *span, "LINE INPUT: expected ; and a variable after the prompt");
    prompt = pb_trim(string_view{name.data, separator});
    name = pb_trim(pb_lib_after(name, separator + 1));
  }
  pb_lib_target element{};
  if (!comp_status_is_ok(
          pb_lib_element_target(status, ctx, name, "LINE INPUT: no array of that name", span, &element)) ||
      element.failed)
    return *status;
  if (element.element) {
    KX_TRY(read_line_into_element(status, ctx, element, prompt, span));
    return pb_lib_element_done(status, ctx, element, span);
  }
  pb_field_place field{};
  KX_TRY(pb_find_field_place(status, ctx, name, *span, &field));
  if (field.named) {
    // A STRING field takes the line, cut to a STRING * n field's length.
    if (field.field->type.kind != PB_TYPE_STRING)
      return pb_report_named(status, ctx, *span, "LINE INPUT: a field must be a STRING", name);
    KX_TRY(write_prompt(status, ctx, prompt, span));
    pb_value line = pb_lib_text_result(pb_lib_call(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span));
    return pb_store_field(status, ctx, field.address, field.field, &line, *span);
  }
  if (name.length > 0 && name.data[name.length - 1] == '$') name = pb_strip_suffix(name, nullptr);
  pb_var* var = pb_find_var(ctx, name);
  if (!var && name.length > 0) {
    pb_type string_type = pb_type_string();
    KX_TRY(pb_create_used_var(status, ctx, name, &string_type, span, &var));
  }
  if (!var) return comp_status_ok(status);
  // The run-time routine hands back a pointer to new text: only a dynamic
  // string's slot can hold it. An integer slot or a fixed STRINGZ buffer
  // would be overwritten with an address.
  if (var->type.kind != PB_TYPE_STRING)
    return pb_diag_fn(status, ctx, *span, "LINE INPUT: target must be a STRING variable");
  KX_TRY(pb_ensure_open_block(status, ctx));
  KX_TRY(write_prompt(status, ctx, prompt, span));

  ir_value line = pb_lib_call(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
  if (line.id != 0 && var->has_storage) {
    KX_TRY(pb_lib_store_text_into_var(status, ctx, var, &line, span));
  }
  var->has_const_text = 0;
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// Console INPUT
// ---------------------------------------------------------------------------

namespace {

// Stores an integer into a variable by the variable's type: a float
// variable gets the value converted, a string variable a new text of its
// digits (its old text is released), any other variable the i64 itself.
comp_status store_integer(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value* value,
                          const text_span* span) {
  ir_value address{};
  if (!pb_var_data_address(ctx, var, span, &address)) return comp_status_ok(status);
  ir_value stored = *value;
  pb_type_kind kind = var->type.kind;
  if (pb_type_kind_is_float(kind)) {
    ir_type f64 = pb_ir_f64();
    ir_builder_emit_cast(&stored, &ctx->builder, value, &f64, span);
  } else if (pb_type_kind_is_text(kind)) {
    ir_type ptr = pb_ir_ptr();
    ir_value old{};
    ir_builder_emit_load(&old, &ctx->builder, &address, &ptr, span);
    KX_TRY(pb_emit_string_free_value(status, ctx, &old, *span));
    stored = pb_call_routine(ctx, "bestof_str_i64", ptr, {*value}, span);
  }
  return ir_builder_emit_store(status, &ctx->builder, &address, &stored, span);
}

// INPUT into an array element: a whole line for a string (the old text is
// freed; a STRING * n element is fitted by the access's end), a number with
// its fraction for a floating element, else an integer.
comp_status read_console_element(comp_status* status, pb_lower_ctx* ctx, const pb_lib_target& element,
                                 const text_span* span) {
  pb_type_kind kind = element.type.kind;
  if (kind == PB_TYPE_STRING) {
    ir_value text = pb_call_routine(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
    if (text.id == 0) return comp_status_ok(status);
    ir_type ptr = pb_ir_ptr();
    ir_value old{};
    ir_builder_emit_load(&old, &ctx->builder, &element.address, &ptr, span);
    KX_TRY(pb_emit_string_free_value(status, ctx, &old, *span));
    return ir_builder_emit_store(status, &ctx->builder, &element.address, &text, span);
  }
  bool floating = pb_type_kind_is_float(kind) || kind == PB_TYPE_CUR;
  if (!floating && !pb_type_kind_is_integer(kind))
    return pb_diag_fn(status, ctx, *span, "INPUT: element must be a number or a string");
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

// INPUT into a record field: a whole line for a STRING field (n characters
// of it in a STRING * n field), a number with its fraction for a floating
// or CUR field, else an integer, stored by the field's own rules.
comp_status read_console_field(comp_status* status, pb_lower_ctx* ctx, const pb_field_place& field, string_view name,
                               const text_span* span) {
  pb_type_kind kind = field.field->type.kind;
  pb_value value{};
  value.has_ir = 1;
  if (kind == PB_TYPE_STRING) {
    value.kind = PB_VALUE_STRING;
    value.owned = 1;
    value.ir = pb_call_routine(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
  } else if (pb_type_kind_is_float(kind) || kind == PB_TYPE_CUR) {
    value.kind = PB_VALUE_FLOAT;
    value.ir = pb_call_routine(ctx, "bestof_console_read_f64", pb_ir_f64(), {}, span);
  } else if (pb_type_kind_is_integer(kind)) {
    value.kind = PB_VALUE_INT;
    value.ir = pb_call_routine(ctx, "bestof_console_read_i64", pb_ir_i64(), {}, span);
  } else {
    return pb_report_named(status, ctx, *span, "INPUT: a field must be a number or a STRING", name);
  }
  if (value.ir.id == 0) return comp_status_ok(status);
  return pb_store_field(status, ctx, field.address, field.field, &value, *span);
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
// end), a floating one the next number with its fraction, a string the next
// whole line (n characters of it in a STRING * n).
comp_status pb_lower_input_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  string_view rest = pb_after_keyword(*line, "INPUT");
  u64 prompt = prompt_length(rest);
  if (prompt > 0) {
    string_view literal{rest.data, prompt};
    pb_value text{};
    KX_TRY(pb_eval_expr(status, ctx, literal, *span, &text));
    ir_value pointer{};
    KX_TRY(pb_ensure_open_block(status, ctx));
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &text, *span, &pointer));
    pb_call_routine(ctx, "bestof_console_write_cstr", pb_ir_void(), {pointer}, span);
    rest = pb_trim(string_view{rest.data + prompt, rest.length - prompt});
    if (rest.length > 0 && (rest.data[0] == ';' || rest.data[0] == ','))
      rest = string_view{rest.data + 1, rest.length - 1};
  }
  return pb_lib_for_each_item(status, rest, [&](string_view item, bool* stop) {
    // An array element, name(subscript), takes the value in its own kind.
    pb_lib_target element{};
    if (!comp_status_is_ok(pb_lib_element_target(status, ctx, item, "INPUT: no array of that name", span, &element)) ||
        element.failed)
      return *status;
    if (element.element) {
      KX_TRY(read_console_element(status, ctx, element, span));
      return pb_lib_element_done(status, ctx, element, span);
    }
    pb_field_place field{};
    KX_TRY(pb_find_field_place(status, ctx, item, *span, &field));
    if (field.named) return read_console_field(status, ctx, field, item, span);
    pb_var* var = pb_find_var_as_written(ctx, item);
    if (!var) {
      pb_type type = pb_implicit_type(item);
      if (!comp_status_is_ok(pb_create_used_var(status, ctx, item, &type, span, &var))) {
        *stop = true;
        return *status;
      }
    }
    KX_TRY(pb_ensure_open_block(status, ctx));
    pb_type_kind kind = var->type.kind;
    if (pb_type_kind_is_text(kind)) {
      ir_value text = pb_call_routine(ctx, "bestof_console_read_line", pb_ir_ptr(), {}, span);
      if (text.id != 0) KX_TRY(pb_lib_store_text_into_var(status, ctx, var, &text, span));
    } else if (kind == PB_TYPE_CUR) {
      // An amount with its fraction, kept in the variable's scaled form.
      pb_value number{};
      number.kind = PB_VALUE_FLOAT;
      number.has_ir = 1;
      number.ir = pb_call_routine(ctx, "bestof_console_read_f64", pb_ir_f64(), {}, span);
      if (number.ir.id != 0) KX_TRY(pb_store_scalar(status, ctx, var, &number, span));
    } else if (pb_type_kind_is_float(kind)) {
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


}  // namespace korvex
