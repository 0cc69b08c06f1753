// The routine's one stack of open blocks: every block statement pushes its
// block, and every closing or middle word must belong to the innermost one,
// so blocks nest as they are written or the line that crosses them is
// refused, naming the block it would cross.
#include <cstring>
#include <string>
#include <vector>

#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

vector* stack_of(pb_lower_ctx* ctx) { return &pb_routine_state_of(ctx)->open_blocks; }

pb_open_block* innermost(pb_lower_ctx* ctx) {
  vector* blocks = stack_of(ctx);
  return blocks->count ? vector_get<pb_open_block>(blocks, blocks->count - 1) : nullptr;
}

// "an IF", "a FOR".
std::string with_article(const char* opener) {
  return (std::strchr("AEIOU", opener[0]) ? "an " : "a ") + std::string(opener);
}

// "the IF at line 3" (of an included file: "line 3 of name.inc").
std::string named_block(pb_lower_ctx* ctx, const pb_open_block& block, const text_span* here) {
  return std::string("the ") + pb_block_row_of(block.kind).opener + " at " + pb_line_text(ctx->fe, block.span, *here);
}

// The statement being lowered as it is written, which a refusal names.
string_view written(pb_lower_ctx* ctx, const char* word) {
  string_view statement = pb_trim(ctx->statement);
  return statement.length > 0 ? statement : sv(word);
}

// Where the statement being lowered stands: a closing or middle word after
// a ':' is reported at its own column.
text_span where_written(pb_lower_ctx* ctx, const char* word, const text_span* span) {
  return pb_span_of(ctx->fe, written(ctx, word), *span);
}

bool after_a_fault(pb_lower_ctx* ctx) { return pb_errors_reported(ctx->fe, pb_routine_state_of(ctx)->errors_at_start); }

// Whether the innermost open block is of `kind`; if not, the statement
// (`word`, which `relation` ties to such a block: "closes", "belongs to")
// is refused naming the innermost block ("NEXT closes a FOR, but the
// innermost open block is the IF at line 3 'NEXT'"), or saying that none
// is open ("NEXT without FOR").
comp_status check_innermost(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const char* word,
                            const char* relation, const text_span* span) {
  const pb_open_block* open = innermost(ctx);
  if (open && open->kind == kind) return comp_status_ok(status);
  // After an earlier fault of the routine (a misspelt END IF) the blocks
  // are not as written: the fault's message is the only one.
  if (after_a_fault(ctx)) return comp_status_fail(status, STATUS_REPORTED, "block after an earlier fault");
  const char* opener = pb_block_row_of(kind).opener;
  if (!open)
    return pb_report_named(status, ctx, where_written(ctx, word, span), std::string(word) + " without " + opener,
                           string_view{});
  return pb_report_named(status, ctx, where_written(ctx, word, span),
                         std::string(word) + " " + relation + " " + with_article(opener) +
                             ", but the innermost open block is " + named_block(ctx, *open, span),
                         written(ctx, word));
}

u8 part_count(const pb_block_row& row) {
  u8 n = 0;
  while (n < std::size(row.parts) && row.parts[n].word) ++n;
  return n;
}

// Index of `word` among the middle words of the kind's row.
u8 part_index(const pb_block_row& row, const char* word) {
  for (u8 i = 0; i < std::size(row.parts); ++i)
    if (row.parts[i].word && std::strcmp(row.parts[i].word, word) == 0) return i;
  internal_error("pb_blocks_enter_part", "%s is no middle word of %s", word, row.opener);
}

}  // namespace

comp_status pb_blocks_open(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const text_span* span,
                           pb_block_exits exits) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  const bool from_macro = state->macro_depth > 0;
  pb_open_block block{kind,
                      0,
                      where_written(ctx, pb_block_row_of(kind).opener, span),
                      {},
                      exits,
                      state->try_frames.count,
                      state->blocks_opened++,
                      from_macro ? state->macro_name : string_view{},
                      from_macro ? state->macro_line : text_span{}};
  return vector_push(status, &state->open_blocks, &block);
}

comp_status pb_blocks_close(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const text_span* span,
                            pb_open_block* closed) {
  KX_TRY(check_innermost(status, ctx, kind, pb_block_row_of(kind).closers[0], "closes", span));
  if (closed) *closed = *innermost(ctx);
  --stack_of(ctx)->count;
  return comp_status_ok(status);
}

comp_status pb_blocks_enter_part(comp_status* status, pb_lower_ctx* ctx, pb_block_kind kind, const char* word,
                                 const text_span* span) {
  KX_TRY(check_innermost(status, ctx, kind, word, "belongs to", span));
  pb_open_block* open = innermost(ctx);
  const pb_block_row& row = pb_block_row_of(kind);
  const u8 index = part_index(row, word);
  if (open->part > 0) {
    const u8 last = open->part - 1;
    const std::string where = pb_line_text(ctx->fe, open->part_span, *span);
    // The row's last middle word ends the parts: nothing but the closer
    // follows it. The others come in the row's order, each once unless it
    // repeats.
    if (last + 1 == part_count(row))
      return pb_report_named(status, ctx, where_written(ctx, word, span),
                             std::string(word) + " after the " + row.parts[last].word + " at " + where + ": " +
                                 row.parts[last].word + " is the last part of " + with_article(row.opener),
                             written(ctx, word));
    if (index == last && !row.parts[index].repeats)
      return pb_report_named(status, ctx, where_written(ctx, word, span),
                             std::string(word) + " written twice in one " + row.opener + ": the first is at " + where,
                             written(ctx, word));
    if (index < last)
      return pb_report_named(status, ctx, where_written(ctx, word, span),
                             std::string(word) + " after the " + row.parts[last].word + " at " + where + ": " + word +
                                 " comes before " + row.parts[last].word + " in " + with_article(row.opener),
                             written(ctx, word));
  }
  open->part = static_cast<u8>(index + 1);
  open->part_span = where_written(ctx, word, span);
  return comp_status_ok(status);
}

comp_status pb_blocks_close_line(comp_status* status, pb_lower_ctx* ctx, const text_span* span) {
  const pb_open_block* open = innermost(ctx);
  if (!open) internal_error("pb_blocks_close_line", "no single-line IF is open");
  if (open->kind != pb_block_kind::line_if)
    // At the block's own word, where it stands in the line.
    return pb_report_named(status, ctx, open->span.file_id ? open->span : *span,
                           "a block opened in a single-line IF is closed on that line",
                           sv(pb_block_row_of(open->kind).opener));
  --stack_of(ctx)->count;
  return comp_status_ok(status);
}

const pb_open_block* pb_blocks_innermost(pb_lower_ctx* ctx, bool (*takes)(pb_block_kind)) {
  vector* blocks = stack_of(ctx);
  for (u64 i = blocks->count; i-- > 0;) {
    const pb_open_block* block = vector_get<pb_open_block>(blocks, i);
    if (takes(block->kind)) return block;
  }
  return nullptr;
}

namespace {

bool guards_its_inside(pb_block_kind kind) { return kind == pb_block_kind::try_block || kind == pb_block_kind::for_loop; }

const pb_guarded_step* step_at(pb_lower_ctx* ctx, u64 index) {
  return vector_get<pb_guarded_step>(&pb_routine_state_of(ctx)->block_paths, index);
}

bool same_step(const pb_guarded_step& a, const pb_guarded_step& b) { return a.serial == b.serial && a.part == b.part; }

// The steps of a path that bind a jump of `kind`: a RESUME comes back from
// an error raised inside the FOR bodies it may enter, so only the TRY
// parts bind it.
std::vector<const pb_guarded_step*> binding_steps(pb_lower_ctx* ctx, u64 start, u64 count, pb_jump_kind kind) {
  std::vector<const pb_guarded_step*> steps;
  for (u64 i = start; i < start + count; ++i) {
    const pb_guarded_step* step = step_at(ctx, i);
    if (kind != pb_jump_kind::resume || step->kind == pb_block_kind::try_block) steps.push_back(step);
  }
  return steps;
}

// How many steps, from the outermost, the jump shares with its label.
u64 shared_steps(const std::vector<const pb_guarded_step*>& jump, const std::vector<const pb_guarded_step*>& label) {
  u64 shared = 0;
  while (shared < jump.size() && shared < label.size() && same_step(*jump[shared], *label[shared])) ++shared;
  return shared;
}

// "the CATCH of the TRY at line 3", "the FOR at line 7".
std::string named_step(pb_lower_ctx* ctx, const pb_guarded_step& step, const text_span* here) {
  static const char* const kTryParts[] = {"", "the CATCH of ", "the FINALLY of "};
  std::string block = std::string("the ") + pb_block_row_of(step.kind).opener + " at " +
                      pb_line_text(ctx->fe, step.span, *here);
  return step.kind == pb_block_kind::try_block && step.part > 0 ? kTryParts[step.part] + block : block;
}

}  // namespace

comp_status pb_blocks_note_path(comp_status* status, pb_lower_ctx* ctx, u64* start, u64* count) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  vector* paths = &state->block_paths;
  if (paths->elem_size == 0) KX_TRY(vector_init(status, paths, ctx->fe->module->arena, sizeof(pb_guarded_step), 16));
  *start = paths->count;
  u64 tries = 0;
  for (u64 i = 0; i < state->open_blocks.count; ++i) {
    const pb_open_block* block = vector_get<pb_open_block>(&state->open_blocks, i);
    if (!guards_its_inside(block->kind)) continue;
    pb_guarded_step step{block->serial, 0, block->kind, block->span, 0};
    if (block->kind == pb_block_kind::try_block) {
      step.part = block->part;
      // The TRY blocks of the stack stand in the order of the TRY frames.
      if (tries < state->try_frames.count) step.try_tag = vector_get<pb_try_frame>(&state->try_frames, tries)->tag;
      ++tries;
    }
    KX_TRY(vector_push(status, paths, &step));
  }
  *count = paths->count - *start;
  return comp_status_ok(status);
}

comp_status pb_blocks_check_jumps(comp_status* status, pb_lower_ctx* ctx) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  if (after_a_fault(ctx)) return comp_status_ok(status);
  for (u64 i = 0; i < state->jumps.count; ++i) {
    const pb_jump_row* jump = vector_get<pb_jump_row>(&state->jumps, i);
    const pb_label* label = vector_get<pb_label>(&state->labels, jump->label);
    if (!label->defined) continue;  // reported as a label not defined
    std::vector<const pb_guarded_step*> from = binding_steps(ctx, jump->path_start, jump->path_count, jump->kind);
    std::vector<const pb_guarded_step*> to = binding_steps(ctx, label->path_start, label->path_count, jump->kind);
    u64 shared = shared_steps(from, to);
    if (shared == to.size()) continue;
    const pb_guarded_step& entered = *to[shared];
    const bool is_for = entered.kind == pb_block_kind::for_loop;
    std::string message = (jump->kind == pb_jump_kind::handler
                               ? "an error handler inside " + named_step(ctx, entered, &jump->span) +
                                     ", which an error from outside it would enter: "
                               : "a jump into " + named_step(ctx, entered, &jump->span) + " from outside it: ") +
                          (is_for ? "a FOR body is entered only through its FOR line, which computes the limit"
                                  : "a TRY, CATCH or FINALLY part is entered only through its own line");
    KX_TRY(pb_diag_named(status, ctx->fe, jump->span, message.c_str(), label->name));
  }
  return comp_status_ok(status);
}

const pb_guarded_step* pb_blocks_try_left(pb_lower_ctx* ctx, const pb_jump_row& jump) {
  pb_routine_state* state = pb_routine_state_of(ctx);
  const pb_label* label = vector_get<pb_label>(&state->labels, jump.label);
  std::vector<const pb_guarded_step*> from, to;
  for (const pb_guarded_step* step : binding_steps(ctx, jump.path_start, jump.path_count, jump.kind))
    if (step->kind == pb_block_kind::try_block) from.push_back(step);
  if (label->defined)
    for (const pb_guarded_step* step : binding_steps(ctx, label->path_start, label->path_count, jump.kind))
      if (step->kind == pb_block_kind::try_block) to.push_back(step);
  // The parts left past the shared ones: CATCH and FINALLY run with their
  // TRY's handler gone already.
  for (u64 i = shared_steps(from, to); i < from.size(); ++i)
    if (from[i]->part == 0) return from[i];
  return nullptr;
}

comp_status pb_blocks_report_open(comp_status* status, pb_lower_ctx* ctx, bool* any) {
  vector* blocks = stack_of(ctx);
  *any = blocks->count > 0;
  if (after_a_fault(ctx)) return comp_status_ok(status);
  for (u64 i = 0; i < blocks->count; ++i) {
    const pb_open_block* block = vector_get<pb_open_block>(blocks, i);
    const pb_block_row& row = pb_block_row_of(block->kind);
    if (!row.closers[0]) internal_error("pb_blocks_report_open", "a %s is open at the routine's end", row.opener);
    std::string message = std::string(row.opener) + " without " + row.closers[0];
    string_view kept = pb_arena_sv(ctx->fe->module->arena, string_view{message.data(), message.size()});
    if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC diagnostic text");
    KX_TRY(pb_diag_text(status, ctx->fe, block->span, kept));
    if (block->macro.length > 0) KX_TRY(pb_note_macro_use(status, ctx->fe, block->macro, block->macro_use));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
