// Block statements and loops: IF/ELSEIF/ELSE/END IF, WHILE/WEND, DO/LOOP,
// EXIT and ITERATE, FOR/NEXT. Each open block is an entry of the routine's
// stack of blocks (pb_blocks.h), and IF and FOR keep a frame of their own; a
// statement that closes or continues a block adds its branch only when the
// current block has no terminator yet.
#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/basic/pb_call_abi.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_pointer.h"

namespace korvex {

namespace {

template <typename T>
T* top(vector* frames) {
  return frames->count ? vector_get<T>(frames, frames->count - 1) : nullptr;
}

void pop(vector* frames) {
  if (frames->count) --frames->count;
}

ir_builder* builder_of(pb_lower_ctx* ctx) { return &ctx->builder; }

// Branches from the current block to `target` unless it already ends in a
// terminator.
comp_status branch_if_open(comp_status* status, pb_lower_ctx* ctx, ir_basic_block* target, const text_span* span) {
  if (pb_block_terminated(ctx->builder.block)) return comp_status_ok(status);
  return ir_builder_emit_branch(status, &ctx->builder, target, span);
}

comp_status eval_condition(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                           ir_value* out) {
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, text, *span, &value));
  KX_TRY(pb_truthy_ir(status, ctx, &value, *span, out));
  return pb_release_used_text(status, ctx, &value, &value.ir, *span);  // a VARIANT made for the test
}

string_view slice(string_view text, u64 from, u64 to) { return string_view{text.data + from, to - from}; }

// Position of a top-level "ELSE " in the tail of a single-line IF. ELSE
// must start a word ("myelse = 5" holds no ELSE), and the ELSE of a
// statement's own keyword ("CASE ELSE" of a SELECT on the line) is not
// the IF's.
u64 find_single_line_else(string_view tail) {
  u64 statement = 0;  // where the statement holding the byte begins
  return pb_scan_find(tail, [&](u64 i, const pb_scan_state& s) {
    if (s.parens > 0) return false;
    if (tail.data[i] == ':') statement = i + 1;
    if (i > 0 && pb_is_ident_part(static_cast<u8>(tail.data[i - 1]))) return false;
    return pb_starts_with_i(string_view{tail.data + i, tail.length - i}, "ELSE ") &&
           !pb_is_many_word_keyword(slice(tail, statement, i + 4));
  });
}

// A THEN or ELSE part that begins with REM is a comment to the line's end.
bool is_comment(string_view part) { return pb_starts_with_keyword(part, "REM"); }

// True when one of the statements of `text` is a single-line IF: an ELSE
// after it belongs to that inner IF.
bool holds_single_line_if(string_view text) {
  while (text.length > 0)
    if (pb_starts_with_keyword(pb_take_statement(&text), "IF")) return true;
  return false;
}
string_view tail_after(string_view text, u64 from) {
  return from >= text.length ? string_view{text.data + text.length, 0}
                             : string_view{text.data + from, text.length - from};
}

// The statements of a single-line IF's THEN or ELSE part, or of a
// single-line ELSEIF: the line holds them as a block of their own, so a
// block they open is closed on the line and they close none opened before.
comp_status lower_line_part(comp_status* status, pb_lower_ctx* ctx, string_view part, const text_span* span) {
  KX_TRY(pb_blocks_open(status, ctx, pb_block_kind::line_if, span));
  if (!is_comment(part)) KX_TRY(pb_lower_statements(status, ctx, part, span));
  return pb_blocks_close_line(status, ctx, span);
}

}  // namespace

// ---------------------------------------------------------------------------
// IF
// ---------------------------------------------------------------------------

comp_status pb_lower_if(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  string_view text = pb_after_keyword(*line, "IF");
  u64 then = pb_find_keyword_top(text, "THEN");
  if (then == PB_NPOS) return pb_diag_fn(status, ctx, *span, "IF requires THEN");
  string_view condition = pb_trim(slice(text, 0, then));
  string_view tail = pb_trim(tail_after(text, then + 4));
  u64 else_at = is_comment(tail) ? PB_NPOS : find_single_line_else(tail);
  string_view then_part = tail;
  string_view else_part{};
  bool has_else = else_at != PB_NPOS && !holds_single_line_if(slice(tail, 0, else_at));
  if (has_else) {
    then_part = pb_trim(slice(tail, 0, else_at));
    else_part = pb_trim(tail_after(tail, else_at + 4));
  }
  ir_basic_block* then_block = pb_new_block(ctx, "pb_if_then");
  ir_basic_block* else_block = pb_new_block(ctx, "pb_if_else");
  // A single-line IF without ELSE ends in its false edge's block; the others
  // need a block of their own to join in.
  const bool single_without_else = !has_else && then_part.length > 0;
  ir_basic_block* end_block = single_without_else ? else_block : pb_new_block(ctx, "pb_if_end");
  if (!then_block || !else_block || !end_block) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC IF blocks");
  ir_value cond{};
  KX_TRY(pb_control_test(status, ctx, span, else_block,
                         [&] { return eval_condition(status, ctx, condition, span, &cond); }));
  KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &cond, then_block, else_block, span));
  ir_builder_set_block(builder_of(ctx), then_block);
  if (!has_else && then_part.length == 0) {
    pb_if_frame frame{else_block, end_block, 0};
    KX_TRY(vector_push(status, &state->if_frames, &frame));
    return pb_blocks_open(status, ctx, pb_block_kind::if_block, span);
  }
  if (then_part.length > 0) KX_TRY(lower_line_part(status, ctx, then_part, span));
  KX_TRY(branch_if_open(status, ctx, end_block, span));
  if (single_without_else) {
    ir_builder_set_block(builder_of(ctx), end_block);
    return comp_status_ok(status);
  }
  ir_builder_set_block(builder_of(ctx), else_block);
  if (has_else && else_part.length > 0) KX_TRY(lower_line_part(status, ctx, else_part, span));
  KX_TRY(branch_if_open(status, ctx, end_block, span));
  ir_builder_set_block(builder_of(ctx), end_block);
  return comp_status_ok(status);
}

namespace {

// Ends the branch being lowered and makes current the path on which every
// condition of the frame so far was false: its else block, or, after a
// single-line ELSEIF, the block its following lines went on in.
comp_status enter_false_path(comp_status* status, pb_lower_ctx* ctx, pb_if_frame* frame, const text_span* span) {
  if (frame->on_false_path) {
    frame->on_false_path = 0;
    return pb_ensure_open_block(status, ctx);
  }
  KX_TRY(branch_if_open(status, ctx, frame->end_block, span));
  ir_builder_set_block(builder_of(ctx), frame->else_block);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lower_else(comp_status* status, pb_lower_ctx* ctx, const string_view*, const text_span* span) {
  KX_TRY(pb_blocks_enter_part(status, ctx, pb_block_kind::if_block, "ELSE", span));
  return enter_false_path(status, ctx, top<pb_if_frame>(&pb_routine_state_of(ctx)->if_frames), span);
}

comp_status pb_lower_elseif(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view text = pb_after_keyword(*line, "ELSEIF");
  u64 then = pb_find_keyword_top(text, "THEN");
  KX_TRY(pb_blocks_enter_part(status, ctx, pb_block_kind::if_block, "ELSEIF", span));
  pb_if_frame* frame = top<pb_if_frame>(&pb_routine_state_of(ctx)->if_frames);
  if (then == PB_NPOS) return pb_diag_fn(status, ctx, *span, "ELSEIF requires THEN");
  KX_TRY(enter_false_path(status, ctx, frame, span));
  string_view condition = pb_trim(slice(text, 0, then));
  string_view tail = pb_trim(tail_after(text, then + 4));
  ir_basic_block* then_block = pb_new_block(ctx, "pb_elseif_then");
  ir_basic_block* else_block = pb_new_block(ctx, "pb_elseif_else");
  if (!then_block || !else_block) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC ELSEIF blocks");
  ir_value cond{};
  KX_TRY(pb_control_test(status, ctx, span, else_block,
                         [&] { return eval_condition(status, ctx, condition, span, &cond); }));
  KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &cond, then_block, else_block, span));
  // The evaluation may have grown the frame vector's storage: find it again.
  frame = top<pb_if_frame>(&pb_routine_state_of(ctx)->if_frames);
  frame->else_block = else_block;
  ir_builder_set_block(builder_of(ctx), then_block);
  if (tail.length > 0) {
    ir_basic_block* end_block = frame->end_block;
    vector* frames = &pb_routine_state_of(ctx)->if_frames;
    u64 index = frames->count - 1;
    KX_TRY(lower_line_part(status, ctx, tail, span));
    KX_TRY(branch_if_open(status, ctx, end_block, span));
    ir_builder_set_block(builder_of(ctx), else_block);
    // The tail may have grown the frame vector: find the frame by its place.
    if (index < frames->count) vector_get<pb_if_frame>(frames, index)->on_false_path = 1;
  }
  return comp_status_ok(status);
}

comp_status pb_lower_end_if(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::if_block, span));
  vector* frames = &pb_routine_state_of(ctx)->if_frames;
  pb_if_frame f = *top<pb_if_frame>(frames);
  KX_TRY(branch_if_open(status, ctx, f.end_block, span));
  if (!pb_block_terminated(f.else_block)) {
    ir_builder_set_block(builder_of(ctx), f.else_block);
    KX_TRY(ir_builder_emit_branch(status, builder_of(ctx), f.end_block, span));
  }
  ir_builder_set_block(builder_of(ctx), f.end_block);
  pop(frames);
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// WHILE/WEND, DO/LOOP, EXIT, ITERATE
// ---------------------------------------------------------------------------

comp_status pb_lower_while(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view condition = pb_after_keyword(*line, "WHILE");
  ir_basic_block* cond_block = pb_new_block(ctx, "pb_while_cond");
  ir_basic_block* body = pb_new_block(ctx, "pb_while_body");
  ir_basic_block* end = pb_new_block(ctx, "pb_while_end");
  if (!cond_block || !body || !end) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC WHILE blocks");
  KX_TRY(ir_builder_emit_branch(status, builder_of(ctx), cond_block, span));
  ir_builder_set_block(builder_of(ctx), cond_block);
  ir_value cond{};
  KX_TRY(pb_control_test(status, ctx, span, end, [&] { return eval_condition(status, ctx, condition, span, &cond); }));
  KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &cond, body, end, span));
  KX_TRY(pb_blocks_open(status, ctx, pb_block_kind::while_loop, span, {body, cond_block, end}));
  ir_builder_set_block(builder_of(ctx), body);
  return comp_status_ok(status);
}

comp_status pb_lower_wend(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  pb_open_block loop{};
  KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::while_loop, span, &loop));
  KX_TRY(branch_if_open(status, ctx, loop.exits.continue_block, span));
  ir_builder_set_block(builder_of(ctx), loop.exits.end_block);
  return comp_status_ok(status);
}

namespace {

// What follows DO or LOOP: nothing, or WHILE or UNTIL and a condition.
// Any other text (a misspelt WHILE) is refused: ignored, it would leave a
// loop that never ends.
comp_status loop_test_words(comp_status* status, pb_lower_ctx* ctx, string_view rest, bool on_do,
                            const text_span* span, bool* is_while, bool* is_until) {
  *is_while = pb_starts_with_keyword(rest, "WHILE");
  *is_until = !*is_while && pb_starts_with_keyword(rest, "UNTIL");
  bool condition = (*is_while || *is_until) && pb_after_keyword(rest, *is_until ? "UNTIL" : "WHILE").length > 0;
  if (rest.length == 0 || condition) return comp_status_ok(status);
  // DO and LOOP alone are whole statements: the text is what they left.
  return pb_check_statement_end(status, ctx->fe, *span, rest,
                                on_do ? "DO takes WHILE or UNTIL and a condition"
                                      : "LOOP takes WHILE or UNTIL and a condition");
}

}  // namespace

comp_status pb_lower_do(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view rest = pb_trim(pb_after_keyword(*line, "DO"));
  bool is_while = false, is_until = false;
  KX_TRY(loop_test_words(status, ctx, rest, true, span, &is_while, &is_until));
  ir_basic_block* end = pb_new_block(ctx, "pb_do_end");
  ir_basic_block* body = nullptr;
  ir_basic_block* next = nullptr;  // where the next pass is decided
  if (is_while || is_until) {
    string_view condition = pb_after_keyword(rest, is_until ? "UNTIL" : "WHILE");
    next = pb_new_block(ctx, "pb_do_cond");
    body = pb_new_block(ctx, "pb_do_body");
    if (!end || !next || !body) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC DO blocks");
    KX_TRY(ir_builder_emit_branch(status, builder_of(ctx), next, span));
    ir_builder_set_block(builder_of(ctx), next);
    ir_value cond{};
    KX_TRY(pb_control_test(status, ctx, span, end, [&] { return eval_condition(status, ctx, condition, span, &cond); }));
    ir_basic_block* on_true = is_until ? end : body;
    ir_basic_block* on_false = is_until ? body : end;
    KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &cond, on_true, on_false, span));
  } else {
    body = pb_new_block(ctx, "pb_do_body");
    next = pb_new_block(ctx, "pb_do_continue");
    if (!end || !body || !next) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC DO blocks");
    KX_TRY(ir_builder_emit_branch(status, builder_of(ctx), body, span));
  }
  KX_TRY(pb_blocks_open(status, ctx, pb_block_kind::do_loop, span, {body, next, end}));
  ir_builder_set_block(builder_of(ctx), body);
  return comp_status_ok(status);
}

comp_status pb_lower_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view rest = pb_trim(pb_after_keyword(*line, "LOOP"));
  pb_open_block loop{};
  KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::do_loop, span, &loop));
  const pb_block_exits f = loop.exits;
  bool is_while = false, is_until = false;
  KX_TRY(loop_test_words(status, ctx, rest, false, span, &is_while, &is_until));
  // A loop that tests at its DO WHILE, DO UNTIL or WHILE line has no place
  // for a second test: the LOOP line's would never be made.
  if ((is_while || is_until) && pb_block_terminated(f.continue_block))
    return pb_report_named(status, ctx, *span, "LOOP cannot test a loop that tests at its DO or WHILE line", rest);
  KX_TRY(branch_if_open(status, ctx, f.continue_block, span));
  ir_builder_set_block(builder_of(ctx), f.continue_block);
  if (!pb_block_terminated(f.continue_block)) {
    if (is_while || is_until) {
      ir_value cond{};
      string_view condition = pb_after_keyword(rest, is_until ? "UNTIL" : "WHILE");
      KX_TRY(pb_control_test(status, ctx, span, f.end_block,
                             [&] { return eval_condition(status, ctx, condition, span, &cond); }));
      ir_basic_block* on_true = is_until ? f.end_block : f.body_block;
      ir_basic_block* on_false = is_until ? f.body_block : f.end_block;
      KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &cond, on_true, on_false, span));
    } else {
      KX_TRY(ir_builder_emit_branch(status, builder_of(ctx), f.body_block, span));
    }
  }
  ir_builder_set_block(builder_of(ctx), f.end_block);
  return comp_status_ok(status);
}

namespace {

bool is_for_loop(pb_block_kind kind) { return kind == pb_block_kind::for_loop; }
bool is_do_loop(pb_block_kind kind) { return kind == pb_block_kind::do_loop; }
bool is_while_loop(pb_block_kind kind) { return kind == pb_block_kind::while_loop; }
bool is_condition_loop(pb_block_kind kind) { return is_do_loop(kind) || is_while_loop(kind); }
bool is_select_block(pb_block_kind kind) { return kind == pb_block_kind::select_block; }

// The words after EXIT and ITERATE, the kinds of block each reaches and what
// they are called. LOOP reaches the innermost DO or WHILE; DO and WHILE
// reach their own kind only.
struct loop_word {
  const char* word;
  bool (*reaches)(pb_block_kind);
  const char* opener;
};
constexpr loop_word kLoopWords[] = {
    {"FOR", is_for_loop, "FOR"},
    {"DO", is_do_loop, "DO"},
    {"LOOP", is_condition_loop, "DO or WHILE"},
    {"WHILE", is_while_loop, "WHILE"},
    {"SELECT", is_select_block, "SELECT"},
};

// EXIT and ITERATE share one shape: find the innermost open block of the
// kind the line names, jump to its end (EXIT) or to where its next pass is
// decided (ITERATE), and open a fresh block for whatever follows on later
// lines. A SELECT has no next pass.
comp_status jump_out_of_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span,
                             bool iterate) {
  const char* verb = iterate ? "ITERATE" : "EXIT";
  string_view target = pb_after_keyword(*line, verb);
  const loop_word* named = nullptr;
  for (const loop_word& row : kLoopWords)
    if (pb_starts_with_keyword(target, row.word)) named = &row;
  // A word that names no block it reaches is refused as a missing one is,
  // naming what was written; text after the block's word is refused at it.
  if (!named || (iterate && named->reaches == is_select_block))
    return pb_report_named(status, ctx, target.length > 0 ? pb_span_of(ctx->fe, target, *span) : *span,
                           iterate ? "ITERATE names the loop it continues: FOR, DO, LOOP or WHILE"
                                   : "EXIT names the block it leaves: FOR, DO, LOOP, WHILE, SELECT, SUB or FUNCTION",
                           target.length > 0 ? target : sv(verb));
  KX_TRY(pb_check_statement_end(status, ctx->fe, *span, pb_after_keyword(target, named->word),
                                std::string(verb) + " " + named->word + " takes nothing after it"));
  const pb_open_block* block = pb_blocks_innermost(ctx, named->reaches);
  if (!block) {
    std::string message = std::string(verb) + " " + named->word + " without " + named->opener;
    return pb_diag_fn_text(status, ctx, *span,
                           pb_arena_sv(ctx->fe->module->arena, string_view{message.data(), message.size()}));
  }
  const pb_block_exits exits = block->exits;
  // Leaving TRY blocks that started inside the block pops their handlers.
  if (ctx->builder.block && !pb_block_terminated(ctx->builder.block)) pb_emit_try_exits(ctx, block->try_depth, span);
  KX_TRY(branch_if_open(status, ctx, iterate ? exits.continue_block : exits.end_block, span));
  return pb_ensure_open_block(status, ctx);
}

}  // namespace

comp_status pb_lower_exit_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                               const text_span* span) {
  return jump_out_of_loop(status, ctx, line, span, false);
}

comp_status pb_lower_iterate_loop(comp_status* status, pb_lower_ctx* ctx, const string_view* line,
                                  const text_span* span) {
  return jump_out_of_loop(status, ctx, line, span, true);
}

// ---------------------------------------------------------------------------
// FOR / NEXT
// ---------------------------------------------------------------------------

namespace {

void forget(pb_var* var) {
  var->has_const_int = 0;
  var->has_const_float = 0;
  var->has_const_text = 0;
}

// The loop's limit, evaluated now and kept in a slot of the routine in the
// form the counter is compared in: an f64, a scaled CUR amount or an i64.
// The slot starts at 0, so a jump into the loop's body reads no stale value.
comp_status for_limit(comp_status* status, pb_lower_ctx* ctx, string_view text, bool is_float, bool cur,
                      const text_span* span, ir_value* slot) {
  pb_value value{};
  KX_TRY(pb_eval_expr(status, ctx, text, *span, &value));
  ir_value limit{};
  if (is_float) {
    KX_TRY(pb_value_require_float_ir(status, ctx, &value, *span, &limit));
  } else {
    KX_TRY(cur ? pb_value_require_cur_ir(status, ctx, &value, *span, &limit)
               : pb_value_require_int_ir(status, ctx, &value, *span, &limit));
    limit = pb_as_i64(ctx, &limit, span);
  }
  KX_TRY(pb_release_used_text(status, ctx, &value, &value.ir, *span));  // a VARIANT made for the limit
  ir_type type = is_float ? pb_ir_f64() : pb_ir_i64();
  *slot = pb_emit_entry_alloca(ctx, &type, span);
  if (slot->id == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC FOR limit");
  ir_value zero{};
  if (is_float) {
    ir_value_make_const_float(&zero, &type, 0.0);
  } else {
    zero = pb_i64_const(0);
  }
  ir_basic_block* saved = ctx->builder.block;
  ir_builder_set_block(builder_of(ctx), ctx->entry_block);
  comp_status zeroed = ir_builder_emit_store(status, builder_of(ctx), slot, &zero, span);
  ir_builder_set_block(builder_of(ctx), saved);
  KX_TRY(zeroed);
  return ir_builder_emit_store(status, builder_of(ctx), slot, &limit, span);
}

// The counter's value as the loop counts it: what its place holds, or for
// a counter whose place is narrower than the count (a BYREF BYTE
// parameter's 1 byte) the count kept beside it while the place still holds
// the count cut to its width. The count goes on past the kind's top as it
// does in a routine's own 8-byte slot, and a value the body stores into the
// counter is taken up.
ir_value read_counter(pb_lower_ctx* ctx, const pb_var* var, const pb_for_frame& frame, const ir_value& address,
                      text_span span) {
  ir_value held = pb_load_var_place(ctx, var, address, span);
  if (frame.count_slot.id == 0) return held;
  ir_type i64 = pb_ir_i64();
  ir_value count = pb_load(ctx, frame.count_slot, i64, span);
  ir_value cut = pb_emit_wrap_to_kind(ctx, var->type.kind, count, span), same{}, kept{}, lost{}, counted{};
  ir_builder_emit_cmp(&same, builder_of(ctx), IR_OP_CMP_EQ, &held, &cut, &span);
  ir_value same_i64 = pb_as_i64(ctx, &same, &span);
  ir_builder_emit_binary(&lost, builder_of(ctx), IR_OP_SUB, &i64, &count, &held, &span);
  ir_builder_emit_binary(&kept, builder_of(ctx), IR_OP_MUL, &i64, &lost, &same_i64, &span);
  ir_builder_emit_binary(&counted, builder_of(ctx), IR_OP_ADD, &i64, &held, &kept, &span);
  return counted;
}

string_view pointer_counter_name(pb_lower_ctx* ctx, string_view written) {
  return pb_join_sv(ctx->fe->module->arena, sv(" "), pb_trim(written));
}

// The counter of `FOR @p = ...` (or @p.f): the place the pointer holds
// where the FOR line stands, as a variable of the place's type that refers
// to it as a BYREF parameter refers to its caller's place. Its name is the
// place as written after a blank, which no line can write as a variable
// (so no statement but NEXT @p finds it). A kind whose place is narrower
// than what such a reference writes (BOOL, one byte) is refused, as is any
// that counts no numbers.
comp_status pointer_counter(comp_status* status, pb_lower_ctx* ctx, string_view name, const text_span* span,
                            pb_var** out) {
  pb_field_place place{};
  KX_TRY(pb_find_field_place(status, ctx, name, *span, &place));
  pb_type type = place.field->type;
  bool number = pb_type_is_intlike(&type) || pb_type_kind_is_float(type.kind);
  if (!number || pb_abi_place_type(type.kind).bits > pb_type_byte_size(&type) * 8)
    return pb_report_named(status, ctx, *span, "FOR counts in a number place; this pointer reaches none it can count in",
                           name);
  string_view counter = pointer_counter_name(ctx, name);
  pb_var* var = pb_find_var(ctx, counter);
  if (!var) {
    var = pb_create_var(ctx, counter, &type, 0, span);
    if (!var) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC FOR counter");
    ir_type ptr = pb_ir_ptr();
    var->storage = pb_emit_entry_alloca(ctx, &ptr, span);
    var->by_reference = 1;
    var->has_storage = 1;
  }
  KX_TRY(ir_builder_emit_store(status, builder_of(ctx), &var->storage, &place.address, span));
  *out = var;
  return comp_status_ok(status);
}

// Through a null pointer the FOR line has raised 94 and its counter has
// no place: the loop ends before its start is stored when no handler took
// the error (RESUME NEXT comes back after the line's test, at the loop's
// end, as for every failing bound).
comp_status end_loop_without_place(comp_status* status, pb_lower_ctx* ctx, string_view name, ir_basic_block* end,
                                   const text_span* span) {
  ir_value pointed = pb_pointer_place_base(ctx, name, *span), null_value = pb_null_ptr(), missing{};
  ir_builder_emit_cmp(&missing, builder_of(ctx), IR_OP_CMP_EQ, &pointed, &null_value, span);
  ir_basic_block* start = pb_new_block(ctx, "pb_for_start");
  if (!start) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC FOR blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &missing, end, start, span));
  ir_builder_set_block(builder_of(ctx), start);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_lower_for(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view text = pb_after_keyword(*line, "FOR");
  pb_for_frame frame{};
  frame.step_int = 1;
  frame.step_float = 1.0;
  u64 eq = pb_find_assignment_eq(text);
  if (eq == PB_NPOS) return pb_diag_fn(status, ctx, *span, "FOR requires '='");
  string_view name = pb_trim(slice(text, 0, eq));
  // "FOR = 1 TO 3": the counter's name is missing, not its type.
  if (name.length == 0) return pb_report_named(status, ctx, *span, "FOR needs its counter's name before '='", sv("FOR"));
  u64 to = pb_find_keyword_top(text, "TO");
  if (to == PB_NPOS || to < eq) return pb_diag_fn(status, ctx, *span, "FOR requires TO");
  u64 step = pb_find_keyword_top(text, "STEP");
  // A STEP written before TO leaves no end text; it is refused like a
  // missing TO rather than lowered into a loop with no bound.
  if (step != PB_NPOS && step < to) return pb_diag_fn(status, ctx, *span, "FOR requires TO");
  string_view start_text = pb_trim(slice(text, eq + 1, to));
  string_view end_text = pb_trim(step == PB_NPOS ? tail_after(text, to + 2) : slice(text, to + 2, step));
  string_view step_text = step == PB_NPOS ? string_view{} : pb_trim(tail_after(text, step + 4));
  // "FOR i = 1 TO 3 STEP": the word without its value would count by 1.
  if (step != PB_NPOS && step_text.length == 0) {
    string_view word = slice(text, step, step + 4);
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, word, *span), "STEP takes the value the counter steps by",
                           word);
  }

  bool step_is_float = false;
  if (step_text.length > 0) {
    pb_value step_value{};
    KX_TRY(pb_eval_expr(status, ctx, step_text, *span, &step_value));
    ir_value refused{};
    if (pb_value_is_text(&step_value)) return pb_value_require_int_ir(status, ctx, &step_value, *span, &refused);
    if (step_value.kind == PB_VALUE_FLOAT && step_value.is_float_const) {
      step_is_float = true;
      frame.step_float = step_value.float_value == 0.0 ? 1.0 : step_value.float_value;
    } else if (step_value.is_int_const) {
      frame.step_int = step_value.int_value == 0 ? 1 : step_value.int_value;
      frame.step_float = static_cast<double>(frame.step_int);
    } else {
      return pb_diag_fn(status, ctx, *span, "FOR STEP must be a constant: a STEP known only at run time is not supported");
    }
  }
  // "FOR i AS LONG = 1 TO 3": the counter is a variable's name; its type
  // is declared by LOCAL, never on the FOR line.
  string_view after_name = name;
  if (pb_scan_ident(&after_name).length > 0 && pb_starts_with_keyword(after_name, "AS"))
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, pb_trim(after_name), *span),
                           "FOR takes no AS: declare its counter's type with LOCAL", pb_trim(after_name));
  // The line's test is its bounds: RESUME NEXT after an error in them (or
  // in the counter's place) goes on at the loop's end without a pass.
  frame.end_block = pb_new_block(ctx, "pb_for_end");
  if (!frame.end_block) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC FOR blocks");
  KX_TRY(pb_begin_control_test(status, ctx, span));
  pb_var* var = nullptr;
  if (pb_is_pointer_place_text(name)) {
    // @p counts in the place the pointer holds when the loop starts.
    KX_TRY(pointer_counter(status, ctx, name, span, &var));
    KX_TRY(end_loop_without_place(status, ctx, name, frame.end_block, span));
  } else if (pb_names_field_or_element(name)) {
    // The loop keeps its count in a variable of its own.
    return pb_report_named(status, ctx, *span,
                           "FOR counts in a variable: a record field or an array element is not supported as its counter",
                           name);
  }
  if (!var) KX_TRY(pb_find_store_var(status, ctx, name, nullptr, span, &var));
  if (!var) {
    // The FOR declares its counter, under the rule every variable's name
    // follows ("FOR True = 1 TO 2" would count in a variable no line reads).
    if (const char* clash = pb_definition_name_clash(pb_definition::local, name))
      return pb_report_named(status, ctx, *span, clash, name);
    pb_type type = pb_implicit_type(name);
    var = pb_create_var(ctx, name, &type, 0, span);
    if (!var) return pb_diag_fn(status, ctx, *span, "FOR variable type unknown");
  }
  // The counter is a number place: an integer or CUR one counts in whole
  // steps, a floating one in the STEP written.
  if (!pb_type_is_intlike(&var->type) && !pb_type_kind_is_float(var->type.kind))
    return pb_lib_refuse_place(status, ctx, "FOR", "counts in number places", var->type, name, span);
  pb_value start{};
  KX_TRY(pb_eval_expr(status, ctx, start_text, *span, &start));
  // A CUR counter counts in its stored form: every bound and the step
  // scaled by 10000, so FOR c = 0 TO 1 STEP 0.25 steps exactly.
  bool cur = var->type.kind == PB_TYPE_CUR;
  if (cur) {
    i64 scaled_step = 0;
    if (!pb_cur_scale_const(step_is_float ? frame.step_float : static_cast<double>(frame.step_int), &scaled_step) ||
        scaled_step == 0)
      return pb_diag_fn(status, ctx, *span, "FOR STEP out of range for CUR");
    frame.step_int = scaled_step;
  }
  // The counter's kind and the step decide how the loop counts; a floating
  // start (FOR i = n / 2 TO ...) is stored into an integer counter as every
  // float is, as the end bound is converted.
  frame.is_float = !cur && (step_is_float || pb_type_kind_is_float(var->type.kind));
  // Only a STEP makes the loop count in fractions: an integer counter
  // would take the fraction and count in whole steps.
  if (frame.is_float && !pb_type_kind_is_float(var->type.kind))
    return pb_diag_named(status, ctx->fe, *span, "FOR with an integer counter takes an integer STEP", step_text);
  // The limit is evaluated once, before the counter takes its start, as
  // the start is: a body that changes what the limit reads does not change
  // the number of passes.
  ir_value limit_slot{};
  KX_TRY(for_limit(status, ctx, end_text, frame.is_float, cur, span, &limit_slot));
  KX_TRY(pb_store_scalar(status, ctx, var, &start, span));
  forget(var);
  if (!frame.is_float && pb_var_place_type(var).bits < 64) {
    // The count starts as the counter took the start.
    ir_type i64 = pb_ir_i64();
    ir_value at{};
    if (!pb_var_data_address(ctx, var, span, &at)) return pb_diag_fn(status, ctx, *span, "FOR variable type unknown");
    frame.count_slot = pb_emit_entry_alloca(ctx, &i64, span);
    ir_value held = pb_load_var_place(ctx, var, at, *span);
    KX_TRY(ir_builder_emit_store(status, builder_of(ctx), &frame.count_slot, &held, span));
  }
  KX_TRY(pb_end_control_test(status, ctx, frame.end_block, span));
  frame.var_name = var->name;

  ir_basic_block* cond_block = pb_new_block(ctx, "pb_for_cond");
  ir_basic_block* body = pb_new_block(ctx, "pb_for_body");
  frame.step_block = pb_new_block(ctx, "pb_for_step");
  frame.cond_block = cond_block;
  if (!cond_block || !body || !frame.step_block)
    return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC FOR blocks");
  KX_TRY(branch_if_open(status, ctx, cond_block, span));
  ir_builder_set_block(builder_of(ctx), cond_block);
  ir_value address{};
  if (!pb_var_data_address(ctx, var, span, &address)) return pb_diag_fn(status, ctx, *span, "FOR variable type unknown");
  ir_type type = frame.is_float ? pb_ir_f64() : pb_ir_i64();
  bool down = frame.is_float ? frame.step_float < 0 : frame.step_int < 0;
  ir_value limit = pb_load(ctx, limit_slot, type, *span), test{};
  ir_value current = read_counter(ctx, var, frame, address, *span);
  ir_builder_emit_cmp(&test, builder_of(ctx), down ? IR_OP_CMP_GE : IR_OP_CMP_LE, &current, &limit, span);
  KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &test, body, frame.end_block, span));
  ir_builder_set_block(builder_of(ctx), body);
  KX_TRY(vector_push(status, &pb_routine_state_of(ctx)->for_frames, &frame));
  return pb_blocks_open(status, ctx, pb_block_kind::for_loop, span, {body, frame.step_block, frame.end_block});
}

comp_status pb_lower_next(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::for_loop, span));
  vector* frames = &pb_routine_state_of(ctx)->for_frames;
  pb_for_frame frame = *top<pb_for_frame>(frames);
  pb_var* var = pb_find_var(ctx, frame.var_name);
  if (!var) return pb_diag_fn(status, ctx, *span, "FOR variable disappeared");
  // NEXT closes the innermost loop only; a counter written after it must
  // be that loop's, or the program's loops would not nest as written.
  string_view named = pb_after_keyword(*line, "NEXT");
  if (pb_find_char_top(named, ',') != PB_NPOS)
    return pb_report_named(status, ctx, *span, "NEXT closes one loop: write a NEXT for each counter", named);
  pb_var* named_var = pb_is_pointer_place_text(named) ? pb_find_var(ctx, pointer_counter_name(ctx, named))
                                                      : pb_find_var(ctx, named);
  if (named.length > 0 && named_var != var) {
    KX_TRY(pb_check_place_end(status, ctx, named, span));
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, named, *span),
                           "NEXT does not name the counter of the innermost FOR", named);
  }
  KX_TRY(branch_if_open(status, ctx, frame.step_block, span));
  ir_builder_set_block(builder_of(ctx), frame.step_block);
  ir_value address{};
  if (!pb_var_data_address(ctx, var, span, &address)) return pb_diag_fn(status, ctx, *span, "FOR variable disappeared");
  ir_type type = frame.is_float ? pb_ir_f64() : pb_ir_i64();
  ir_value current = read_counter(ctx, var, frame, address, *span), amount{}, sum{};
  if (frame.is_float) {
    ir_value_make_const_float(&amount, &type, frame.step_float);
  } else {
    ir_value_make_const_int(&amount, &type, frame.step_int);
    // A counter whose next value would pass the end of its range has had
    // its last value (no limit lies beyond that end): the loop ends rather
    // than the counter wrapping to the other end.
    const i64 last = frame.step_int > 0 ? INT64_MAX - frame.step_int : INT64_MIN - frame.step_int;
    ir_value beyond{}, edge = pb_i64_const(last);
    ir_builder_emit_cmp(&beyond, builder_of(ctx), frame.step_int > 0 ? IR_OP_CMP_GT : IR_OP_CMP_LT, &current, &edge,
                        span);
    ir_basic_block* advance = pb_new_block(ctx, "pb_for_advance");
    if (!advance) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC FOR blocks");
    KX_TRY(ir_builder_emit_cond_branch(status, builder_of(ctx), &beyond, frame.end_block, advance, span));
    ir_builder_set_block(builder_of(ctx), advance);
  }
  ir_builder_emit_binary(&sum, builder_of(ctx), IR_OP_ADD, &type, &current, &amount, span);
  KX_TRY(pb_store_var_place(status, ctx, var, address, sum, *span));
  if (frame.count_slot.id != 0) KX_TRY(ir_builder_emit_store(status, builder_of(ctx), &frame.count_slot, &sum, span));
  forget(var);
  KX_TRY(ir_builder_emit_branch(status, builder_of(ctx), frame.cond_block, span));
  ir_builder_set_block(builder_of(ctx), frame.end_block);
  pop(frames);
  return comp_status_ok(status);
}

}  // namespace korvex
