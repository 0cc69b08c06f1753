// Error handling: ON ERROR GOTO, RESUME, ERROR n, ERRCLEAR and TRY / CATCH /
// FINALLY / END TRY. All of them lean on one run-time protocol: after a call
// of bestof_try_enter the code goes on in the protected path when the result
// is 0 and enters the handler otherwise.
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

ir_value call(pb_lower_ctx* ctx, const char* routine, ir_type result, const ir_value* args, u64 count,
              const text_span* span) {
  string_view name = sv(routine);
  ir_value out{};
  ir_builder_emit_call(&out, &ctx->builder, &name, &result, args, count, span);
  return out;
}

// t = bestof_try_enter(); if t == 0 go on in `next`, else in `handler`.
// `next` becomes the current block.
comp_status armed_test(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* next, ir_basic_block* handler,
                       const text_span* span) {
  ir_type i64 = pb_ir_i64();
  ir_value entered = call(ctx, "bestof_try_enter", i64, nullptr, 0, span);
  ir_value zero{}, ok{};
  ir_value_make_const_int(&zero, &i64, 0);
  ir_builder_emit_cmp(&ok, &ctx->builder, IR_OP_CMP_EQ, &entered, &zero, span);
  if (!pb_ok(ir_builder_emit_cond_branch(status, &ctx->builder, &ok, next, handler, span))) return *status;
  ir_builder_set_block(&ctx->builder, next);
  return comp_status_ok(status);
}

void try_leave(pb_lower_ctx* ctx, const text_span* span) { call(ctx, "bestof_try_leave", pb_ir_void(), nullptr, 0, span); }

comp_status leave_to(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* target, bool leave,
                     const text_span* span) {
  if (pb_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  if (leave) try_leave(ctx, span);
  return ir_builder_emit_branch(status, &ctx->builder, target, span);
}

}  // namespace

comp_status pb_lower_on_error_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span) {
  string_view rest = pb_trim(string_view{line->data + 8, line->length - 8});
  if (!pb_starts_with_i(rest, "GOTO ")) return comp_status_ok(status);
  if (!pb_ok(pb_ensure_open_block(status, ctx))) return *status;
  string_view label_name = pb_after_keyword(rest, "GOTO");
  pb_routine_state* state = pb_routine_state_of(ctx);
  // ON ERROR GOTO 0 switches error handling off: no handler, no jump to a
  // label that no line defines.
  if (pb_sv_ieq_cstr(label_name, "0")) {
    state->error_handler_block = nullptr;
    return comp_status_ok(status);
  }
  pb_label* label = pb_find_or_add_label(ctx, &label_name);
  if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "PB label");
  if (label->first_use.file_id == 0 && !label->defined) label->first_use = *span;
  state->error_handler_block = label->block;
  ir_basic_block* next = pb_new_label_block(ctx);
  if (!next) return comp_status_fail(status, STATUS_NO_MEMORY, "PB ON ERROR blocks");
  return armed_test(status, ctx, next, state->error_handler_block, span);
}

comp_status pb_lower_resume_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx))) return *status;
  call(ctx, "bestof_err_clear", pb_ir_void(), nullptr, 0, span);
  string_view rest = pb_trim(string_view{line->data + 6, line->length - 6});
  if (rest.length == 0 || pb_sv_ieq_cstr(rest, "0")) {
    ir_basic_block* handler = pb_routine_state_of(ctx)->error_handler_block;
    // Without an ON ERROR GOTO there is no handler to arm again.
    if (!handler) return pb_diag_fn(status, ctx, span, "RESUME without ON ERROR GOTO");
    ir_basic_block* next = pb_new_label_block(ctx);
    if (!next) return comp_status_fail(status, STATUS_NO_MEMORY, "PB RESUME blocks");
    return armed_test(status, ctx, next, handler, span);
  }
  if (pb_starts_with_i(rest, "NEXT")) return comp_status_ok(status);
  return pb_lower_goto(status, ctx, &rest, span);
}

comp_status pb_lower_error_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  string_view rest = pb_after_keyword(*line, "ERROR");
  pb_value value{};
  comp_status ignored{};
  pb_eval_expr(&ignored, ctx, &rest, span, &value);
  ir_value number{};
  if (!pb_ok(pb_ensure_open_block(status, ctx)) || !pb_ok(pb_value_require_int_ir(status, ctx, &value, span, &number)))
    return *status;
  if (number.type.kind != IR_TYPE_I64) {
    ir_type i64 = pb_ir_i64();
    ir_value wide{};
    ir_builder_emit_cast(&wide, &ctx->builder, &number, &i64, span);
    number = wide;
  }
  ir_type i64 = pb_ir_i64();
  ir_value args[2] = {number, {}};
  ir_value_make_const_int(&args[1], &i64, 0);
  call(ctx, "bestof_err_set", pb_ir_void(), args, 2, span);
  call(ctx, "bestof_throw", pb_ir_void(), &number, 1, span);
  return comp_status_ok(status);
}

comp_status pb_lower_errclear_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                        const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx))) return *status;
  call(ctx, "bestof_err_clear", pb_ir_void(), nullptr, 0, span);
  return comp_status_ok(status);
}

comp_status pb_lower_try_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  if (!pb_ok(pb_ensure_open_block(status, ctx))) return *status;
  vector* frames = &pb_routine_state_of(ctx)->try_frames;
  if (pb_is_keyword_line(*line, "TRY")) {
    pb_try_frame frame{pb_new_label_block(ctx), pb_new_label_block(ctx), pb_new_label_block(ctx), pb_new_label_block(ctx)};
    if (!frame.try_block || !frame.catch_block || !frame.finally_block || !frame.end_block)
      return comp_status_fail(status, STATUS_NO_MEMORY, "PB TRY blocks");
    if (!pb_ok(armed_test(status, ctx, frame.try_block, frame.catch_block, span))) return *status;
    return vector_push(status, frames, &frame);
  }
  if (frames->count == 0) return pb_diag_fn(status, ctx, span, "CATCH/FINALLY/END TRY without TRY");
  pb_try_frame frame = *vector_get<pb_try_frame>(frames, frames->count - 1);
  ir_builder* b = &ctx->builder;
  if (pb_is_keyword_line(*line, "CATCH") || pb_starts_with_i(*line, "CATCH ")) {
    if (!pb_ok(leave_to(status, ctx, frame.finally_block, true, span))) return *status;
    ir_builder_set_block(b, frame.catch_block);
    string_view name = pb_after_keyword(*line, "CATCH");
    pb_var* var = name.length ? pb_find_var(ctx, &name) : nullptr;
    ir_value address{};
    if (pb_var_holds_integer(var) && pb_var_data_address(ctx, var, span, &address)) {
      ir_value code = call(ctx, "bestof_exception_code", pb_ir_i64(), nullptr, 0, span);
      if (!pb_ok(ir_builder_emit_store(status, b, &address, &code, span))) return *status;
      var->has_const_int = 0;
    }
    return comp_status_ok(status);
  }
  if (pb_is_keyword_line(*line, "FINALLY")) {
    if (!pb_ok(leave_to(status, ctx, frame.finally_block, false, span))) return *status;
    ir_builder_set_block(b, frame.finally_block);
    return comp_status_ok(status);
  }
  // END TRY
  if (!pb_ok(leave_to(status, ctx, frame.end_block, true, span))) return *status;
  ir_builder_set_block(b, frame.finally_block);
  if (!pb_ok(leave_to(status, ctx, frame.end_block, true, span))) return *status;
  ir_builder_set_block(b, frame.catch_block);
  if (!pb_ok(leave_to(status, ctx, frame.finally_block, false, span))) return *status;
  ir_builder_set_block(b, frame.end_block);
  --frames->count;
  return comp_status_ok(status);
}

}  // namespace korvex
