// Statements that act on the process and its surroundings: RANDOMIZE,
// ASSERT, SETATTR, END, MOUSEPTR, PROCESS, BEEP, MSGBOX and SHELL. Most of
// them become one call of a run-time routine.
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

// ---------------------------------------------------------------------------
// RANDOMIZE, ASSERT, SETATTR, END, MOUSEPTR, PROCESS, BEEP, MSGBOX, SHELL
// ---------------------------------------------------------------------------

// RANDOMIZE [seed]: the same seed gives the same RND sequence on every run;
// without one the generator is seeded from the clock.
comp_status pb_lower_randomize_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                         const text_span* span) {
  string_view rest = pb_after_keyword(*line, "RANDOMIZE");
  if (rest.length == 0) {
    // Never behind a terminator (the builder would append after it).
    KX_TRY(pb_ensure_open_block(status, ctx));
    // The run-time routine takes a seed; 0 asks it to seed from the clock.
    pb_call_routine(ctx, "bestof_randomize", pb_ir_i64(), {pb_i64_const(0)}, span);
    return comp_status_ok(status);
  }
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, rest, *span, &value));
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value seed{};
  KX_TRY(pb_value_require_float_ir(status, ctx, &value, *span, &seed));
  pb_call_routine(ctx, "bestof_randomize_seed", pb_ir_i64(), {seed}, span);
  return pb_release_used_text(status, ctx, &value, &value.ir, *span);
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
    KX_TRY(pb_eval_expr(status, ctx, rest, *span, &value));
    // True as IF takes it: a floating value when it is not zero (0.5 too).
    KX_TRY(pb_truthy_ir(status, ctx, &value, *span, &condition));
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
  string_view path_text = comma == PB_NPOS ? rest : pb_trim(string_view{rest.data, comma});
  string_view attr_text =
      comma == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + comma + 1, rest.length - comma - 1});
  if (path_text.length == 0 || attr_text.length == 0)
    return pb_report_named(status, ctx, *span, "SETATTR takes a path and attributes", rest);
  pb_value path{}, attr{};
  KX_TRY(pb_eval_expr(status, ctx, path_text, *span, &path));
  KX_TRY(pb_eval_expr(status, ctx, attr_text, *span, &attr));
  ir_value path_ir{}, attr_ir{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &path, *span, &path_ir));
  KX_TRY(pb_value_require_int_ir(status, ctx, &attr, *span, &attr_ir));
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

comp_status pb_lower_process_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                       const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "PROCESS");
  if (pb_starts_with_keyword(rest, "GET PRIORITY")) {
    string_view r = pb_after_keyword(rest, "GET PRIORITY");
    u64 to = pb_find_keyword_top(r, "TO");
    string_view name = to == PB_NPOS ? string_view{} : pb_trim(string_view{r.data + to + 2, r.length - to - 2});
    // The priority goes into an integer variable, array element or record
    // field, as an assignment stores it.
    if (name.length == 0)
      return pb_report_named(status, ctx, *span, "PROCESS GET PRIORITY needs TO and an integer variable", rest);
    KX_TRY(pb_lib_check_target(status, ctx, name, pb_lib_takes_integer, "PROCESS GET PRIORITY",
                               "gives the priority to integer places", span));
    pb_value priority = pb_lib_int_result(pb_call_routine(ctx, "bestof_process_get_priority", pb_ir_i64(), {}, span));
    return pb_assign_lhs(status, ctx, &name, &priority, span);
  }
  if (!pb_starts_with_keyword(rest, "SET PRIORITY") || pb_after_keyword(rest, "SET PRIORITY").length == 0)
    return pb_report_named(status, ctx, *span, "PROCESS takes GET PRIORITY TO variable or SET PRIORITY value", rest);
  ir_value priority = pb_lib_int_operand(ctx, pb_after_keyword(rest, "SET PRIORITY"), span);
  pb_call_routine(ctx, "bestof_process_set_priority", pb_ir_i64(), {priority}, span);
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
  KX_TRY(pb_eval_expr(status, ctx, rest, *span, &value));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &value, *span, &message));
  string_view title_text = sv("KORVEX");
  pb_make_string_literal(&title, ctx, title_text);
  ir_type ptr = pb_ir_ptr();
  ir_value null_ptr{};
  ir_value_make_const_int(&null_ptr, &ptr, 0);
  pb_call_routine(ctx, "bestof_message_box", pb_ir_i64(), {null_ptr, message, title, pb_i64_const(0)}, span);
  return comp_status_ok(status);
}

// SHELL command: the command processor runs the text, as SHELL(command)
// runs it; the exit code is dropped.
comp_status pb_lower_shell_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  string_view rest = pb_after_keyword(*line, "SHELL");
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, rest, *span, &value));
  if (!pb_value_is_text(&value)) return pb_diag_fn(status, ctx, *span, "SHELL: the command must be a text");
  pb_value narrow{};
  KX_TRY(pb_value_wide_to_text(status, ctx, &value, *span, &narrow));
  ir_value command{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrow, *span, &command));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_call_routine(ctx, "system", pb_ir_i64(), {command}, span);
  return pb_release_used_text(status, ctx, &narrow, &command, *span);
}

}  // namespace korvex
