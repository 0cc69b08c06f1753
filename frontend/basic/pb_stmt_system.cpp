// Small statements the dispatcher lowers itself: the hook metastatements,
// the MID$ assignment form, the window, menu and printer words, RANDOMIZE,
// ASSERT, SETATTR, END, MOUSEPTR, PROCESS, LSET/RSET, BEEP, MSGBOX, CLEAR and
// BIT SET/RESET/TOGGLE. Most of them become one call of a run-time routine.
#include <cstring>

#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

// An integer operand, as the library statements read theirs.
ir_value fast_int_operand(pb_lower_ctx* ctx, string_view text, const text_span* span) {
  pb_value value = pb_lib_try_operand(ctx, text, span);
  return pb_lib_operand_int(ctx, &value, span);
}

// A malformed MID$ statement fails the build with status 6; the message is
// also recorded on the line so the user sees where it stands.
comp_status mid_form_error(comp_status* status, pb_lower_ctx* ctx, const text_span* span, const char* message) {
  pb_diag_fn(status, ctx, span, message);
  return comp_status_fail(status, STATUS_DUPLICATE, message);
}

}  // namespace

// ---------------------------------------------------------------------------
// #DEBUG, #HOOK, #ENDHOOK and MID$(var, start, count) = value
// ---------------------------------------------------------------------------

comp_status pb_lower_hook_meta(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span, bool* taken) {
  (void)span;
  *taken = false;
  pb_frontend* fe = ctx->fe;
  if (pb_starts_with_keyword(*line, "#DEBUG")) {
    *taken = true;
    string_view rest = pb_after_keyword(*line, "#DEBUG");
    if (fe && pb_starts_with_keyword(rest, "HOOKS"))
      fe->hooks_on = pb_sv_ieq_cstr(pb_after_keyword(rest, "HOOKS"), "ON") ? 1 : 0;
    return comp_status_ok(status);
  }
  if (pb_starts_with_keyword(*line, "#HOOK")) {
    *taken = true;
    string_view rest = pb_after_keyword(*line, "#HOOK");
    u64 blank = pb_find_char_top(rest, ' ');
    string_view name = blank == PB_NPOS ? rest : pb_trim(string_view{rest.data, blank});
    string_view handler =
        blank == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + blank + 1, rest.length - blank - 1});
    if (fe && name.length > 0 && handler.length > 0) {
      pb_hook hook{};
      hook.hooked_name = pb_arena_sv(fe->module->arena, name);
      hook.handler = pb_arena_sv(fe->module->arena, handler);
      comp_status ignored{};
      vector_push(&ignored, &fe->hooks, &hook);
    }
    return comp_status_ok(status);
  }
  if (pb_starts_with_keyword(*line, "#ENDHOOK")) *taken = true;
  return comp_status_ok(status);
}

comp_status pb_lower_mid_assignment(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span, bool* taken) {
  *taken = false;
  string_view text = *line;
  if (text.length <= 4 || std::memcmp(text.data, "MID$(", 5) != 0) return comp_status_ok(status);
  u64 close = pb_find_closing_paren(text, 4);
  if (close == PB_NPOS) return comp_status_ok(status);
  u64 eq = close + 1;
  while (eq < text.length && text.data[eq] == ' ') ++eq;
  if (eq >= text.length || text.data[eq] != '=') return comp_status_ok(status);
  *taken = true;
  string_view inner = pb_trim(string_view{text.data + 5, close - 5});
  string_view value_text = pb_trim(string_view{text.data + eq + 1, text.length - eq - 1});
  u64 c1 = pb_find_char_top(inner, ',');
  string_view name = pb_trim(string_view{inner.data, c1 == PB_NPOS ? inner.length : c1});
  string_view remainder =
      c1 == PB_NPOS ? string_view{} : pb_trim(string_view{inner.data + c1 + 1, inner.length - c1 - 1});
  u64 c2 = pb_find_char_top(remainder, ',');
  if (c1 == PB_NPOS || c2 == PB_NPOS) return mid_form_error(status, ctx, span, "MID$ assignment requires MID$(var, start, count) = value");
  string_view start_text = pb_trim(string_view{remainder.data, c2});
  string_view count_text = pb_trim(string_view{remainder.data + c2 + 1, remainder.length - c2 - 1});
  pb_var* var = pb_find_var_as_written(ctx, name);
  // Only a string variable has a text to replace a part of.
  bool is_text = var && (var->type.kind == PB_TYPE_STRING || var->type.kind == PB_TYPE_WSTRING);
  if (!var || !var->storage_made || !is_text)
    return mid_form_error(status, ctx, span, "MID$ assignment: target variable not found");
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_value start{}, count{}, value{};
  KX_TRY(pb_eval_expr(status, ctx, &start_text, span, &start));
  KX_TRY(pb_eval_expr(status, ctx, &count_text, span, &count));
  KX_TRY(pb_eval_expr(status, ctx, &value_text, span, &value));
  ir_value start_ir{}, count_ir{}, value_ir{};
  KX_TRY(pb_value_require_int_ir(status, ctx, &start, span, &start_ir));
  KX_TRY(pb_value_require_int_ir(status, ctx, &count, span, &count_ir));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, span, &value_ir));
  ir_value address{}, current{};
  pb_var_data_address(ctx, var, span, &address);
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_load(&current, &ctx->builder, &address, &ptr, span);
  ir_value result = pb_call_routine(ctx, "bestof_str_mid_assign", ptr,
                         {current, pb_as_i64(ctx, &start_ir, span), pb_as_i64(ctx, &count_ir, span), value_ir}, span);
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &result, span));
  // The new text replaces the one the variable owned; what was made for
  // the statement (a text, a VARIANT) is done with.
  pb_call_routine(ctx, "bestof_str_free", pb_ir_void(), {current}, span);
  KX_TRY(pb_release_used_text(status, ctx, &value, &value_ir, *span));
  KX_TRY(pb_release_used_text(status, ctx, &start, &start.ir, *span));
  KX_TRY(pb_release_used_text(status, ctx, &count, &count.ir, *span));
  var->has_const_text = 0;
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// GUI, XPRINT, LPRINT, DISPLAY, FONT, MENU, ACCEL
// ---------------------------------------------------------------------------

comp_status pb_lower_gui_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "GUI");
  if (!pb_starts_with_keyword(rest, "NEW")) return comp_status_ok(status);
  string_view args = pb_after_keyword(rest, "NEW");
  u64 to = pb_find_keyword_top(args, "TO");
  if (to != PB_NPOS) args = pb_trim(string_view{args.data, to});
  string_view pieces[5];
  for (int i = 0; i < 4; ++i) {
    u64 comma = pb_find_char_top(args, ',');
    if (comma == PB_NPOS) return comp_status_ok(status);
    pieces[i] = pb_trim(string_view{args.data, comma});
    args = string_view{args.data + comma + 1, args.length - comma - 1};
  }
  pieces[4] = pb_trim(args);
  pb_value title_value = pb_lib_try_operand(ctx, pieces[0], span);
  ir_value title = pb_lib_operand_str(ctx, &title_value, span);
  pb_call_routine(ctx, "bestof_graphics_create_window", pb_ir_i64(),
       {fast_int_operand(ctx, pieces[1], span), fast_int_operand(ctx, pieces[2], span),
        fast_int_operand(ctx, pieces[3], span), fast_int_operand(ctx, pieces[4], span), title},
       span);
  return comp_status_ok(status);
}

comp_status pb_lower_xprint_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "XPRINT");
  for (const char* word : {"ATTACH", "CLOSE", "FORMFEED", "PREVIEW", "CANCEL"})
    if (pb_starts_with_keyword(rest, word)) return comp_status_ok(status);
  if (pb_starts_with_keyword(rest, "PRINT")) rest = pb_after_keyword(rest, "PRINT");
  return pb_lower_console_statement(status, ctx, &rest, span, 1);
}

comp_status pb_lower_lprint_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "LPRINT");
  if (pb_is_keyword_line(rest, "CLOSE")) return comp_status_ok(status);
  return pb_lower_console_statement(status, ctx, &rest, span, 1);
}

namespace {

struct sub_keyword_row {
  const char* word;
  const char* routine;
};

// One call without arguments chosen by the first sub-keyword that matches;
// `fallback` when none does.
comp_status lower_by_sub_keyword(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                 const char* keyword, std::initializer_list<sub_keyword_row> rows,
                                 const char* fallback, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, keyword);
  const char* routine = fallback;
  for (const sub_keyword_row& row : rows) {
    if (!pb_starts_with_keyword(rest, row.word)) continue;
    routine = row.routine;
    break;
  }
  pb_call_routine(ctx, routine, pb_ir_i64(), {}, span);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lower_display_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "DISPLAY",
                              {{"BROWSE", "bestof_display_browse"},
                               {"COLOR", "bestof_display_color"},
                               {"FONT", "bestof_display_font"},
                               {"OPENFILE", "bestof_display_openfile"},
                               {"SAVEFILE", "bestof_display_savefile"}},
                              "bestof_display_openfile", span);
}

comp_status pb_lower_font_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "FONT", {{"NEW", "bestof_font_new"}}, "bestof_font_end", span);
}

comp_status pb_lower_menu_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "MENU",
                              {{"NEW BAR", "bestof_menu_new_bar"},
                               {"NEW POPUP", "bestof_menu_new_popup"},
                               {"ADD STRING", "bestof_menu_add_string"},
                               {"ADD POPUP", "bestof_menu_add_popup"},
                               {"ATTACH", "bestof_menu_attach"},
                               {"DELETE", "bestof_menu_delete"}},
                              "bestof_menu_add_string", span);
}

comp_status pb_lower_accel_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  return lower_by_sub_keyword(status, ctx, line, "ACCEL", {}, "bestof_accel_attach", span);
}

// ---------------------------------------------------------------------------
// RANDOMIZE, ASSERT, SETATTR, END, MOUSEPTR, PROCESS
// ---------------------------------------------------------------------------

comp_status pb_lower_randomize_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                         const text_span* span) {
  // Never behind a terminator (the builder would append after it).
  KX_TRY(pb_ensure_open_block(status, ctx));
  // The run-time routine takes a seed; 0 asks it to seed from the clock.
  pb_call_routine(ctx, "bestof_randomize", pb_ir_i64(), {pb_i64_const(0)}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_assert_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  string_view rest = pb_after_keyword(*line, "ASSERT");
  ir_value condition{};
  if (rest.length == 0) {
    KX_TRY(pb_ensure_open_block(status, ctx));
    ir_type i64 = pb_ir_i64();
    ir_builder_emit_const_int(&condition, &ctx->builder, &i64, 0, span);
  } else {
    pb_value value{};
    KX_TRY(pb_eval_expr(status, ctx, &rest, span, &value));
    KX_TRY(pb_value_require_int_ir(status, ctx, &value, span, &condition));
    condition = pb_as_i64(ctx, &condition, span);
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_call_routine(ctx, "bestof_assert", pb_ir_void(), {condition}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_setattr_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span) {
  string_view rest = pb_after_keyword(*line, "SETATTR");
  u64 comma = pb_find_char_top(rest, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view path_text = pb_trim(string_view{rest.data, comma});
  string_view attr_text = pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  if (path_text.length == 0 || attr_text.length == 0) return comp_status_ok(status);
  pb_value path{}, attr{};
  KX_TRY(pb_eval_expr(status, ctx, &path_text, span, &path));
  KX_TRY(pb_eval_expr(status, ctx, &attr_text, span, &attr));
  ir_value path_ir{}, attr_ir{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &path, span, &path_ir));
  KX_TRY(pb_value_require_int_ir(status, ctx, &attr, span, &attr_ir));
  attr_ir = pb_as_i64(ctx, &attr_ir, span);
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_call_routine(ctx, "bestof_setattr", pb_ir_i64(), {path_ir, attr_ir}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_end_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                   const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_call_routine(ctx, "ExitProcess", pb_ir_void(), {pb_i64_const(0)}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_mouseptr_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value shape = fast_int_operand(ctx, pb_after_keyword(*line, "MOUSEPTR"), span);
  pb_call_routine(ctx, "bestof_mouseptr", pb_ir_void(), {shape}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_process_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "PROCESS");
  if (pb_starts_with_keyword(rest, "GET PRIORITY")) {
    string_view r = pb_after_keyword(rest, "GET PRIORITY");
    u64 to = pb_find_keyword_top(r, "TO");
    if (to == PB_NPOS) return comp_status_ok(status);
    string_view name = pb_trim(string_view{r.data + to + 2, r.length - to - 2});
    pb_var* var = pb_find_var_as_written(ctx, name);
    ir_value address{};
    if (!pb_var_holds_integer(var) || !pb_var_data_address(ctx, var, span, &address)) return comp_status_ok(status);
    ir_value priority = pb_call_routine(ctx, "bestof_process_get_priority", pb_ir_i64(), {}, span);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &priority, span));
    var->has_const_int = 0;
    return comp_status_ok(status);
  }
  if (pb_starts_with_keyword(rest, "SET PRIORITY")) {
    ir_value priority = fast_int_operand(ctx, pb_after_keyword(rest, "SET PRIORITY"), span);
    pb_call_routine(ctx, "bestof_process_set_priority", pb_ir_i64(), {priority}, span);
  }
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// LSET, RSET, BEEP, MSGBOX, CLEAR, BIT
// ---------------------------------------------------------------------------

comp_status pb_lower_lset_rset_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                         const text_span* span) {
  bool left = pb_starts_with_keyword(*line, "LSET");
  string_view rest = pb_after_keyword(*line, left ? "LSET" : "RSET");
  u64 eq = pb_find_char_top(rest, '=');
  if (eq == PB_NPOS) return pb_diag_fn(status, ctx, span, left ? "LSET: expected =" : "RSET: expected =");
  string_view name = pb_trim(string_view{rest.data, eq});
  string_view value_text = pb_trim(string_view{rest.data + eq + 1, rest.length - eq - 1});
  pb_var* var = pb_find_var_as_written(ctx, name);
  if (!var) return pb_diag_fn(status, ctx, span, left ? "LSET: unknown variable" : "RSET: unknown variable");
  if (var->type.kind != PB_TYPE_STRING && var->type.kind != PB_TYPE_WSTRING)
    return pb_diag_fn(status, ctx, span,
                      left ? "LSET: target is not a string variable" : "RSET: target is not a string variable");
  pb_value value{};
  ir_value text{};
  KX_TRY(pb_eval_expr(status, ctx, &value_text, span, &value));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, span, &text));
  KX_TRY(pb_ensure_open_block(status, ctx));
  // The width is the target's fixed length (STRING * n), else its current
  // length: the field keeps its size.
  ir_value address{};
  bool has_address = pb_var_data_address(ctx, var, span, &address);
  ir_value width = pb_i64_const(var->type.fixed_length);
  ir_value current{};
  if (has_address) {
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_load(&current, &ctx->builder, &address, &ptr, span);
    if (var->type.fixed_length <= 0) width = pb_call_routine(ctx, "bestof_strlen", pb_ir_i64(), {current}, span);
  }
  ir_value result = pb_call_routine(ctx, left ? "bestof_lset" : "bestof_rset", pb_ir_ptr(), {text, width}, span);
  if (has_address) {
    // The new text replaces the one the variable owned.
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &result, span));
    pb_call_routine(ctx, "bestof_str_free", pb_ir_void(), {current}, span);
  }
  if (pb_value_owns_text(&value)) pb_call_routine(ctx, "bestof_str_free", pb_ir_void(), {text}, span);
  var->has_const_text = 0;
  return comp_status_ok(status);
}

comp_status pb_lower_beep_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                    const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_call_routine(ctx, "bestof_message_beep", pb_ir_i64(), {pb_i64_const(0)}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_msgbox_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "MSGBOX");
  pb_value value{};
  ir_value message{}, title{};
  KX_TRY(pb_eval_expr(status, ctx, &rest, span, &value));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, span, &message));
  string_view title_text = sv("KORVEX");
  pb_make_string_literal(&title, ctx, &title_text);
  ir_type ptr = pb_ir_ptr();
  ir_value null_ptr{};
  ir_value_make_const_int(&null_ptr, &ptr, 0);
  pb_call_routine(ctx, "bestof_message_box", pb_ir_i64(), {null_ptr, message, title, pb_i64_const(0)}, span);
  return comp_status_ok(status);
}

comp_status pb_lower_clear_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                     const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  hash_map* map = &ctx->var_map;
  for (u64 i = 0; map->entries && i < map->capacity; ++i) {
    const hash_map_entry* entry = &map->entries[i];
    if (!entry->occupied || entry->tombstone) continue;
    auto* var = reinterpret_cast<pb_var*>(entry->value);
    // Container handles are left alone: the routine's end finalises them.
    if (!var || !var->storage_made || var->storage.id == 0 || var->is_global ||
        var->type.kind == PB_TYPE_CONTAINER)
      continue;
    ir_value address{};
    if (!pb_var_data_address(ctx, var, span, &address)) continue;
    ir_value zero = pb_i64_const(0);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &zero, span));
    var->has_const_int = 0;
    var->has_const_float = 0;
    var->has_const_text = 0;
  }
  return comp_status_ok(status);
}

comp_status pb_lower_bit_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  const char* keyword = pb_starts_with_keyword(*line, "BIT SET")     ? "BIT SET"
                        : pb_starts_with_keyword(*line, "BIT RESET") ? "BIT RESET"
                                                                     : "BIT TOGGLE";
  string_view rest = pb_after_keyword(*line, keyword);
  u64 comma = pb_find_char_top(rest, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view name = pb_trim(string_view{rest.data, comma});
  string_view bit_text = pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  pb_var* var = pb_find_var_as_written(ctx, name);
  // A text, VARIANT or record slot holds no bits to flip.
  if (!pb_var_holds_integer(var) || !var->storage_made) return comp_status_ok(status);
  pb_value bit{};
  ir_value bit_ir{};
  KX_TRY(pb_eval_expr(status, ctx, &bit_text, span, &bit));
  KX_TRY(pb_value_require_int_ir(status, ctx, &bit, span, &bit_ir));
  bit_ir = pb_as_i64(ctx, &bit_ir, span);
  ir_type i64 = pb_ir_i64();
  ir_value one = pb_i64_const(1), mask{}, address{}, old{}, result{};
  ir_builder* b = &ctx->builder;
  ir_builder_emit_binary(&mask, b, IR_OP_SHL, &i64, &one, &bit_ir, span);
  pb_var_data_address(ctx, var, span, &address);
  ir_builder_emit_load(&old, b, &address, &i64, span);
  if (keyword[4] == 'S') {
    ir_builder_emit_binary(&result, b, IR_OP_OR, &i64, &old, &mask, span);
  } else if (keyword[4] == 'R') {
    ir_value all = pb_i64_const(-1), inverted{};
    ir_builder_emit_binary(&inverted, b, IR_OP_XOR, &i64, &mask, &all, span);
    ir_builder_emit_binary(&result, b, IR_OP_AND, &i64, &old, &inverted, span);
  } else {
    ir_builder_emit_binary(&result, b, IR_OP_XOR, &i64, &old, &mask, span);
  }
  KX_TRY(ir_builder_emit_store(status, b, &address, &result, span));
  var->has_const_int = 0;
  return comp_status_ok(status);
}

}  // namespace korvex
