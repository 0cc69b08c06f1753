// File-system statements (MKDIR, CHDIR, RMDIR, KILL, CHDRIVE, PLAY WAVE,
// FILECOPY, NAME .. AS, DIR$ CLOSE) and the serial-port COMM
// statements.
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

// Evaluates both operands, then converts both to text pointers, then calls
// the routine with them.
comp_status lower_two_texts(comp_status* status, pb_lower_ctx* ctx, string_view first, string_view second,
                            const char* routine, const text_span* span) {
  pb_value a{};
  pb_value b{};
  // The first operand is lowered completely before the second, so any code they emit runs in
  // source order. An error in either one returns before the routine's call is emitted.
  KX_TRY(pb_eval_expr(status, ctx, first, *span, &a));
  KX_TRY(pb_eval_expr(status, ctx, second, *span, &b));
  ir_value pa{};
  ir_value pb{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &a, *span, &pa));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &b, *span, &pb));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, routine, pb_ir_i64(), {pa, pb}, span);
  // Each text is released after the call has been emitted, because the routine reads through both
  // pointers. The status of the second release becomes the result of the whole lowering.
  KX_TRY(pb_release_used_text(status, ctx, &a, &pa, *span));
  return pb_release_used_text(status, ctx, &b, &pb, *span);
}

// Matches one letter in either ASCII case. upper must be a capital: 'S' is 83, and adding 32 gives
// 115, which is 's'.
bool is_as_letter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

}  // namespace

// Emits a call of routine with one text pointer and drops its i64 result. The text is trimmed but
// not searched for a keyword, so the caller hands over the operand alone.
comp_status pb_lower_single_arg_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const char* routine, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view operand = pb_trim(*text);
  // An empty operand emits no call and gives no message, unlike pb_lower_dual_arg_statement, which
  // reports a missing operand.
  if (operand.length == 0) return comp_status_ok(status);
  ir_value pointer{};
  pb_value value{};
  KX_TRY(pb_lib_eval_ptr(status, ctx, operand, span, &pointer, &value));
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, routine, pb_ir_i64(), {pointer}, span);
  return pb_release_used_text(status, ctx, &value, &pointer, *span);
}

// Splits at the first top-level comma: "a$, b$" has it at index 2, which gives a$ and b$. A
// further comma stays in the second operand and is evaluated with it. short_form is the wording of
// the report when an operand is missing.
comp_status pb_lower_dual_arg_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                        const char* routine, const char* short_form, const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view operands = pb_trim(*text);
  u64 comma = pb_find_char_top(operands, ',');
  string_view first = comma == PB_NPOS ? operands : pb_trim(string_view{operands.data, comma});
  // Without a comma the second operand stays empty, so a missing comma and a missing operand end
  // in the same report.
  string_view second = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(operands, comma + 1));
  if (first.length == 0 || second.length == 0) return pb_report_named(status, ctx, *span, short_form, operands);
  return lower_two_texts(status, ctx, first, second, routine, span);
}

// The statement has no operands, so its text parameter is left unnamed and nothing in it is looked
// at.
comp_status pb_lower_dir_close_statement(comp_status* status, pb_lower_ctx* ctx, const string_view*,
                                         const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_lib_call(ctx, "bestof_dir_close", pb_ir_void(), {}, span);
  return comp_status_ok(status);
}

// Finds the AS that parts the two names and hands the text on either side to lower_two_texts as
// expressions. In "a$ AS b$" the S is at index 4, so the old name is the first 4 - 2 = 2
// characters and the new name starts after index 4.
comp_status pb_lower_name_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  static const char* const kExpected = "NAME: expected old name AS new name";
  // A line such as name = "x" is no assignment here: NAME is a statement,
  // and a NAME without its two names is reported rather than dropped.
  string_view t = pb_after_keyword(*text, "NAME");
  if (t.length == 0) return pb_diag_fn(status, ctx, *span, kExpected);
  // AS between blanks; quotes and parentheses are not looked at.
  u64 found = 0;
  // i is the index of the S and starts at 1 so that i - 1 stays inside the text. The first AS that
  // passes the blank tests wins.
  for (u64 i = 1; i < t.length; ++i) {
    if (!is_as_letter(t.data[i - 1], 'A') || !is_as_letter(t.data[i], 'S')) continue;
    if (i >= 2 && !pb_is_space(static_cast<u8>(t.data[i - 2]))) continue;
    if (i + 1 < t.length && !pb_is_space(static_cast<u8>(t.data[i + 1]))) continue;
    found = i;
    break;
  }
  // One test covers two cases: 0 means that no AS was found, and 1 means that the text begins with
  // AS and has no old name. Past this point found - 2 can't wrap around as an unsigned number.
  if (found < 2) return pb_diag_fn(status, ctx, *span, kExpected);
  string_view old_name = pb_trim(string_view{t.data, found - 2});
  string_view new_name = pb_trim(pb_lib_after(t, found + 1));
  // An AS at the very end also matches above, so "a$ AS" arrives here with an empty new name.
  if (old_name.length == 0 || new_name.length == 0) return pb_diag_fn(status, ctx, *span, kExpected);
  return lower_two_texts(status, ctx, old_name, new_name, "bestof_name", span);
}

namespace {

// The COMM statements and the operands each takes, as their refusals show
// them.
struct comm_form {
  const char* keyword;
  // The exact number of operands to write. The arrays in pb_lower_comm_statement hold five, so a
  // larger number needs them enlarged.
  u64 operands;
  const char* message;  // "<keyword> requires <operands>"
};
// The order matters: pb_lower_comm_statement recognises the first four entries by their address
// and treats what is left as RECV. A new or moved entry needs its branch changed too.
constexpr comm_form kCommForms[] = {
    {"COMM OPEN", 1, "COMM OPEN requires port"},
    {"COMM CLOSE", 1, "COMM CLOSE requires handle"},
    {"COMM SET", 5, "COMM SET requires handle and four settings"},
    {"COMM SEND", 2, "COMM SEND requires handle, text"},
    {"COMM RECV", 2, "COMM RECV requires handle, count"},
};

}  // namespace

comp_status pb_lower_comm_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                    const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  const string_view line = *text;
  const comm_form* form = nullptr;
  // The loop runs on after a match, which does no harm because no keyword in the table begins
  // another.
  for (const comm_form& f : kCommForms)
    if (pb_starts_with_keyword(line, f.keyword)) form = &f;
  if (!form) return pb_report_named(status, ctx, *span, "COMM takes OPEN, CLOSE, SET, SEND or RECV", line);
  string_view operands = pb_after_keyword(line, form->keyword);
  // "COMM OPEN port AS #n": the port is the text before AS.
  if (form == &kCommForms[0]) {
    // For "p$ AS #1" this leaves p$; the number after AS is not passed on.
    u64 as = pb_find_keyword_top(operands, "AS");
    if (as != PB_NPOS) operands = pb_trim(string_view{operands.data, as});
  }
  // Every operand is written: a statement short of one would send, set or
  // open nothing.
  string_view pieces[5];
  bool written = pb_lib_split_operands(operands, form->operands, pieces);
  // A failed split leaves written false, so the loop is skipped and the pieces are not read.
  for (u64 i = 0; written && i < form->operands; ++i) written = pieces[i].length > 0;
  if (!written) return pb_report_named(status, ctx, *span, form->message, operands);
  pb_value values[5];
  for (u64 i = 0; i < form->operands; ++i) values[i] = pb_lib_try_operand(ctx, pieces[i], span);
  if (form == &kCommForms[0]) {
    pb_lib_call(ctx, "bestof_comm_open", pb_ir_i64(), {pb_lib_operand_str(ctx, &values[0], span)}, span);
  } else if (form == &kCommForms[1]) {
    pb_lib_call(ctx, "bestof_comm_close", pb_ir_i64(), {pb_lib_operand_int(ctx, &values[0], span)}, span);
  } else if (form == &kCommForms[2]) {
    // The elements of a braced list are evaluated from left to right, so the conversions are
    // emitted in the order of the operands.
    pb_lib_call(ctx, "bestof_comm_set", pb_ir_i64(),
                {pb_lib_operand_int(ctx, &values[0], span), pb_lib_operand_int(ctx, &values[1], span),
                 pb_lib_operand_int(ctx, &values[2], span), pb_lib_operand_int(ctx, &values[3], span),
                 pb_lib_operand_int(ctx, &values[4], span)},
                span);
  } else if (form == &kCommForms[3]) {
    ir_value h = pb_lib_operand_int(ctx, &values[0], span);
    ir_value d = pb_lib_operand_str(ctx, &values[1], span);
    // The statement gives no length, so the emitted code measures the text when it runs. The same
    // pointer d goes to both calls, which is why it is converted once and kept.
    ir_value length = pb_lib_call(ctx, "bestof_strlen", pb_ir_i64(), {d}, span);
    pb_lib_call(ctx, "bestof_comm_send", pb_ir_i64(), {h, d, length}, span);
  } else {
    pb_lib_call(ctx, "bestof_comm_recv", pb_ir_ptr(),
                {pb_lib_operand_int(ctx, &values[0], span), pb_lib_operand_int(ctx, &values[1], span)}, span);
  }
  return comp_status_ok(status);
}

}  // namespace korvex
