// WITH blocks. "WITH rec" ... "END WITH" name a record variable for the
// lines between them: a ".field" there, with no name before its '.', is
// that field of the record, read or stored. Blocks nest; a field is looked
// for in the innermost record first. The blocks are lexical, as every
// block of the routine: a statement is rewritten, with the record's name
// before each ".field", before it is lowered.
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_scan.h"

#include <cstring>
#include <string>

namespace korvex {

namespace {

bool field_start(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// A '.' that begins a field of a WITH record: outside string literals, a
// letter after it, and before it no name, number or bracket that it would
// belong to ("p.x", "a(1).x", "1.5" are no such '.').
bool leading_dot(string_view text, u64 i) {
  if (text.data[i] != '.' || i + 1 >= text.length || !field_start(static_cast<u8>(text.data[i + 1]))) return false;
  if (i == 0) return true;
  u8 before = static_cast<u8>(text.data[i - 1]);
  return !pb_is_ident_part(before) && before != ')' && before != ']' && before != '.';
}

u64 field_end(string_view text, u64 from) {
  while (from < text.length && pb_is_ident_part(static_cast<u8>(text.data[from]))) ++from;
  return from;
}

// The record of the innermost open WITH whose TYPE has the field; null
// when none has it.
const pb_with_frame* frame_with_field(pb_lower_ctx* ctx, string_view field) {
  const vector* frames = &pb_routine_state_of(ctx)->with_frames;
  for (u64 i = frames->count; i-- > 0;) {
    const pb_with_frame* frame = vector_get<pb_with_frame>(frames, i);
    pb_udt* udt = pb_record_of(ctx, pb_find_var(ctx, frame->record));
    if (pb_find_udt_field(udt, field)) return frame;
  }
  return nullptr;
}

}  // namespace

comp_status pb_lower_with(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view name = pb_after_keyword(*line, "WITH");
  KX_TRY(pb_check_place_end(status, ctx, name, span));
  if (!pb_record_of(ctx, pb_find_var(ctx, name)))
    return pb_report_named(status, ctx, *span, "WITH requires a record variable", name);
  pb_with_frame frame{name};
  KX_TRY(vector_push(status, &pb_routine_state_of(ctx)->with_frames, &frame));
  return pb_blocks_open(status, ctx, pb_block_kind::with_block, span);
}

comp_status pb_lower_end_with(comp_status* status, pb_lower_ctx* ctx, const string_view*, const text_span* span) {
  KX_TRY(pb_blocks_close(status, ctx, pb_block_kind::with_block, span));
  --pb_routine_state_of(ctx)->with_frames.count;
  return comp_status_ok(status);
}

comp_status pb_with_rewrite(comp_status* status, pb_lower_ctx* ctx, string_view text, const text_span* span,
                            string_view* out) {
  *out = text;
  if (text.length == 0 || !std::memchr(text.data, '.', text.length)) return comp_status_ok(status);
  // A single-line IF's THEN and ELSE parts are statements of their own,
  // each read when it is lowered, inside the WITH blocks they open or close
  // on the line: only the condition is this statement's.
  u64 limit = text.length;
  if (pb_statement_takes_line_rest(text)) {
    const u64 then = pb_find_keyword_top(text, "THEN");
    if (then != PB_NPOS) limit = then;
  }
  u64 first = pb_scan_find(text, [&](u64 i, const pb_scan_state&) { return leading_dot(text, i); });
  if (first == PB_NPOS || first >= limit) return comp_status_ok(status);
  std::string rewritten;
  u64 copied = 0;
  for (u64 i = first; i != PB_NPOS && i < limit;) {
    u64 end = field_end(text, i + 1);
    string_view field{text.data + i + 1, end - i - 1};
    string_view written{text.data + i, end - i};
    if (pb_routine_state_of(ctx)->with_frames.count == 0)
      return pb_report_named(status, ctx, *span, "field of no record: it stands outside a WITH block", written);
    const pb_with_frame* frame = frame_with_field(ctx, field);
    if (!frame) return pb_report_named(status, ctx, *span, "no field of that name in the WITH records", written);
    rewritten.append(text.data + copied, i - copied);
    rewritten.append(frame->record.data, frame->record.length);
    copied = i;
    u64 next = pb_scan_find(string_view{text.data + end, text.length - end},
                            [&](u64 k, const pb_scan_state&) { return leading_dot(text, end + k); });
    i = next == PB_NPOS ? PB_NPOS : end + next;
  }
  rewritten.append(text.data + copied, text.length - copied);
  *out = pb_arena_sv(ctx->fe->module->arena, string_view{rewritten.data(), rewritten.size()});
  if (!out->data) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC WITH");
  return comp_status_ok(status);
}

}  // namespace korvex
