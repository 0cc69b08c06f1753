// The core string builtins: the string fast path (LEN, LEFT$, MID$, ...) and
// the chain entries of the same names, which answer every shape that the
// fast path refuses, plus WCHR$, SCAN$, JOIN$ and NUL$.
//
// Each builtin is one function serving both stages. With `handled` set it is
// the fast path: it sets *handled when it takes the call and clears it to
// refuse. With `handled` null it is the chain entry, which always answers:
// a shape the fast path would refuse gives the neutral value (the empty
// string or the integer 0).
#include <algorithm>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_builtin_fold.h"
#include "frontend/basic/pb_wstring.h"

namespace korvex {

namespace {

enum neutral_value { kEmpty, kZero };

// Larger SPACE$ / STRING$ counts are not folded into a literal; the run-time
// routine builds the string instead.
constexpr i64 kMaxFoldedFill = static_cast<i64>(PB_FOLD_MAX_TEXT);

comp_status neutral(comp_status* status, pb_builtin_args* call, pb_value* out, neutral_value n) {
  return n == kEmpty ? pb_builtin_empty_string(status, call, out) : pb_builtin_int(status, out, 0);
}

// Refused by the fast path, the neutral value in the chain.
comp_status decline(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled, neutral_value n) {
  if (handled) {
    *handled = 0;
    return comp_status_ok(status);
  }
  return neutral(status, call, out, n);
}

// A conversion failed: the fast path refuses and tells the chain, which
// answers with the neutral value.
comp_status conversion_failed(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled,
                              neutral_value n) {
  if (handled) call->fast_conversion_failed = 1;
  return decline(status, call, out, handled, n);
}

// A folded text. In the fast path an arena failure refuses the call; in the
// chain it is status 1 with the builtin's message.
comp_status folded(comp_status* status, pb_builtin_args* call, const std::string& text, const char* message,
                   pb_value* out, u8* handled) {
  // A fold too long to make is an error of the text, not a refusal for the
  // chain to try again: it is reported once, here.
  if (text.size() > PB_FOLD_MAX_TEXT) return pb_builtin_text_result(status, call, text, message, out);
  comp_status s{};
  const comp_status made = pb_builtin_text_result(&s, call, text, message, out);
  if (!comp_status_is_ok(made) && handled) return decline(status, call, out, handled, kEmpty);
  if (status) *status = made;
  return made;
}

// Start of each builtin: taken unless it declines later.
void take(u8* handled) {
  if (handled) *handled = 1;
}

bool chain_after_failed_fast(pb_builtin_args* call, u8* handled) {
  return !handled && call->fast_conversion_failed;
}

// ---------------------------------------------------------------------------

// LEN of a value that is no text: the storage size of its type, as SIZEOF
// gives it (a record's size for a record); a number that is not read from
// a variable or field is a QUAD or a DOUBLE, 8 bytes.
i64 non_text_length(pb_builtin_args* call, const pb_value* v) {
  pb_type type = pb_type_from_kind(v->address_kind);
  if (v->is_udt_address && (v->address_kind == PB_TYPE_UDT || v->address_kind == PB_TYPE_INVALID)) {
    type.kind = PB_TYPE_UDT;
    type.name = v->udt_name;
  }
  if (type.kind == PB_TYPE_INVALID) return 8;
  return static_cast<i64>(pb_sizeof_type(call->ctx->fe, &type));
}

comp_status string_len(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 1) return decline(status, call, out, handled, kZero);
  if (pb_builtin_is_string_const(call->arg1))
    return pb_builtin_int(status, out, static_cast<i64>(call->arg1->text.length));
  ir_value text{};
  if (call->arg1->kind == PB_VALUE_WSTRING) {
    // A wide string counts its UTF-16 units.
    if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return conversion_failed(status, call, out, handled, kZero);
    return pb_builtin_int_call(status, call, "bestof_wstr_len", &text, 1, out);
  }
  if (!pb_builtin_is_string(call->arg1)) return pb_builtin_int(status, out, non_text_length(call, call->arg1));
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return conversion_failed(status, call, out, handled, kZero);
  // A WSTRING's text is held as UTF-8 and counts its UTF-16 units.
  const char* routine = pb_value_counts_utf16(call->arg1) ? "bestof_utf8_units" : "bestof_strlen";
  ir_value length = pb_builtin_emit_call(call, routine, pb_ir_i64(), &text, 1);
  if (length.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC LEN runtime");
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &length);
}

comp_status string_case(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  bool upper = pb_sv_ieq_cstr(call->name, "UCASE$");
  if (call->argc != 1 || chain_after_failed_fast(call, handled)) return decline(status, call, out, handled, kEmpty);
  if (pb_builtin_is_string_const(call->arg1)) {
    std::string_view text = pb_builtin_text(call->arg1);
    return folded(status, call, upper ? pb_builtin_fold_upper(text) : pb_builtin_fold_lower(text), "string alloc",
                  out, handled);
  }
  if (!pb_builtin_is_string(call->arg1)) return decline(status, call, out, handled, kEmpty);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return conversion_failed(status, call, out, handled, kEmpty);
  return pb_builtin_string_call(status, call, upper ? "bestof_str_ucase" : "bestof_str_lcase", &text, 1, out);
}

// TRIM$, LTRIM$, RTRIM$: always taken.
comp_status string_trim(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  bool left = !pb_sv_ieq_cstr(call->name, "RTRIM$");
  bool right = !pb_sv_ieq_cstr(call->name, "LTRIM$");
  if (call->argc != 1) return pb_builtin_empty_string(status, call, out);
  if (pb_builtin_is_string_const(call->arg1))
    return pb_builtin_text_result(status, call, pb_builtin_fold_trim(pb_builtin_text(call->arg1), left, right),
                                  "string alloc", out);
  if (!pb_builtin_is_string(call->arg1)) return pb_builtin_empty_string(status, call, out);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return *status;
  const char* routine = left && right ? "bestof_str_trim" : left ? "bestof_str_ltrim" : "bestof_str_rtrim";
  return pb_builtin_string_call(status, call, routine, &text, 1, out);
}

// LEFT$, RIGHT$: always taken.
comp_status string_left_right(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  bool left = pb_sv_ieq_cstr(call->name, "LEFT$");
  if (call->argc != 2) return pb_builtin_empty_string(status, call, out);
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_int_const(call->arg2)) {
    std::string_view text = pb_builtin_text(call->arg1);
    i64 n = call->arg2->int_value;
    return pb_builtin_text_result(status, call, left ? pb_builtin_fold_left(text, n) : pb_builtin_fold_right(text, n),
                                  "string alloc", out);
  }
  if (!pb_builtin_is_string(call->arg1)) return pb_builtin_empty_string(status, call, out);
  ir_value args[2];
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0])) return *status;
  if (!pb_builtin_to_i64(status, call, call->arg2, &args[1])) return *status;
  return pb_builtin_string_call(status, call, left ? "bestof_str_left" : "bestof_str_right", args, 2, out);
}

comp_status string_mid(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if ((call->argc != 2 && call->argc != 3) || chain_after_failed_fast(call, handled))
    return decline(status, call, out, handled, kEmpty);
  bool has_count = call->argc == 3;
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_int_const(call->arg2) &&
      (!has_count || pb_builtin_is_int_const(call->arg3))) {
    std::string text = pb_builtin_fold_mid(pb_builtin_text(call->arg1), call->arg2->int_value, has_count,
                                           has_count ? call->arg3->int_value : 0);
    return folded(status, call, text, "string alloc", out, handled);
  }
  if (!pb_builtin_is_string(call->arg1)) return decline(status, call, out, handled, kEmpty);
  ir_value args[3];
  args[2] = pb_builtin_i64_const(-1);
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]) ||
      (has_count && !pb_builtin_to_i64(status, call, call->arg3, &args[2])))
    return conversion_failed(status, call, out, handled, kEmpty);
  // The routine reads a count of -1 as "to the end"; a given negative count
  // takes nothing, as the fold says, so it is raised to 0 first.
  if (has_count) {
    ir_value bounds[2] = {args[2], pb_builtin_i64_const(0)};
    args[2] = pb_builtin_emit_call(call, "bestof_max", pb_ir_i64(), bounds, 2);
  }
  return pb_builtin_string_call(status, call, "bestof_str_mid", args, 3, out);
}

comp_status string_chr(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc == 0 || chain_after_failed_fast(call, handled)) return decline(status, call, out, handled, kEmpty);
  bool all_const = true;
  for (u64 i = 0; i < call->argc; ++i) all_const = all_const && pb_builtin_is_int_const(pb_builtin_arg(call, i));
  if (all_const) {
    std::string bytes;
    for (u64 i = 0; i < call->argc; ++i)
      bytes.push_back(static_cast<char>(pb_builtin_arg(call, i)->int_value & 0xFF));
    return folded(status, call, bytes, "CHR$", out, handled);
  }
  // One byte per argument at run time too: each further byte is joined to
  // the text so far, and both pieces are freed.
  ir_value codes[32];
  if (call->argc > 32) return decline(status, call, out, handled, kEmpty);
  for (u64 i = 0; i < call->argc; ++i)
    if (!pb_builtin_to_i64(status, call, pb_builtin_arg(call, i), &codes[i]))
      return conversion_failed(status, call, out, handled, kEmpty);
  ir_value text = pb_builtin_emit_call(call, "bestof_str_chr", pb_ir_ptr(), &codes[0], 1);
  for (u64 i = 1; i < call->argc; ++i) {
    ir_value parts[2] = {text, pb_builtin_emit_call(call, "bestof_str_chr", pb_ir_ptr(), &codes[i], 1)};
    text = pb_builtin_emit_call(call, "bestof_str_concat", pb_ir_ptr(), parts, 2);
    pb_builtin_emit_call(call, "bestof_str_free", pb_ir_void(), &parts[0], 1);
    pb_builtin_emit_call(call, "bestof_str_free", pb_ir_void(), &parts[1], 1);
  }
  if (text.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC runtime string call");
  KX_TRY(pb_builtin_ir_result(status, out, PB_VALUE_STRING, &text));
  out->owned = 1;
  return comp_status_ok(status);
}

// SPACE$(n) and STRING$(n [, fill]).
comp_status string_fill(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  bool is_string = pb_sv_ieq_cstr(call->name, "STRING$");
  if (call->argc == 0 || chain_after_failed_fast(call, handled)) return decline(status, call, out, handled, kEmpty);
  const pb_value* fill_arg = is_string && call->argc >= 2 ? call->arg2 : nullptr;
  bool fill_const = !fill_arg || pb_builtin_is_int_const(fill_arg) || pb_builtin_is_string_const(fill_arg);
  if (pb_builtin_is_int_const(call->arg1) && fill_const && call->arg1->int_value <= kMaxFoldedFill) {
    u8 fill = 32;
    if (fill_arg && pb_builtin_is_int_const(fill_arg)) fill = static_cast<u8>(fill_arg->int_value & 0xFF);
    else if (fill_arg && fill_arg->text.length > 0) fill = static_cast<u8>(fill_arg->text.data[0]);
    u64 n = call->arg1->int_value > 0 ? static_cast<u64>(call->arg1->int_value) : 0;
    return folded(status, call, std::string(n, static_cast<char>(fill)), "string alloc", out, handled);
  }
  ir_value args[2];
  args[1] = pb_builtin_i64_const(32);
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0])) return conversion_failed(status, call, out, handled, kEmpty);
  if (fill_arg && pb_builtin_is_string_const(fill_arg)) {
    args[1] = pb_builtin_i64_const(fill_arg->text.length > 0 ? static_cast<u8>(fill_arg->text.data[0])
                                                                      : 32);
  } else if (fill_arg && pb_builtin_is_string(fill_arg)) {
    // A text held in a variable fills with its first byte, whatever it is
    // (a zero byte too), as a constant text does; an empty one with a
    // space: first + (length = 0) * 32.
    ir_value text{};
    if (!pb_builtin_to_ptr(status, call, fill_arg, &text)) return conversion_failed(status, call, out, handled, kEmpty);
    ir_value first = pb_builtin_emit_call(call, "bestof_asc", pb_ir_i64(), &text, 1);
    ir_value length = pb_builtin_emit_call(call, "bestof_strlen", pb_ir_i64(), &text, 1);
    ir_value zero = pb_builtin_i64_const(0), is_empty{}, empty_i64{}, space{};
    ir_type i64_type = pb_ir_i64();
    ir_builder_emit_cmp(&is_empty, &call->ctx->builder, IR_OP_CMP_EQ, &length, &zero, &call->span);
    empty_i64 = pb_builtin_cast(call, &is_empty, i64_type);
    ir_value thirty_two = pb_builtin_i64_const(32);
    ir_builder_emit_binary(&space, &call->ctx->builder, IR_OP_MUL, &i64_type, &empty_i64, &thirty_two, &call->span);
    ir_builder_emit_binary(&args[1], &call->ctx->builder, IR_OP_ADD, &i64_type, &first, &space, &call->span);
  } else if (fill_arg && !pb_builtin_to_i64(status, call, fill_arg, &args[1])) {
    return conversion_failed(status, call, out, handled, kEmpty);
  }
  return pb_builtin_string_call(status, call, "bestof_str_repeat", args, 2, out);
}

// ASC (fast path and chain) and ASCW (fast path only).
comp_status string_asc(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc == 1 && pb_builtin_is_string_const(call->arg1)) {
    std::string_view text = pb_builtin_text(call->arg1);
    return pb_builtin_int(status, out, text.empty() ? 0 : static_cast<u8>(text[0]));
  }
  if (handled || (call->argc != 1 && call->argc != 2) || !pb_builtin_is_string(call->arg1))
    return decline(status, call, out, handled, kZero);
  ir_value args[2];
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0])) return neutral(status, call, out, kZero);
  if (call->argc == 1) return pb_builtin_int_call(status, call, "bestof_asc", args, 1, out);
  if (!pb_builtin_to_i64(status, call, call->arg2, &args[1])) return neutral(status, call, out, kZero);
  return pb_builtin_int_call(status, call, "bestof_asc_pos", args, 2, out);
}

comp_status string_val(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 1 || chain_after_failed_fast(call, handled)) return decline(status, call, out, handled, kZero);
  // The number with its fraction and exponent, a DOUBLE (VALI reads an
  // exact integer).
  if (pb_builtin_is_string_const(call->arg1))
    return pb_builtin_float(status, out, pb_string_to_number(call->arg1->text));
  if (!pb_builtin_is_string(call->arg1)) return decline(status, call, out, handled, kZero);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return conversion_failed(status, call, out, handled, kZero);
  return pb_builtin_float_call(status, call, "bestof_val_number", &text, 1, out);
}

comp_status string_str(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 1) return decline(status, call, out, handled, kEmpty);
  return pb_builtin_number_text(status, call, call->arg1, out);
}

// INSTR([start,] haystack, needle): folded when all are constants, else the
// run-time search.
comp_status string_instr(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  bool with_start = call->argc == 3;
  if ((call->argc != 2 && !with_start) || chain_after_failed_fast(call, handled))
    return decline(status, call, out, handled, kZero);
  const pb_value* haystack = with_start ? call->arg2 : call->arg1;
  const pb_value* needle = with_start ? call->arg3 : call->arg2;
  if (pb_builtin_is_string_const(haystack) && pb_builtin_is_string_const(needle) &&
      (!with_start || pb_builtin_is_int_const(call->arg1)))
    return pb_builtin_int(status, out,
                          pb_builtin_fold_instr(pb_builtin_text(haystack), pb_builtin_text(needle),
                                                with_start ? call->arg1->int_value : 1));
  if (!pb_builtin_is_string(haystack) || !pb_builtin_is_string(needle))
    return decline(status, call, out, handled, kZero);
  ir_value args[3];
  args[0] = pb_builtin_i64_const(1);
  if ((with_start && !pb_builtin_to_i64(status, call, call->arg1, &args[0])) ||
      !pb_builtin_to_ptr(status, call, haystack, &args[1]) || !pb_builtin_to_ptr(status, call, needle, &args[2]))
    return conversion_failed(status, call, out, handled, kZero);
  return pb_builtin_int_call(status, call, "bestof_instr", args, 3, out);
}

// REPEAT$(count, text): always taken. The text must be a constant; a count
// held in a variable repeats it at run time. A folded result is measured
// before it is built: one longer than a folded text may be (nested REPEAT$
// grow without bound) is made at run time, as a count in a variable is.
comp_status string_repeat(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 2) return pb_builtin_empty_string(status, call, out);
  if (pb_builtin_is_int_const(call->arg1) && pb_builtin_is_string_const(call->arg2)) {
    i64 count = call->arg1->int_value;
    if (pb_builtin_fold_repeat_length(pb_builtin_text(call->arg2), count) <= PB_FOLD_MAX_TEXT)
      return pb_builtin_text_result(status, call, pb_builtin_fold_repeat(pb_builtin_text(call->arg2), count),
                                    "REPEAT$", out);
  }
  auto variable_text = [](const pb_value* v) { return pb_builtin_is_string(v) && !pb_builtin_is_string_const(v); };
  if (variable_text(call->arg1) || variable_text(call->arg2)) {
    KX_TRY(pb_diag_fn(status, call->ctx, call->span, "REPEAT$ of a text known only at run time is not supported: the text must be a constant"));
    return pb_builtin_empty_string(status, call, out);
  }
  if (pb_builtin_is_string(call->arg1) || !pb_builtin_is_string_const(call->arg2))
    return pb_builtin_empty_string(status, call, out);
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_ptr(status, call, call->arg2, &args[1]))
    return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_repeat_text", args, 2, out);
}

comp_status string_reverse(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 1 || chain_after_failed_fast(call, handled)) return decline(status, call, out, handled, kEmpty);
  if (pb_builtin_is_string_const(call->arg1))
    return folded(status, call, pb_builtin_fold_reverse(pb_builtin_text(call->arg1)), "STRREVERSE$", out, handled);
  if (!pb_builtin_is_string(call->arg1)) return decline(status, call, out, handled, kEmpty);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return conversion_failed(status, call, out, handled, kEmpty);
  return pb_builtin_string_call(status, call, "bestof_str_reverse", &text, 1, out);
}

// Converts the arguments named by `kinds` ('p' ptr, 'i' i64) left to right;
// false at the first failure.
bool convert_args(comp_status* status, pb_builtin_args* call, const char* kinds, ir_value* out) {
  for (u64 i = 0; kinds[i]; ++i) {
    const pb_value* v = pb_builtin_arg(call, i);
    bool ok = kinds[i] == 'p' ? pb_builtin_to_ptr(status, call, v, &out[i]) : pb_builtin_to_i64(status, call, v, &out[i]);
    if (!ok) return false;
  }
  return true;
}

// STRDELETE$(text, start, count).
comp_status string_delete(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 3 || !pb_builtin_is_string(call->arg1) || chain_after_failed_fast(call, handled))
    return decline(status, call, out, handled, kEmpty);
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_int_const(call->arg2) &&
      pb_builtin_is_int_const(call->arg3))
    return folded(status, call,
                  pb_builtin_fold_strdelete(pb_builtin_text(call->arg1), call->arg2->int_value, call->arg3->int_value),
                  "STRDELETE$", out, handled);
  ir_value args[3];
  if (!convert_args(status, call, "pii", args)) return conversion_failed(status, call, out, handled, kEmpty);
  return pb_builtin_string_call(status, call, "bestof_strdelete", args, 3, out);
}

// STRINSERT$(text, position, insert).
comp_status string_insert(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc != 3 || !pb_builtin_is_string(call->arg1) || !pb_builtin_is_string(call->arg3) ||
      chain_after_failed_fast(call, handled))
    return decline(status, call, out, handled, kEmpty);
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_int_const(call->arg2) &&
      pb_builtin_is_string_const(call->arg3))
    return folded(status, call,
                  pb_builtin_fold_strinsert(pb_builtin_text(call->arg1), call->arg2->int_value,
                                            pb_builtin_text(call->arg3)),
                  "STRINSERT$", out, handled);
  ir_value args[3];
  if (!convert_args(status, call, "pip", args)) return conversion_failed(status, call, out, handled, kEmpty);
  return pb_builtin_string_call(status, call, "bestof_strinsert", args, 3, out);
}

// REPLACE$(text, pattern [, replacement]): a replacement that is no string
// counts as the empty text.
comp_status string_replace(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  if (call->argc < 2 || !pb_builtin_is_string(call->arg1) || !pb_builtin_is_string(call->arg2) ||
      chain_after_failed_fast(call, handled))
    return decline(status, call, out, handled, kEmpty);
  const pb_value* replacement = pb_builtin_is_string(call->arg3) ? call->arg3 : nullptr;
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_string_const(call->arg2) &&
      (!replacement || pb_builtin_is_string_const(replacement)))
    return folded(status, call,
                  pb_builtin_fold_replace(pb_builtin_text(call->arg1), pb_builtin_text(call->arg2),
                                          replacement ? pb_builtin_text(replacement) : ""),
                  "REPLACE$", out, handled);
  ir_value args[3];
  if (!convert_args(status, call, "pp", args)) return conversion_failed(status, call, out, handled, kEmpty);
  if (replacement) {
    if (!pb_builtin_to_ptr(status, call, replacement, &args[2]))
      return conversion_failed(status, call, out, handled, kEmpty);
  } else {
    pb_make_string_literal(&args[2], call->ctx, string_view{"", 0});
  }
  return pb_builtin_string_call(status, call, "bestof_str_replace", args, 3, out);
}

// TALLY(text, pattern) and VERIFY(text, set).
comp_status string_tally_verify(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  take(handled);
  bool tally = pb_sv_ieq_cstr(call->name, "TALLY");
  if (call->argc < 2 || !pb_builtin_is_string(call->arg1) || !pb_builtin_is_string(call->arg2) ||
      chain_after_failed_fast(call, handled))
    return decline(status, call, out, handled, kZero);
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_string_const(call->arg2)) {
    std::string_view text = pb_builtin_text(call->arg1), pattern = pb_builtin_text(call->arg2);
    return pb_builtin_int(status, out,
                          tally ? pb_builtin_fold_tally(text, pattern) : pb_builtin_fold_verify(text, pattern));
  }
  ir_value args[2];
  if (!convert_args(status, call, "pp", args)) return conversion_failed(status, call, out, handled, kZero);
  return pb_builtin_int_call(status, call, tally ? "bestof_tally" : "bestof_verify", args, 2, out);
}

// Stage wrappers: the fast path passes `handled`, the chain null.
template <comp_status (*F)(comp_status*, pb_builtin_args*, pb_value*, u8*)>
comp_status fast(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  return F(status, call, out, handled);
}
template <comp_status (*F)(comp_status*, pb_builtin_args*, pb_value*, u8*)>
comp_status chain(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return F(status, call, out, nullptr);
}

// ---------------------------------------------------------------------------
// Chain-only string builtins
// ---------------------------------------------------------------------------

// WCHR$(code): the low byte of a constant code, else the run-time CHR$.
comp_status string_wchr(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1) return pb_builtin_empty_string(status, call, out);
  if (pb_builtin_is_int_const(call->arg1))
    return pb_builtin_text_result(status, call, std::string(1, static_cast<char>(call->arg1->int_value & 0xFF)),
                                  "string alloc", out);
  ir_value code{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &code)) return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_chr", &code, 1, out);
}

comp_status string_scan(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return pb_builtin_empty_string(status, call, out);
  if (pb_builtin_is_string_const(call->arg1) && pb_builtin_is_string_const(call->arg2)) {
    i64 position = pb_builtin_fold_scan(pb_builtin_text(call->arg1), pb_builtin_text(call->arg2));
    std::string text = position > 0 ? std::string(1, static_cast<char>(position & 0xFF)) : std::string();
    return pb_builtin_text_result(status, call, text, "string alloc", out);
  }
  if (!pb_builtin_is_string(call->arg1) || !pb_builtin_is_string(call->arg2))
    return pb_builtin_empty_string(status, call, out);
  ir_value args[2];
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0]) || !pb_builtin_to_ptr(status, call, call->arg2, &args[1]))
    return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_scan", args, 2, out);
}

// JOIN$(array(), separator): the text elements from LBOUND to UBOUND
// joined by the separator (none when it is left out).
comp_status string_join(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1 || call->argc > 2 || call->arg1->kind != PB_VALUE_POINTER || !call->arg1->is_pointer_const)
    return pb_builtin_empty_string(status, call, out);
  pb_var* array = pb_find_var(call->ctx, call->arg1->pointer_target);
  pb_type_kind kind = pb_array_element_kind(array);
  if (!array || array->type.kind != PB_TYPE_ARRAY || !pb_type_kind_is_text(kind))
    return pb_report(status, call->ctx, call->span, "JOIN$ requires a STRING array");
  if (pb_array_rank(array) > 1) return pb_report(status, call->ctx, call->span, "JOIN$ requires an array of one dimension");
  ir_value args[3];
  if (call->argc == 2) {
    if (!pb_builtin_to_ptr(status, call, call->arg2, &args[2])) return *status;
  } else {
    pb_make_string_literal(&args[2], call->ctx, string_view{"", 0});
  }
  if (!pb_array_elements_in_bounds(call->ctx, array, call->span, &args[0], &args[1]))
    return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_join", args, 3, out);
}

// NUL$(n): n NUL bytes, n clamped to 0 .. 65536. At run time the string
// holds them too, though a NUL-terminated text reads as empty.
comp_status string_nul(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1) return pb_builtin_empty_string(status, call, out);
  if (pb_builtin_is_int_const(call->arg1)) {
    i64 n = std::clamp<i64>(call->arg1->int_value, 0, 65536);
    return pb_builtin_text_result(status, call, std::string(static_cast<u64>(n), '\0'), "NUL$", out);
  }
  ir_value bounds[2];
  bounds[1] = pb_builtin_i64_const(65536);
  if (!pb_builtin_to_i64(status, call, call->arg1, &bounds[0])) return pb_builtin_empty_string(status, call, out);
  ir_value args[2] = {pb_builtin_emit_call(call, "bestof_min", pb_ir_i64(), bounds, 2), pb_builtin_i64_const(0)};
  return pb_builtin_string_call(status, call, "bestof_str_repeat", args, 2, out);
}

// A name's fast path and its chain entry (the second handling, for the
// shapes the fast path refuses) share its row.
constexpr pb_builtin_entry kEntries[] = {
    {"LEN", 1, 1, nullptr, fast<string_len>, nullptr},
    {"UCASE$", 1, 1, chain<string_case>, fast<string_case>, nullptr},
    {"LCASE$", 1, 1, chain<string_case>, fast<string_case>, nullptr},
    {"TRIM$", 1, 1, nullptr, fast<string_trim>, nullptr},
    {"LTRIM$", 1, 1, nullptr, fast<string_trim>, nullptr},
    {"RTRIM$", 1, 1, nullptr, fast<string_trim>, nullptr},
    {"LEFT$", 2, 2, nullptr, fast<string_left_right>, nullptr},
    {"RIGHT$", 2, 2, nullptr, fast<string_left_right>, nullptr},
    {"MID$", 2, 3, chain<string_mid>, fast<string_mid>, nullptr},
    {"CHR$", 1, PB_BUILTIN_ANY_COUNT, chain<string_chr>, fast<string_chr>, nullptr},
    {"SPACE$", 1, 1, chain<string_fill>, fast<string_fill>, nullptr},
    {"STRING$", 1, 2, chain<string_fill>, fast<string_fill>, nullptr},
    {"ASC", 1, 2, chain<string_asc>, fast<string_asc>, nullptr},
    {"ASCW", 1, 1, chain<string_asc>, fast<string_asc>, nullptr},
    {"VAL", 1, 1, chain<string_val>, fast<string_val>, nullptr},
    {"STR$", 1, 1, chain<string_str>, fast<string_str>, nullptr},
    {"INSTR", 2, 3, chain<string_instr>, fast<string_instr>, nullptr},
    {"REPEAT$", 2, 2, nullptr, fast<string_repeat>, nullptr},
    {"STRREVERSE$", 1, 1, chain<string_reverse>, fast<string_reverse>, nullptr},
    {"STRDELETE$", 3, 3, chain<string_delete>, fast<string_delete>, nullptr},
    {"STRINSERT$", 3, 3, chain<string_insert>, fast<string_insert>, nullptr},
    {"REPLACE$", 2, 3, chain<string_replace>, fast<string_replace>, nullptr},
    {"TALLY", 2, 2, chain<string_tally_verify>, fast<string_tally_verify>, nullptr},
    {"VERIFY", 2, 2, chain<string_tally_verify>, fast<string_tally_verify>, nullptr},
    {"WCHR$", 1, 1, string_wchr, nullptr, nullptr},
    {"SCAN$", 2, 2, string_scan, nullptr, nullptr},
    {"JOIN$", 1, 2, string_join, nullptr, nullptr},
    {"NUL$", 1, 1, string_nul, nullptr, nullptr},
};

}  // namespace

const pb_builtin_entry* pb_builtin_string_table(u64* count) {
  *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

comp_status pb_builtin_number_text(comp_status* status, pb_builtin_args* call, const pb_value* value, pb_value* out) {
  if (pb_builtin_is_int_const(value))
    return pb_builtin_text_result(status, call, pb_builtin_fold_decimal(value->int_value), "string alloc", out);
  // A floating value or CUR amount keeps its fraction.
  if (value->kind == PB_VALUE_FLOAT && !value->is_variant)
    return pb_value_number_text(status, call->ctx, value, call->span, out);
  if (value->is_variant && value->has_ir)
    return pb_builtin_string_call(status, call, "bestof_variant_str", &value->ir, 1, out);
  // A bool-typed compare result is widened: the routine reads all 64 bits.
  ir_value whole{};
  if (!pb_builtin_to_i64(status, call, value, &whole)) return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_i64", &whole, 1, out);
}

}  // namespace korvex
