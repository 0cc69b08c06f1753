// Jumps inside a routine and the ways of leaving it: labels, GOTO, GOSUB,
// RETURN, ON ... GOTO/GOSUB, EXIT FUNCTION/SUB and CALL. Every label is one
// IR block, made by whichever comes first, its definition or a jump to it.
// GOSUB keeps its return points on a stack at run time: a RETURN without a
// value goes back behind the GOSUB on top of it.
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"

#include <vector>

namespace korvex {

namespace {

// A jump into a block that already ended goes into a fresh unreachable
// block, so no instruction ever follows a terminator.
comp_status branch_to(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* target, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  return ir_builder_emit_branch(status, &ctx->builder, target, span);
}

comp_status emit_exit(comp_status* status, pb_lower_ctx* ctx, const ir_value* result, const text_span* span) {
  KX_TRY(pb_emit_string_var_cleanup(status, ctx, *span));
  KX_TRY(pb_emit_exit_hooks(status, ctx, *span));
  KX_TRY(pb_emit_gosub_release(status, ctx, span));
  return ir_builder_emit_return(status, &ctx->builder, 1, result, span);
}

}  // namespace

pb_label* pb_find_or_add_label(pb_lower_ctx* ctx, const string_view* name) {
  if (pb_label* found = pb_find_label(ctx, *name)) return found;
  vector* labels = &pb_routine_state_of(ctx)->labels;
  pb_label label{};
  label.name = pb_arena_sv(ctx->fe->module->arena, *name);
  label.block = pb_new_label_block(ctx);
  if (!label.block) return nullptr;
  comp_status s{};
  if (!comp_status_is_ok(vector_push(&s, labels, &label))) return nullptr;
  return vector_get<pb_label>(labels, labels->count - 1);
}

namespace {

}  // namespace

// The label of a jump, made when this is its first mention; the statement
// that first names it is kept for the report of a label never defined. A
// label is one name: text after it ("GOTO Done junk") is refused at that
// text, not reported as an undefined label of both words. The jump is
// noted for the label check with the TRY parts and FOR bodies it stands
// in; a GOTO inside TRY blocks goes through a block of its own, filled at
// the routine's end, which leaves the TRY blocks the label is not in.
comp_status pb_jump_label(comp_status* status, pb_lower_ctx* ctx, const string_view* label_text,
                          const text_span* span, pb_jump_kind kind, pb_label** out, ir_basic_block** target) {
  *out = nullptr;
  string_view text = pb_trim(*label_text);
  u64 end = 0;
  while (end < text.length && pb_is_ident_part(static_cast<u8>(text.data[end]))) ++end;
  string_view after = pb_trim(string_view{text.data + end, text.length - end});
  if (end > 0 && after.length > 0)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, after, *span), "a label is one name: nothing follows it",
                           after);
  string_view name{text.data, end > 0 ? end : text.length};
  pb_label* label = pb_find_or_add_label(ctx, &name);
  if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC label");
  if (label->first_use.file_id == 0 && !label->defined) label->first_use = *span;
  pb_routine_state* state = pb_routine_state_of(ctx);
  vector* jumps = &state->jumps;
  if (jumps->elem_size == 0) KX_TRY(vector_init(status, jumps, ctx->fe->module->arena, sizeof(pb_jump_row), 8));
  pb_jump_row jump{static_cast<u64>(label - vector_get<pb_label>(&state->labels, 0)), 0, 0,
                   name.length > 0 ? pb_span_of(ctx->fe, name, *span) : *span, kind, nullptr};
  // An error handler is reached from any statement of the routine: it
  // stands in no block, whatever block its ON ERROR line stands in.
  if (kind != pb_jump_kind::handler) KX_TRY(pb_blocks_note_path(status, ctx, &jump.path_start, &jump.path_count));
  if (kind == pb_jump_kind::go_to && state->try_frames.count > 0 && !(jump.trampoline = pb_new_label_block(ctx)))
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC GOTO");
  KX_TRY(vector_push(status, jumps, &jump));
  if (target) *target = jump.trampoline ? jump.trampoline : label->block;
  *out = label;
  return comp_status_ok(status);
}

comp_status pb_lower_goto(comp_status* status, pb_lower_ctx* ctx, const string_view* label_text,
                          const text_span* span) {
  pb_label* label = nullptr;
  ir_basic_block* target = nullptr;
  KX_TRY(pb_jump_label(status, ctx, label_text, span, pb_jump_kind::go_to, &label, &target));
  return branch_to(status, ctx, target, span);
}

namespace {

// Layout of the GOSUB stack's record in the frame, in 8-byte words: the
// pointer to the cells, the capacity, then the frame's own cells.
constexpr i64 kGosubCells = 0;
constexpr i64 kGosubCapacity = 8;
constexpr i64 kGosubFrameCells = 16;

// The run-time error a RETURN raises when no GOSUB is pending.
constexpr i64 kReturnWithoutGosub = 3;

ir_value word_at(pb_lower_ctx* ctx, const ir_value& base, i64 offset, const text_span* span) {
  ir_value address{}, at = pb_i64_const(offset);
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_gep(&address, &ctx->builder, &base, &at, &ptr, span);
  return address;
}

// The routine's GOSUB stack and its depth, made in the entry block on first
// use: the cells pointer at the frame's own cells, their number as the
// capacity, depth 0.
comp_status ensure_gosub_stack(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (state->gosub_depth.id != 0) return comp_status_ok(status);
  ir_type record_type{IR_TYPE_PTR, (PB_GOSUB_FRAME_DEPTH + 2) * 64, 0};
  ir_type i64 = pb_ir_i64();
  state->gosub_stack = pb_emit_entry_alloca(ctx, &record_type, span);
  state->gosub_depth = pb_emit_entry_alloca(ctx, &i64, span);
  if (state->gosub_stack.id == 0 || state->gosub_depth.id == 0)
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC GOSUB stack");
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, ctx->entry_block);
  ir_value cells = word_at(ctx, state->gosub_stack, kGosubFrameCells, span);
  ir_value capacity = pb_i64_const(PB_GOSUB_FRAME_DEPTH), zero = pb_i64_const(0);
  ir_value cells_word = word_at(ctx, state->gosub_stack, kGosubCells, span);
  ir_value capacity_word = word_at(ctx, state->gosub_stack, kGosubCapacity, span);
  comp_status s = ir_builder_emit_store(status, &ctx->builder, &cells_word, &cells, span);
  if (comp_status_is_ok(s)) s = ir_builder_emit_store(status, &ctx->builder, &capacity_word, &capacity, span);
  if (comp_status_is_ok(s)) s = ir_builder_emit_store(status, &ctx->builder, &state->gosub_depth, &zero, span);
  ir_builder_set_block(&ctx->builder, saved);
  return s;
}

// The cells one GOSUB takes: its number, and in a routine whose RETURN may
// leave a TRY the depth of the thread's TRY handlers where it was made. The
// frame's cells and every grown stack hold a whole number of GOSUBs.
i64 gosub_cells(const pb_routine_state* state) { return state->returns_leave_tries ? 2 : 1; }

// Address of the stack cell for a depth value: cells + depth * 8.
ir_value gosub_cell(pb_lower_ctx* ctx, const ir_value* depth, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  ir_type i64 = pb_ir_i64();
  ir_type ptr = pb_ir_ptr();
  ir_value cells{}, eight = pb_i64_const(8), offset{}, cell{};
  ir_value cells_word = word_at(ctx, state->gosub_stack, kGosubCells, span);
  ir_builder_emit_load(&cells, &ctx->builder, &cells_word, &ptr, span);
  ir_builder_emit_binary(&offset, &ctx->builder, IR_OP_MUL, &i64, depth, &eight, span);
  ir_builder_emit_gep(&cell, &ctx->builder, &cells, &offset, &ptr, span);
  return cell;
}

// Makes sure the stack has a cell at `depth`: when it is full the run time
// grows it; when it cannot (error 28, or no memory, raised there and not
// taken by a handler) the GOSUB is not made and control goes on at
// `refused`. Leaves the builder where the push goes on.
comp_status ensure_gosub_room(comp_status* status, pb_lower_ctx* ctx, const ir_value* depth,
                              ir_basic_block* refused, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  ir_builder* b = &ctx->builder;
  ir_basic_block* grow = pb_new_label_block(ctx);
  ir_basic_block* push = pb_new_label_block(ctx);
  if (!grow || !push) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC GOSUB blocks");
  ir_type i64 = pb_ir_i64();
  ir_value capacity{}, full{};
  ir_value capacity_word = word_at(ctx, state->gosub_stack, kGosubCapacity, span);
  ir_builder_emit_load(&capacity, b, &capacity_word, &i64, span);
  ir_builder_emit_cmp(&full, b, IR_OP_CMP_GE, depth, &capacity, span);
  KX_TRY(ir_builder_emit_cond_branch(status, b, &full, grow, push, span));
  ir_builder_set_block(b, grow);
  ir_value grown = pb_call_routine(ctx, "bestof_gosub_grow", i64, {state->gosub_stack}, span);
  ir_value zero = pb_i64_const(0), room{};
  ir_builder_emit_cmp(&room, b, IR_OP_CMP_NE, &grown, &zero, span);
  KX_TRY(ir_builder_emit_cond_branch(status, b, &room, push, refused, span));
  ir_builder_set_block(b, push);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lower_gosub(comp_status* status, pb_lower_ctx* ctx, const string_view* label_text,
                           const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  state->uses_gosub = 1;
  ir_basic_block* return_block = pb_new_label_block(ctx);
  if (!return_block) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC GOSUB block");
  pb_label* label = nullptr;
  KX_TRY(pb_jump_label(status, ctx, label_text, span, pb_jump_kind::go_sub, &label));
  KX_TRY(ensure_gosub_stack(status, ctx, span));
  KX_TRY(pb_ensure_open_block(status, ctx));
  // Push this GOSUB's number, then jump. The subroutine runs inside the TRY
  // blocks open here, so the jump keeps their handlers armed. Where a
  // RETURN may leave a TRY the depth of the thread's TRY handlers goes in
  // the next cell, for the RETURN to put back: a TRY the subroutine leaves
  // by its RETURN is left.
  ir_type i64 = pb_ir_i64();
  const auto cells = gosub_cells(state);
  ir_value depth{}, next_depth{}, step = pb_i64_const(cells);
  ir_builder_emit_load(&depth, &ctx->builder, &state->gosub_depth, &i64, span);
  KX_TRY(ensure_gosub_room(status, ctx, &depth, return_block, span));
  ir_value cell = gosub_cell(ctx, &depth, span);
  ir_value number = pb_i64_const(static_cast<long long>(state->gosub_returns.count));
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &cell, &number, span));
  if (cells > 1) {
    ir_value mark = pb_call_routine(ctx, "bestof_try_depth", i64, {}, span), mark_cell{}, eight = pb_i64_const(8);
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_gep(&mark_cell, &ctx->builder, &cell, &eight, &ptr, span);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &mark_cell, &mark, span));
  }
  ir_builder_emit_binary(&next_depth, &ctx->builder, IR_OP_ADD, &i64, &depth, &step, span);
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &state->gosub_depth, &next_depth, span));
  KX_TRY(vector_push(status, &state->gosub_returns, &return_block));
  KX_TRY(branch_to(status, ctx, label->block, span));
  ir_builder_set_block(&ctx->builder, return_block);
  return comp_status_ok(status);
}

comp_status pb_emit_gosub_release(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (!state->uses_gosub) return comp_status_ok(status);
  KX_TRY(ensure_gosub_stack(status, ctx, span));
  pb_call_routine(ctx, "bestof_gosub_release", pb_ir_void(), {state->gosub_stack}, span);
  return comp_status_ok(status);
}

comp_status pb_keep_gosub_depth(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* handler,
                                const text_span* span, ir_value* kept) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  *kept = pb_i64_const(0);
  if (!state->uses_gosub) return comp_status_ok(status);
  KX_TRY(ensure_gosub_stack(status, ctx, span));
  ir_type i64 = pb_ir_i64();
  ir_builder_emit_load(kept, &ctx->builder, &state->gosub_depth, &i64, span);
  // The handler's record kept it: the depth of this activation, also when
  // a GOSUB made from inside the TRY ran the same TRY again meanwhile.
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, handler);
  ir_value depth = pb_call_routine(ctx, "bestof_try_kept", i64, {}, span);
  comp_status s = ir_builder_emit_store(status, &ctx->builder, &state->gosub_depth, &depth, span);
  ir_builder_set_block(&ctx->builder, saved);
  return s;
}

comp_status pb_finish_gosub_dispatch(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  ir_basic_block* dispatch = state->gosub_dispatch;
  if (!dispatch || pb_block_terminated(dispatch) || state->gosub_returns.count == 0) return comp_status_ok(status);
  ir_basic_block* saved = ctx->builder.block;
  ir_builder* b = &ctx->builder;
  ir_builder_set_block(b, dispatch);
  ir_type i64 = pb_ir_i64();
  const auto cells = gosub_cells(state);
  ir_value depth{}, step = pb_i64_const(cells), popped{}, number{};
  ir_builder_emit_load(&depth, b, &state->gosub_depth, &i64, span);
  ir_builder_emit_binary(&popped, b, IR_OP_SUB, &i64, &depth, &step, span);
  KX_TRY(ir_builder_emit_store(status, b, &state->gosub_depth, &popped, span));
  ir_value cell = gosub_cell(ctx, &popped, span);
  ir_builder_emit_load(&number, b, &cell, &i64, span);
  if (cells > 1) {
    // The TRY handlers armed since the GOSUB go: TRY blocks the RETURN
    // leaves are left.
    ir_value mark_cell{}, mark{}, eight = pb_i64_const(8);
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_gep(&mark_cell, b, &cell, &eight, &ptr, span);
    ir_builder_emit_load(&mark, b, &mark_cell, &i64, span);
    pb_call_routine(ctx, "bestof_try_restore", pb_ir_void(), {mark}, span);
  }
  u64 count = state->gosub_returns.count;
  for (u64 i = 0; i + 1 < count; ++i) {
    ir_basic_block* target = *vector_get<ir_basic_block*>(&state->gosub_returns, i);
    ir_value constant = pb_i64_const(static_cast<long long>(i)), equal{};
    ir_builder_emit_cmp(&equal, b, IR_OP_CMP_EQ, &number, &constant, span);
    ir_basic_block* next = pb_new_label_block(ctx);
    if (!next) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC GOSUB dispatch");
    KX_TRY(ir_builder_emit_cond_branch(status, b, &equal, target, next, span));
    ir_builder_set_block(b, next);
  }
  ir_basic_block* last = *vector_get<ir_basic_block*>(&state->gosub_returns, count - 1);
  KX_TRY(ir_builder_emit_branch(status, b, last, span));
  ir_builder_set_block(b, saved);
  return comp_status_ok(status);
}

comp_status pb_lower_label(comp_status* status, pb_lower_ctx* ctx, const string_view* name, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  // A macro's label is defined in the routine that uses the macro, under
  // its own name, so the routine's jumps reach it. A second use in the
  // routine would define it again: MACROTEMP gives each use its own.
  const bool in_macro = state && state->macro_depth > 0;
  if (const pb_label* earlier = pb_find_label(ctx, *name); in_macro && earlier && earlier->defined_by_macro) {
    if (!pb_sv_ieq(earlier->macro, state->macro_name)) {
      // Two macros that define one label: each use would jump to the first.
      std::string both = std::string(earlier->macro.data, earlier->macro.length) + " and " +
                         std::string(state->macro_name.data, state->macro_name.length);
      return pb_report_named(status, ctx, *span,
                             "the label is defined by two macros, " + both + ": a label names one place of a routine",
                             *name);
    }
    return pb_report_named(status, ctx, *span, "a label in a MACRO used twice in one routine needs MACROTEMP", *name);
  }
  // A label named like a statement keyword, or defined twice, would leave
  // its jumps going somewhere else than written (a doubled label's block
  // jumps to itself).
  if (state && state->names) {
    bool refused = false;
    KX_TRY(pb_define_name(status, ctx->fe, state->names,
                          pb_named{*name, pb_definition::label, *span, state->definition_line}, &refused));
    if (refused) return comp_status_fail(status, STATUS_REPORTED, "label refused");
  }
  pb_label* label = pb_find_or_add_label(ctx, name);
  if (!label) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC label");
  label->defined = 1;
  label->defined_by_macro = in_macro ? 1 : 0;
  label->macro = in_macro ? state->macro_name : string_view{};
  KX_TRY(pb_note_label(status, ctx, label));
  ir_basic_block* block = label->block;
  if (ctx->builder.block && !pb_block_terminated(ctx->builder.block))
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, block, span));
  ir_builder_set_block(&ctx->builder, block);
  // Control can reach a label from any jump: nothing known before holds.
  pb_forget_known_values(ctx);
  return comp_status_ok(status);
}

namespace {

// RETURN without a value goes back behind the GOSUB on top of the run-time
// stack. With none pending it raises error 3 (RETURN without GOSUB) and
// the program goes on after it, as after any other error.
comp_status return_from_gosub(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  KX_TRY(pb_ensure_open_block(status, ctx));
  if (state->uses_gosub) {
    KX_TRY(ensure_gosub_stack(status, ctx, span));
    if (!state->gosub_dispatch) state->gosub_dispatch = pb_new_label_block(ctx);
    ir_basic_block* unpaired = pb_new_label_block(ctx);
    if (!state->gosub_dispatch || !unpaired) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC RETURN blocks");
    ir_type i64 = pb_ir_i64();
    ir_value depth{}, zero = pb_i64_const(0), none{};
    ir_builder_emit_load(&depth, &ctx->builder, &state->gosub_depth, &i64, span);
    ir_builder_emit_cmp(&none, &ctx->builder, IR_OP_CMP_EQ, &depth, &zero, span);
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &none, unpaired, state->gosub_dispatch, span));
    ir_builder_set_block(&ctx->builder, unpaired);
  }
  pb_call_routine(ctx, "bestof_throw", pb_ir_void(), {pb_i64_const(kReturnWithoutGosub)}, span);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lower_return(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view rest = pb_after_keyword(*line, "RETURN");
  if (rest.length == 0) return return_from_gosub(status, ctx, span);
  // RETURN with a value leaves a FUNCTION with it; a SUB has no value to
  // give, and the value would be dropped.
  if (ctx->routine && ctx->routine->is_sub)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, rest, *span),
                           "a SUB returns no value: RETURN with a value leaves a FUNCTION", rest);
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, rest, *span, &value));
  ir_value result{};
  KX_TRY(pb_routine_result(status, ctx, &value, span, &result));
  return emit_exit(status, ctx, &result, span);
}

comp_status pb_lower_exit_function(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                   const text_span* span) {
  // EXIT SUB leaves a SUB and EXIT FUNCTION a FUNCTION: in the other kind
  // of routine the word names a routine the line is not in.
  bool names_sub = pb_is_keyword_line(*line, "EXIT SUB");
  if (ctx->routine && names_sub != (ctx->routine->is_sub != 0))
    return pb_report_named(status, ctx, *span, names_sub ? "EXIT SUB in a FUNCTION" : "EXIT FUNCTION in a SUB",
                           ctx->routine->name);
  ir_value result{};
  KX_TRY(pb_routine_result(status, ctx, nullptr, span, &result));
  return emit_exit(status, ctx, &result, span);
}

comp_status pb_lower_on_goto_or_gosub(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                      const text_span* span, u8 is_gosub) {
  const char* keyword = is_gosub ? "GOSUB" : "GOTO";
  u64 at = pb_find_keyword_top(*text, keyword);
  if (at == PB_NPOS)
    return pb_diag_fn(status, ctx, *span, is_gosub ? "ON expr GOSUB requires GOSUB" : "ON expr GOTO requires GOTO");
  string_view selector_text = pb_trim(string_view{text->data, at});
  u64 after = at + (is_gosub ? 5 : 4);
  string_view list = pb_trim(string_view{text->data + after, text->length - after});
  pb_value selector{};
  KX_TRY(pb_eval_expr(status, ctx, selector_text, *span, &selector));

  // The items of the list, numbered from 1: ON 1 GOTO A, B goes to A.
  // Each names a label: an empty one (a comma with no label before or
  // after it) would be a number that jumps nowhere, and is refused at its
  // comma.
  if (list.length == 0)
    return pb_report_named(status, ctx, *span, "ON takes the list of labels to jump to after", sv(keyword));
  std::vector<string_view> items;
  for (string_view rest = list;;) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view item = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    if (item.length == 0) {
      // The comma after the empty item, or for the last one the comma before it.
      string_view at = comma != PB_NPOS ? string_view{rest.data + comma, 1} : string_view{rest.data - 1, 1};
      return pb_report_named(status, ctx, pb_span_of(ctx->fe, at, *span),
                             is_gosub ? "ON GOSUB: a label is missing at this comma of the list"
                                      : "ON GOTO: a label is missing at this comma of the list",
                             at);
    }
    items.push_back(item);
    if (comma == PB_NPOS) break;
    rest = string_view{rest.data + comma + 1, rest.length - comma - 1};
  }
  auto jump = [&](string_view item) {
    return is_gosub ? pb_lower_gosub(status, ctx, &item, span) : pb_lower_goto(status, ctx, &item, span);
  };

  if (selector.is_int_const) {
    // Every item is read as the run-time form reads it, the ones the
    // selector passes over too: each names a label of the routine that the
    // jump may reach.
    i64 number = selector.int_value;
    const u64 picked = number >= 1 && static_cast<u64>(number) <= items.size() ? static_cast<u64>(number) : 0;
    for (u64 k = 0; k < items.size(); ++k) {
      pb_label* named = nullptr;
      if (k + 1 != picked)
        KX_TRY(pb_jump_label(status, ctx, &items[k], span, is_gosub ? pb_jump_kind::go_sub : pb_jump_kind::go_to,
                             &named));
    }
    return picked ? jump(items[picked - 1]) : comp_status_ok(status);
  }

  ir_value chosen{};
  KX_TRY(pb_value_require_int_ir(status, ctx, &selector, *span, &chosen));
  KX_TRY(pb_release_used_text(status, ctx, &selector, &selector.ir, *span));  // a VARIANT made for it
  ir_type int64 = pb_ir_i64();
  if (chosen.type.kind != IR_TYPE_I64) {
    ir_value wide{};
    ir_builder_emit_cast(&wide, &ctx->builder, &chosen, &int64, span);
    chosen = wide;
  }
  ir_basic_block* end = pb_new_label_block(ctx);
  if (!end) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC ON blocks");
  for (u64 k = 0; k < items.size(); ++k) {
    string_view item = items[k];
    i64 item_number = static_cast<i64>(k) + 1;
    ir_value constant{}, equal{};
    ir_value_make_const_int(&constant, &int64, item_number);
    KX_TRY(pb_ensure_open_block(status, ctx));
    ir_builder_emit_cmp(&equal, &ctx->builder, IR_OP_CMP_EQ, &chosen, &constant, span);
    ir_basic_block* item_block = pb_new_label_block(ctx);
    ir_basic_block* next_test = pb_new_label_block(ctx);
    if (!item_block || !next_test) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC ON blocks");
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &equal, item_block, next_test, span));
    ir_builder_set_block(&ctx->builder, item_block);
    KX_TRY(jump(item));
    if (is_gosub) KX_TRY(branch_to(status, ctx, end, span));
    ir_builder_set_block(&ctx->builder, next_test);
  }
  KX_TRY(branch_to(status, ctx, end, span));
  ir_builder_set_block(&ctx->builder, end);
  return comp_status_ok(status);
}

comp_status pb_lower_call_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                    const text_span* span) {
  string_view rest = pb_after_keyword(*line, "CALL");
  if (rest.length == 0) return pb_diag_fn(status, ctx, *span, "CALL requires routine name");
  KX_TRY(pb_ensure_open_block(status, ctx));
  // CALL Name without parentheses calls a SUB with no arguments; CALL
  // Name(arguments) calls the program's routine Name even where a builtin
  // has that name.
  u64 open = pb_find_char_top(rest, '(');
  string_view name = pb_trim(open == PB_NPOS ? rest : string_view{rest.data, open});
  // "CALL Foo 1": the arguments of CALL stand in parentheses.
  string_view after_name = rest;
  string_view first = pb_scan_ident(&after_name);
  after_name = pb_trim(after_name);
  if (after_name.length > 0 && after_name.data[0] != '(' && pb_find_function(ctx->fe, first))
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, after_name, *span),
                           "CALL takes the arguments in parentheses: CALL Name(arguments)", after_name);
  if (pb_routine* routine = pb_find_function(ctx->fe, name)) {
    const u64 close = open == PB_NPOS ? PB_NPOS : pb_find_closing_paren(rest, open);
    // The call ends at its closing parenthesis: a word after it is what
    // the statement left.
    if (close != PB_NPOS && close + 1 < rest.length) {
      string_view left = pb_trim(string_view{rest.data + close + 1, rest.length - close - 1});
      if (pb_begins_word(left)) return pb_check_statement_end(status, ctx->fe, *span, left);
    }
    bool whole = open == PB_NPOS || pb_find_closing_paren(rest, open) == rest.length - 1;
    if (whole) {
      // Only a call whose closing parenthesis ends the line has an argument
      // text between the parentheses.
      string_view arguments =
          open == PB_NPOS ? string_view{} : pb_trim(string_view{rest.data + open + 1, rest.length - open - 2});
      KX_TRY(pb_emit_routine_call(status, ctx, routine->name, arguments, *span));
      pb_forget_known_values(ctx);
      return comp_status_ok(status);
    }
  }
  pb_value ignored{};
  return pb_eval_expr(status, ctx, rest, *span, &ignored);
}

}  // namespace korvex
