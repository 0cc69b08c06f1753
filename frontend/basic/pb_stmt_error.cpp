// Error handling: ON ERROR GOTO / RESUME NEXT, RESUME, ERROR n, ERRCLEAR and
// TRY / CATCH / FINALLY / END TRY.
//
// All of them lean on one run-time protocol: bestof_try_enter arms a
// handler and returns 0; when an error is raised while it is armed, the
// same call returns a second time with the error number, and the code goes
// to the handler. Raising an error disarms the handler it goes to, so an
// error inside a handler goes on to the next handler out.
//
// Which handler takes an error is decided by depth, not by counting pops:
// the run time keeps the TRY handlers of a thread on one stack, and every
// way out of a TRY's protected part (the CATCH or FINALLY line, END TRY,
// EXIT, ITERATE, GOTO) puts back the depth where that TRY started: the
// place of its own record, which its tag finds (a GOSUB from inside it may
// have run the same TRY again meanwhile). A GOSUB notes the depth for its
// RETURN, and a routine at its entry for RESUME and its ways out. The ON
// ERROR handler is the routine's, kept apart: ON ERROR GOTO sets it and ON
// ERROR GOTO 0 takes it away for the rest of the routine wherever they
// stand, while an error inside a TRY's protected part still goes to its
// CATCH.
//
// In a routine that holds an ON ERROR statement each statement stores
// its index where it starts; the handler's entry keeps the index of the
// statement that failed, so RESUME can run that statement again and RESUME
// NEXT can go on after it, through two dispatch blocks filled when the
// routine is done. A control line's test is a resume point of its own, so
// RESUME NEXT after it goes on as if the test were false. From the
// handler's entry until a RESUME the routine is handling an error (a slot
// says so): a RESUME reached at any other time raises error 20.
#include <vector>

#include "frontend/basic/pb_lib_internal.h"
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

ir_value load_i64(pb_lower_ctx* ctx, const ir_value* slot, const text_span* span) {
  ir_type i64 = pb_ir_i64();
  ir_value out{};
  ir_builder_emit_load(&out, &ctx->builder, slot, &i64, span);
  return out;
}

comp_status store_i64(comp_status* status, pb_lower_ctx* ctx, const ir_value* slot, ir_value value,
                      const text_span* span) {
  return ir_builder_emit_store(status, &ctx->builder, slot, &value, span);
}

// An i64 slot of the routine holding 0 from the start.
comp_status zeroed_slot(comp_status* status, pb_lower_ctx* ctx, ir_value* slot, const text_span* span) {
  if (slot->id != 0) return comp_status_ok(status);
  ir_type i64 = pb_ir_i64();
  *slot = pb_emit_entry_alloca(ctx, &i64, span);
  if (slot->id == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC error handling slot");
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry_block);
  const comp_status stored = store_i64(status, ctx, slot, pb_i64_const(0), span);
  ir_builder_set_block(&ctx->builder, saved);
  return stored;
}

comp_status make_on_error_slots(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  KX_TRY(zeroed_slot(status, ctx, &state->statement_index, span));
  KX_TRY(zeroed_slot(status, ctx, &state->statement_line, span));
  KX_TRY(zeroed_slot(status, ctx, &state->failed_index, span));
  KX_TRY(zeroed_slot(status, ctx, &state->handler_number, span));
  KX_TRY(zeroed_slot(status, ctx, &state->handling_error, span));
  arena* a = ctx->fe->module->arena;
  if (state->resume_rows.elem_size == 0 &&
      (!comp_status_is_ok(vector_init(status, &state->resume_rows, a, sizeof(pb_resume_row), 64)) ||
       !comp_status_is_ok(vector_init(status, &state->handler_targets, a, sizeof(ir_basic_block*), 4)) ||
       !comp_status_is_ok(vector_init(status, &state->resume_next_targets, a, sizeof(pb_resume_target), 4))))
    return *status;
  state->arms_handlers = 1;
  if (!state->handler_dispatch && !(state->handler_dispatch = pb_new_label_block(ctx)))
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC error handling blocks");
  state->resume_points = 1;
  return comp_status_ok(status);
}

ir_basic_block* new_block(comp_status* status, pb_lower_ctx* ctx) {
  ir_basic_block* block = pb_new_label_block(ctx);
  if (!block) (void)comp_status_fail(status, STATUS_NO_MEMORY, "BASIC error handling blocks");  // read with the null result
  return block;
}

// The tag of the routine's ON ERROR handler; a TRY's is its own.
constexpr i64 kRoutineHandler = 0;
// The handler number after ON ERROR GOTO 0: none is chosen.
constexpr i64 kNoHandler = -1;

// t = bestof_try_enter(tag, kept); if t == 0 go on in `next`, else in
// `handler`. `next` becomes the current block; `entered` receives t.
comp_status armed_test(comp_status* status, pb_lower_ctx* ctx, i64 tag, const ir_value& kept, ir_basic_block* next,
                       ir_basic_block* handler, const text_span* span, ir_value* entered) {
  ir_value args[2] = {pb_i64_const(tag), kept};
  *entered = call(ctx, "bestof_try_enter", pb_ir_i64(), args, 2, span);
  ir_value zero = pb_i64_const(0), ok{};
  ir_builder_emit_cmp(&ok, &ctx->builder, IR_OP_CMP_EQ, entered, &zero, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &ok, next, handler, span));
  ir_builder_set_block(&ctx->builder, next);
  return comp_status_ok(status);
}

// Error 20: a RESUME reached while no error is being handled.
void raise_resume_without_error(pb_lower_ctx* ctx, const text_span* span) {
  ir_value number = pb_i64_const(20);
  call(ctx, "bestof_throw", pb_ir_void(), &number, 1, span);
}

// Puts back the depth of the thread's TRY handlers that `mark` holds.
void restore_depth(pb_lower_ctx* ctx, const ir_value& mark, const text_span* span) {
  ir_value depth = load_i64(ctx, &mark, span);
  call(ctx, "bestof_try_restore", pb_ir_void(), &depth, 1, span);
}

// Leaves the protected part of the TRY whose handler `tag` names: the
// handlers armed since it started go, its own with them.
void leave_try(pb_lower_ctx* ctx, i64 tag, const text_span* span) {
  ir_value tag_value = pb_i64_const(tag);
  call(ctx, "bestof_try_leave", pb_ir_void(), &tag_value, 1, span);
}

// Notes the depth of the thread's TRY handlers in `mark`.
comp_status note_depth(comp_status* status, pb_lower_ctx* ctx, const ir_value& mark, const text_span* span) {
  return store_i64(status, ctx, &mark, call(ctx, "bestof_try_depth", pb_ir_i64(), nullptr, 0, span), span);
}

// The slot holding the depth of the TRY handlers where the routine
// started, made at its first use (its entry fills it: pb_finish_handlers).
comp_status entry_mark(comp_status* status, pb_lower_ctx* ctx, const text_span* span, ir_value* out) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state->entry_mark.id == 0) {
    ir_type i64 = pb_ir_i64();
    state->entry_mark = pb_emit_entry_alloca(ctx, &i64, span);
    if (state->entry_mark.id == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC handler depth");
  }
  *out = state->entry_mark;
  return comp_status_ok(status);
}

// The routine has no ON ERROR handler any more.
void disarm(pb_lower_ctx* ctx, const text_span* span) { call(ctx, "bestof_on_error_off", pb_ir_void(), nullptr, 0, span); }

// Makes `handler` the one the routine's handler dispatch goes to.
comp_status select_handler(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* handler, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  u64 number = 0;
  while (number < state->handler_targets.count &&
         *vector_get<ir_basic_block*>(&state->handler_targets, number) != handler)
    ++number;
  if (number == state->handler_targets.count) KX_TRY(vector_push(status, &state->handler_targets, &handler));
  return store_i64(status, ctx, &state->handler_number, pb_i64_const(static_cast<i64>(number)), span);
}

// Arms the routine's ON ERROR handler (the one it had is replaced). When
// an error comes, the entry of this arming keeps the failed statement's
// index and gives ERL its line, then goes to the handler the last ON ERROR
// statement selected. Lowering goes on in the armed path.
comp_status arm_on_error(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  ir_basic_block* armed = new_block(status, ctx);
  ir_basic_block* entry = new_block(status, ctx);
  if (!armed || !entry) return *status;
  ir_value number{};
  KX_TRY(armed_test(status, ctx, kRoutineHandler, pb_i64_const(0), armed, entry, span, &number));

  KX_TRY(pb_emit_pending_release(status, ctx, entry, span));
  ir_builder_set_block(&ctx->builder, entry);
  KX_TRY(store_i64(status, ctx, &state->handling_error, pb_i64_const(1), span));
  KX_TRY(store_i64(status, ctx, &state->failed_index, load_i64(ctx, &state->statement_index, span), span));
  ir_value args[2] = {number, load_i64(ctx, &state->statement_line, span)};
  call(ctx, "bestof_err_set", pb_ir_void(), args, 2, span);
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, state->handler_dispatch, span));
  ir_builder_set_block(&ctx->builder, armed);
  return comp_status_ok(status);
}

// After a RESUME: the handler the routine's last ON ERROR statement chose
// is armed again; after ON ERROR GOTO 0 none is.
comp_status rearm_on_error(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  ir_basic_block* arm = new_block(status, ctx);
  ir_basic_block* done = new_block(status, ctx);
  if (!arm || !done) return *status;
  ir_value chosen = load_i64(ctx, &state->handler_number, span), none = pb_i64_const(kNoHandler), is_chosen{};
  ir_builder_emit_cmp(&is_chosen, &ctx->builder, IR_OP_CMP_NE, &chosen, &none, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &is_chosen, arm, done, span));
  ir_builder_set_block(&ctx->builder, arm);
  KX_TRY(arm_on_error(status, ctx, span));
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, done, span));
  ir_builder_set_block(&ctx->builder, done);
  return comp_status_ok(status);
}

ir_basic_block* dispatch_block(comp_status* status, pb_lower_ctx* ctx, ir_basic_block** slot) {
  if (!*slot) *slot = new_block(status, ctx);
  return *slot;
}

// The handler of ON ERROR RESUME NEXT: arms itself again and goes on after
// the statement that failed, with ERR still set.
comp_status resume_next_handler(comp_status* status, pb_lower_ctx* ctx, const text_span* span,
                                ir_basic_block** out) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  *out = state->resume_next_handler;
  if (*out) return comp_status_ok(status);
  ir_basic_block* handler = new_block(status, ctx);
  ir_basic_block* next = dispatch_block(status, ctx, &state->next_dispatch);
  if (!handler || !next) return *status;
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, handler);
  KX_TRY(store_i64(status, ctx, &state->handling_error, pb_i64_const(0), span));
  KX_TRY(arm_on_error(status, ctx, span));
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, next, span));
  ir_builder_set_block(&ctx->builder, saved);
  state->resume_next_handler = handler;
  *out = handler;
  return comp_status_ok(status);
}

// One compare chain: the value of `slot` equal to row i goes to
// targets[i]; a null target is passed over; no match goes to `otherwise`.
comp_status fill_dispatch(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* dispatch, const ir_value* slot,
                          const std::vector<ir_basic_block*>& targets, ir_basic_block* otherwise,
                          const text_span* span) {
  ir_builder* b = &ctx->builder;
  ir_builder_set_block(b, dispatch);
  ir_value index = load_i64(ctx, slot, span);
  for (u64 i = 0; i < targets.size(); ++i) {
    if (!targets[i]) continue;
    ir_value row = pb_i64_const(static_cast<i64>(i)), equal{};
    ir_builder_emit_cmp(&equal, b, IR_OP_CMP_EQ, &index, &row, span);
    ir_basic_block* next = new_block(status, ctx);
    if (!next) return *status;
    KX_TRY(ir_builder_emit_cond_branch(status, b, &equal, targets[i], next, span));
    ir_builder_set_block(b, next);
  }
  return ir_builder_emit_branch(status, b, otherwise, span);
}

bool is_number(string_view text) {
  if (text.length == 0 || text.length > 18) return false;
  for (u64 i = 0; i < text.length; ++i)
    if (text.data[i] < '0' || text.data[i] > '9') return false;
  return true;
}

// Ends a part of a TRY: on in `target`; the protected part puts back the
// handler depth its TRY noted (CATCH and FINALLY run after the error or
// the protected part took it off).
comp_status leave_to(comp_status* status, pb_lower_ctx* ctx, const pb_try_frame* frame, ir_basic_block* target,
                     const text_span* span) {
  if (pb_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  if (frame && frame->part == PB_TRY_PROTECTED) leave_try(ctx, frame->tag, span);
  return ir_builder_emit_branch(status, &ctx->builder, target, span);
}

// Fills the block each GOTO out of TRY blocks goes through: it leaves the
// outermost protected part it leaves, then goes to the label.
comp_status fill_jump_trampolines(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  for (u64 i = 0; i < state->jumps.count; ++i) {
    const pb_jump_row* jump = vector_get<pb_jump_row>(&state->jumps, i);
    if (!jump->trampoline) continue;
    ir_builder_set_block(&ctx->builder, jump->trampoline);
    if (const pb_guarded_step* left = pb_blocks_try_left(ctx, *jump)) leave_try(ctx, left->try_tag, span);
    const pb_label* label = vector_get<pb_label>(&state->labels, jump->label);
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, label->block, span));
  }
  return comp_status_ok(status);
}

// A resume point starting where lowering stands: its index is stored
// there, and its start is that place, in a block of its own so that RESUME
// can jump right to it; with no open block it has no start.
comp_status begin_row(comp_status* status, pb_lower_ctx* ctx, bool inner, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  pb_resume_row row{nullptr, static_cast<u8>(inner)};
  ir_basic_block* current = ctx->builder.block;
  if (current && !pb_block_terminated(current)) {
    if (current->instructions.count > 0) {
      row.start = new_block(status, ctx);
      if (!row.start || !comp_status_is_ok(ir_builder_emit_branch(status, &ctx->builder, row.start, span)))
        return *status;
      ir_builder_set_block(&ctx->builder, row.start);
    } else {
      row.start = current;
    }
    ir_value index = pb_i64_const(static_cast<i64>(state->resume_rows.count));
    KX_TRY(store_i64(status, ctx, &state->statement_index, index, span));
    if (state->has_line_numbers)
      KX_TRY(store_i64(status, ctx, &state->statement_line, pb_i64_const(state->line_number), span));
  }
  return vector_push(status, &state->resume_rows, &row);
}

}  // namespace

void pb_emit_try_exits(pb_lower_ctx* ctx, u64 depth, const text_span* span) {
  vector* frames = &pb_routine_state_of(ctx)->try_frames;
  // Leaving the outermost protected part leaves every one inside it too;
  // CATCH and FINALLY run with their TRY's handler gone already.
  for (u64 i = depth; i < frames->count; ++i) {
    const pb_try_frame* frame = vector_get<pb_try_frame>(frames, i);
    if (frame->part != PB_TRY_PROTECTED) continue;
    leave_try(ctx, frame->tag, span);
    return;
  }
}

comp_status pb_note_label(comp_status* status, pb_lower_ctx* ctx, pb_label* label) {
  KX_TRY(pb_blocks_note_path(status, ctx, &label->path_start, &label->path_count));
  string_view name = label->name;
  if (!is_number(name)) return comp_status_ok(status);
  i64 number = 0;
  for (u64 i = 0; i < name.length; ++i) number = number * 10 + (name.data[i] - '0');
  pb_routine_state_of(ctx)->line_number = number;
  return comp_status_ok(status);
}

comp_status pb_begin_on_error_routine(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  return make_on_error_slots(status, ctx, span);
}

comp_status pb_begin_resume_point(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  if (!pb_routine_state_of(ctx)->resume_points) return comp_status_ok(status);
  return begin_row(status, ctx, false, span);
}

comp_status pb_begin_control_test(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  if (!pb_routine_state_of(ctx)->resume_points) return comp_status_ok(status);
  return begin_row(status, ctx, true, span);
}

comp_status pb_end_control_test(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* otherwise,
                                const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state->resume_points || state->resume_rows.count == 0) return comp_status_ok(status);
  // The test's row is the last one; the rest of the line gets the next,
  // which RESUME runs again from the test and RESUME NEXT leaves for the
  // next statement of the body.
  const u64 test = state->resume_rows.count - 1;
  const pb_resume_row rest{vector_get<pb_resume_row>(&state->resume_rows, test)->start, 1};
  const ir_value rest_index = pb_i64_const(static_cast<i64>(test + 1));
  ir_basic_block* resumed = new_block(status, ctx);
  if (!resumed) return *status;
  ir_basic_block* current = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, resumed);
  KX_TRY(store_i64(status, ctx, &state->statement_index, rest_index, span));
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, otherwise, span));
  ir_builder_set_block(&ctx->builder, current);
  pb_resume_target target{test, resumed};
  KX_TRY(vector_push(status, &state->resume_next_targets, &target));
  KX_TRY(vector_push(status, &state->resume_rows, &rest));
  if (current && !pb_block_terminated(current)) KX_TRY(store_i64(status, ctx, &state->statement_index, rest_index, span));
  return comp_status_ok(status);
}

comp_status pb_finish_error_handling(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state->jumps.count > 0) {
    ir_basic_block* current = ctx->builder.block;
    KX_TRY(fill_jump_trampolines(status, ctx, span));
    ir_builder_set_block(&ctx->builder, current);
  }
  if (!state->resume_points) return comp_status_ok(status);
  // The routine's end is the last resume point: RESUME NEXT after the last
  // statement leaves the routine.
  if (!ctx->builder.block || pb_block_terminated(ctx->builder.block) ||
      ctx->builder.block->instructions.count > 0) {
    ir_basic_block* end = new_block(status, ctx);
    if (!end) return *status;
    if (ctx->builder.block && !pb_block_terminated(ctx->builder.block))
      KX_TRY(ir_builder_emit_branch(status, &ctx->builder, end, span));
    ir_builder_set_block(&ctx->builder, end);
  }
  ir_basic_block* end = ctx->builder.block;
  u64 count = state->resume_rows.count;
  std::vector<ir_basic_block*> starts(count), afters(count);
  for (u64 i = 0; i < count; ++i) starts[i] = vector_get<pb_resume_row>(&state->resume_rows, i)->start;
  // RESUME NEXT goes on at the next statement of the body: the rows made
  // inside a statement are passed over.
  ir_basic_block* following = end;
  for (u64 i = count; i > 0; --i) {
    afters[i - 1] = following;
    if (starts[i - 1] && !vector_get<pb_resume_row>(&state->resume_rows, i - 1)->inner) following = starts[i - 1];
  }
  for (u64 i = 0; i < state->resume_next_targets.count; ++i) {
    const pb_resume_target* row = vector_get<pb_resume_target>(&state->resume_next_targets, i);
    afters[row->statement] = row->block;
  }
  std::vector<ir_basic_block*> handlers(state->handler_targets.count);
  for (u64 i = 0; i < handlers.size(); ++i) handlers[i] = *vector_get<ir_basic_block*>(&state->handler_targets, i);
  if (state->retry_dispatch)
    KX_TRY(fill_dispatch(status, ctx, state->retry_dispatch, &state->failed_index, starts, end, span));
  if (state->next_dispatch)
    KX_TRY(fill_dispatch(status, ctx, state->next_dispatch, &state->failed_index, afters, end, span));
  KX_TRY(fill_dispatch(status, ctx, state->handler_dispatch, &state->handler_number, handlers, end, span));
  ir_builder_set_block(&ctx->builder, end);
  return comp_status_ok(status);
}

comp_status pb_finish_handlers(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state->arms_handlers || !ctx->entry_block) return comp_status_ok(status);
  ir_value mark{};
  KX_TRY(entry_mark(status, ctx, span, &mark));
  ir_basic_block* current = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry_block);
  comp_status noted = note_depth(status, ctx, mark, span);
  ir_builder_set_block(&ctx->builder, current);
  KX_TRY(noted);
  // Every way out: the TRY handlers armed since the entry go, and the
  // routine's ON ERROR handler with them.
  return pb_emit_before_returns(status, ctx, [&](comp_status* s) {
    restore_depth(ctx, mark, span);
    disarm(ctx, span);
    return comp_status_ok(s);
  });
}

comp_status pb_lower_on_error_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                        const text_span* span) {
  string_view rest = pb_after_keyword(*line, "ON ERROR");
  bool resume_next = pb_starts_with_keyword(rest, "RESUME NEXT");
  // ON ERROR GOTO takes one label (or 0); any other form would install no
  // handler and let the program's errors pass unseen.
  string_view label_name = pb_after_keyword(rest, "GOTO");
  string_view left = label_name;
  label_name = pb_scan_ident(&left);
  bool go_to = pb_starts_with_keyword(rest, "GOTO") && label_name.length > 0;
  if (!resume_next && !go_to)
    return pb_report_named(status, ctx, *span, "ON ERROR takes GOTO label, GOTO 0 or RESUME NEXT", *line);
  KX_TRY(pb_check_statement_end(status, ctx->fe, *span, resume_next ? pb_after_keyword(rest, "RESUME NEXT") : left));
  KX_TRY(pb_ensure_open_block(status, ctx));
  KX_TRY(make_on_error_slots(status, ctx, span));
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (resume_next) {
    ir_basic_block* handler = nullptr;
    KX_TRY(resume_next_handler(status, ctx, span, &handler));
    state->error_handler_block = handler;
    KX_TRY(select_handler(status, ctx, handler, span));
    return arm_on_error(status, ctx, span);
  }
  // ON ERROR GOTO 0 switches error handling off: no handler, no jump to a
  // label that no line defines.
  if (pb_sv_ieq_cstr(label_name, "0")) {
    state->error_handler_block = nullptr;
    disarm(ctx, span);
    return store_i64(status, ctx, &state->handler_number, pb_i64_const(kNoHandler), span);
  }
  // The handler's label goes through the label check as a jump from
  // outside every block: an error anywhere may reach it.
  pb_label* label = nullptr;
  KX_TRY(pb_jump_label(status, ctx, &label_name, span, pb_jump_kind::handler, &label));
  state->error_handler_block = label->block;
  KX_TRY(select_handler(status, ctx, label->block, span));
  return arm_on_error(status, ctx, span);
}

comp_status pb_lower_resume_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                      const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view rest = pb_after_keyword(*line, "RESUME");
  pb_routine_state* state = pb_routine_state_of(ctx);
  // NEXT as a whole word: "RESUME NextStep" resumes at the label. RESUME
  // NEXT and RESUME 0 take nothing more; any other operand is one label.
  bool next = pb_starts_with_keyword(rest, "NEXT");
  bool retry = rest.length == 0 || pb_starts_with_keyword(rest, "0");
  if (next || retry) {
    KX_TRY(pb_check_statement_end(status, ctx->fe, *span, pb_after_keyword(rest, next ? "NEXT" : "0"),
                                  next ? "RESUME NEXT takes nothing after it" : "RESUME 0 takes nothing after it"));
  }
  pb_label* label = nullptr;
  if (!next && !retry) KX_TRY(pb_jump_label(status, ctx, &rest, span, pb_jump_kind::resume, &label));
  // Without an ON ERROR statement no error is ever handled here: there is
  // no failed statement to run again, and any other RESUME raises 20.
  if (!state->resume_points) {
    if (retry) return pb_diag_fn(status, ctx, *span, "RESUME without ON ERROR GOTO");
    raise_resume_without_error(ctx, span);
    return comp_status_ok(status);
  }
  // RESUME ends the handling of an error. Reached while none is handled,
  // it raises 20 and the program goes on after it.
  ir_basic_block* resume = new_block(status, ctx);
  ir_basic_block* refused = new_block(status, ctx);
  if (!resume || !refused) return *status;
  ir_value handling = load_i64(ctx, &state->handling_error, span), zero = pb_i64_const(0), is_handling{};
  ir_builder_emit_cmp(&is_handling, &ctx->builder, IR_OP_CMP_NE, &handling, &zero, span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &is_handling, resume, refused, span));
  ir_builder_set_block(&ctx->builder, resume);
  KX_TRY(store_i64(status, ctx, &state->handling_error, zero, span));
  call(ctx, "bestof_err_clear", pb_ir_void(), nullptr, 0, span);
  // The handler runs with no TRY of the routine armed, as the failed
  // statement did; RESUME leaves the TRY blocks the handler opened.
  ir_value mark{};
  KX_TRY(entry_mark(status, ctx, span, &mark));
  restore_depth(ctx, mark, span);
  KX_TRY(rearm_on_error(status, ctx, span));
  if (label) {
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, label->block, span));
  } else {
    ir_basic_block* target = dispatch_block(status, ctx, retry ? &state->retry_dispatch : &state->next_dispatch);
    if (!target) return *status;
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, target, span));
  }
  ir_builder_set_block(&ctx->builder, refused);
  raise_resume_without_error(ctx, span);
  return comp_status_ok(status);
}

comp_status pb_lower_error_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                     const text_span* span) {
  string_view rest = pb_after_keyword(*line, "ERROR");
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, rest, *span, &value));
  ir_value number{};
  KX_TRY(pb_ensure_open_block(status, ctx));
  KX_TRY(pb_value_require_int_ir(status, ctx, &value, *span, &number));
  number = pb_as_i64(ctx, &number, span);
  ir_value args[2] = {number, pb_i64_const(0)};
  call(ctx, "bestof_err_set", pb_ir_void(), args, 2, span);
  call(ctx, "bestof_throw", pb_ir_void(), &number, 1, span);
  return comp_status_ok(status);
}

comp_status pb_lower_errclear_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                        const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  call(ctx, "bestof_err_clear", pb_ir_void(), nullptr, 0, span);
  return comp_status_ok(status);
}

// TRY arms a handler whose path is the CATCH block. The protected code
// pops it when it ends; an error pops it when it jumps to CATCH. CATCH
// and the protected code both go on in FINALLY, which goes on after END
// TRY. A TRY without CATCH goes on in FINALLY after an error too.
comp_status pb_lower_try_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  vector* frames = &pb_routine_state_of(ctx)->try_frames;
  if (pb_is_keyword_line(*line, "TRY")) {
    pb_routine_state* state = pb_routine_state_of(ctx);
    // The TRY's block takes the next serial when it is opened below.
    pb_try_frame frame{pb_new_label_block(ctx), pb_new_label_block(ctx), pb_new_label_block(ctx),
                       pb_new_label_block(ctx), PB_TRY_PROTECTED, static_cast<i64>(state->blocks_opened) + 1};
    if (!frame.try_block || !frame.catch_block || !frame.finally_block || !frame.end_block)
      return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC TRY blocks");
    state->arms_handlers = 1;
    ir_value entered{}, gosub_depth{};
    KX_TRY(pb_keep_gosub_depth(status, ctx, frame.catch_block, span, &gosub_depth));
    KX_TRY(pb_emit_pending_release(status, ctx, frame.catch_block, span));
    KX_TRY(armed_test(status, ctx, frame.tag, gosub_depth, frame.try_block, frame.catch_block, span, &entered));
    KX_TRY(vector_push(status, frames, &frame));
    return pb_blocks_open(status, ctx, pb_block_kind::try_block, span);
  }
  const bool catch_part = pb_is_keyword_line(*line, "CATCH") || pb_starts_with_i(*line, "CATCH ");
  const bool finally_part = pb_is_keyword_line(*line, "FINALLY");
  if (catch_part || finally_part)
    KX_TRY(pb_blocks_enter_part(status, ctx, pb_block_kind::try_block, catch_part ? "CATCH" : "FINALLY", span));
  else
    KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::try_block, span));
  pb_try_frame* frame = vector_get<pb_try_frame>(frames, frames->count - 1);
  ir_builder* b = &ctx->builder;
  // The part that ends here goes on in FINALLY; only the protected code
  // still has its handler armed.
  auto end_part = [&](ir_basic_block* target) { return leave_to(status, ctx, frame, target, span); };
  if (catch_part) {
    KX_TRY(end_part(frame->finally_block));
    frame->part = PB_TRY_CATCH;
    ir_builder_set_block(b, frame->catch_block);
    // CATCH name: the error's number goes into an integer variable (made
    // by its first use), array element or record field, as an assignment
    // stores it.
    string_view name = pb_after_keyword(*line, "CATCH");
    if (name.length == 0) return comp_status_ok(status);
    KX_TRY(pb_lib_check_target(status, ctx, name, pb_lib_takes_integer, "CATCH",
                               "keeps the error number in integer places", span));
    pb_value code = pb_lib_int_result(call(ctx, "bestof_exception_code", pb_ir_i64(), nullptr, 0, span));
    return pb_assign_lhs(status, ctx, &name, &code, span);
  }
  if (finally_part) {
    bool had_catch = frame->part == PB_TRY_CATCH;
    KX_TRY(end_part(frame->finally_block));
    if (!had_catch) {
      ir_builder_set_block(b, frame->catch_block);
      KX_TRY(leave_to(status, ctx, nullptr, frame->finally_block, span));
    }
    frame->part = PB_TRY_FINALLY;
    ir_builder_set_block(b, frame->finally_block);
    return comp_status_ok(status);
  }
  // END TRY: close every part that was not written.
  pb_try_part part = frame->part;
  KX_TRY(end_part(part == PB_TRY_FINALLY ? frame->end_block : frame->finally_block));
  if (part == PB_TRY_PROTECTED) {
    ir_builder_set_block(b, frame->catch_block);
    KX_TRY(leave_to(status, ctx, nullptr, frame->finally_block, span));
  }
  if (part != PB_TRY_FINALLY) {
    ir_builder_set_block(b, frame->finally_block);
    KX_TRY(leave_to(status, ctx, nullptr, frame->end_block, span));
  }
  ir_builder_set_block(b, frame->end_block);
  --frames->count;
  return comp_status_ok(status);
}

}  // namespace korvex
