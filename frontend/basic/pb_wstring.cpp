// WSTRING texts through expressions: the kind a text value carries, and the
// text routines that run on the UTF-16 forms of a WSTRING's texts.
#include "frontend/basic/pb_wstring.h"

#include <cstring>

#include "support/internal_error.h"

namespace korvex {

namespace {

// A text routine of the run time and its UTF-16 form (rt_text_routines.h):
// one letter per argument, 't' a text (given as its UTF-16 form) and 'n' a
// number, and the result's letter.
struct text_routine {
  const char* routine;
  const char* utf16_routine;
  // The string's length is the argument count, which pb_emit_text_routine checks against the call.
  // In "tnn" argument 0 is converted and freed as a text, while arguments 1 and 2 pass through as
  // numbers.
  const char* arguments;
  // 't' sends the result through bestof_utf16_to_text; 'n' hands it back as the routine gave it.
  char result;
};

// A routine with no row here is called in its plain form even for a WSTRING, so a missing row
// changes the units silently. A row with more than four argument letters also needs a larger
// kMaxArguments.
constexpr text_routine kTextRoutines[] = {
    {"bestof_strlen", "bestof_utf16_str_len", "t", 'n'},
    {"bestof_str_len", "bestof_utf16_str_len", "t", 'n'},
    {"bestof_str_left", "bestof_utf16_str_left", "tn", 't'},
    {"bestof_str_right", "bestof_utf16_str_right", "tn", 't'},
    {"bestof_str_mid", "bestof_utf16_str_mid", "tnn", 't'},
    {"bestof_asc", "bestof_utf16_asc", "t", 'n'},
    {"bestof_asc_pos", "bestof_utf16_asc_pos", "tn", 'n'},
    {"bestof_str_repeat", "bestof_utf16_str_repeat", "nn", 't'},
    {"bestof_str_trim", "bestof_utf16_str_trim", "t", 't'},
    {"bestof_str_ltrim", "bestof_utf16_str_ltrim", "t", 't'},
    {"bestof_str_rtrim", "bestof_utf16_str_rtrim", "t", 't'},
    {"bestof_str_reverse", "bestof_utf16_str_reverse", "t", 't'},
    {"bestof_str_mcase", "bestof_utf16_str_mcase", "tn", 't'},
    {"bestof_str_ucase", "bestof_utf16_str_ucase", "t", 't'},
    {"bestof_str_lcase", "bestof_utf16_str_lcase", "t", 't'},
    {"bestof_instr", "bestof_utf16_instr", "ntt", 'n'},
    {"bestof_tally", "bestof_utf16_tally", "tt", 'n'},
    {"bestof_verify", "bestof_utf16_verify", "tt", 'n'},
    {"bestof_scan", "bestof_utf16_scan", "tt", 't'},
    {"bestof_like_pattern", "bestof_utf16_like_pattern", "tt", 'n'},
    {"bestof_alike_pattern", "bestof_utf16_alike_pattern", "tt", 'n'},
    {"bestof_like", "bestof_utf16_like", "tt", 'n'},
    {"bestof_str_alike", "bestof_utf16_str_alike", "tt", 'n'},
    {"bestof_strdelete", "bestof_utf16_strdelete", "tnn", 't'},
    {"bestof_strinsert", "bestof_utf16_strinsert", "tnt", 't'},
    {"bestof_str_repeat_text", "bestof_utf16_str_repeat_text", "nt", 't'},
    {"bestof_str_replace", "bestof_utf16_str_replace", "ttt", 't'},
    {"bestof_str_mid_assign", "bestof_utf16_str_mid_assign", "tnnt", 't'},
    {"bestof_parse_field", "bestof_utf16_parse_field", "ttn", 't'},
    {"bestof_parse_binary", "bestof_utf16_parse_binary", "ttnn", 't'},
    {"bestof_parsecount", "bestof_utf16_parsecount", "tt", 'n'},
    {"bestof_parsecount_binary", "bestof_utf16_parsecount_binary", "ttn", 'n'},
    {"bestof_split", "bestof_utf16_split", "tnt", 'n'},
    {"bestof_extract", "bestof_utf16_extract", "tnn", 't'},
    {"bestof_str_remain_from", "bestof_utf16_str_remain_from", "tn", 't'},
    {"bestof_str_remove_range", "bestof_utf16_str_remove_range", "tnn", 't'},
    {"bestof_retain", "bestof_utf16_retain", "tt", 't'},
    {"bestof_str_clip", "bestof_utf16_str_clip", "t", 't'},
    {"bestof_str_shrink", "bestof_utf16_str_shrink", "tn", 't'},
    {"bestof_str_unwrap", "bestof_utf16_str_unwrap", "t", 't'},
    {"bestof_str_wrap", "bestof_utf16_str_wrap", "tn", 't'},
    {"bestof_lset", "bestof_utf16_lset", "tn", 't'},
    {"bestof_rset", "bestof_utf16_rset", "tn", 't'},
    {"bestof_cset_str", "bestof_utf16_cset_str", "tt", 't'},
    {"bestof_cset", "bestof_utf16_cset", "tt", 'n'},
};

// Exact, case-sensitive match on the run-time name; null means the routine has no UTF-16 form.
const text_routine* find_text_routine(const char* routine) {
  for (const text_routine& row : kTextRoutines)
    if (std::strcmp(row.routine, routine) == 0) return &row;
  return nullptr;
}

ir_value emit_call(pb_lower_ctx* ctx, const char* routine, const ir_type& result, const ir_value* args, u64 count,
                   text_span span) {
  ir_value out{};
  string_view callee = sv(routine);
  ir_builder_emit_call(&out, &ctx->builder, &callee, &result, args, count, &span);
  return out;
}

// How a builtin takes a WSTRING, where it does not follow the rule.
struct builtin_exception {
  const char* name;
  const char* refusal;  // null: taken, its text result an 8-bit one
};

// Rows with a message are refused; rows with null are taken but give 8-bit text. A builtin with no
// row follows the general rule.
constexpr builtin_exception kBuiltinExceptions[] = {
    {"REGEXPR", "a WSTRING is not supported here: the pattern matches bytes, not UTF-16 units"},
    {"MATCH", "a WSTRING is not supported here: the pattern matches bytes, not UTF-16 units"},
    {"REGREPL", "a WSTRING is not supported here: the pattern matches bytes, not UTF-16 units"},
    {"ACODE$", nullptr},
    {"UCODE$", nullptr},
    {"CHRTOOEM$", nullptr},
    {"CHRTOUTF8$", nullptr},
    {"UTF8TOCHR$", nullptr},
};

// Returns the row, not its message, so that callers can tell a builtin without a row from one
// whose refusal is null.
const builtin_exception* find_exception(string_view name) {
  for (const builtin_exception& row : kBuiltinExceptions)
    if (pb_sv_ieq_cstr(name, row.name)) return &row;
  return nullptr;
}

}  // namespace

bool pb_value_counts_utf16(const pb_value* value) {
  // is_wstring is consulted only for PB_VALUE_STRING; a PB_VALUE_WSTRING value counts UTF-16 units
  // whatever the flag says, and a null value gives false.
  return value && (value->kind == PB_VALUE_WSTRING || (value->kind == PB_VALUE_STRING && value->is_wstring));
}

void pb_value_take_text_kind(pb_value* value, pb_type_kind kind) {
  // This assigns the flag, so any kind other than PB_TYPE_WSTRING clears an earlier mark. Variants
  // and values that are not PB_VALUE_STRING keep what they had.
  if (value->kind == PB_VALUE_STRING && !value->is_variant) value->is_wstring = kind == PB_TYPE_WSTRING;
}

ir_value pb_emit_text_routine(pb_lower_ctx* ctx, bool utf16, const char* routine, const ir_type& result,
                              const ir_value* args, u64 count, text_span span) {
  // Without `utf16` the table is not searched, and the null row leads to the plain call with the
  // caller's own arguments.
  const text_routine* row = utf16 ? find_text_routine(routine) : nullptr;
  if (!row) return emit_call(ctx, routine, result, args, count, span);
  constexpr u64 kMaxArguments = 4;  // the most a text routine takes (MID$ =)
  // Checked before `forms` is filled, since the loops below index both the row's letters and the
  // fixed array by `count`. "tnnt" uses all four slots.
  if (std::strlen(row->arguments) != count || count > kMaxArguments)
    internal_error("pb_emit_text_routine", "%s called with %llu arguments", routine,
                   static_cast<unsigned long long>(count));
  // `made` is 1 while every form could be made: a form the heap could not
  // give (error 7 was raised) reads as an empty text, so the text made from
  // it is given up as a failed one.
  ir_value forms[kMaxArguments];
  // 1 is the neutral start for the AND below: a routine without text arguments, such as "nn",
  // keeps it.
  ir_value made = pb_i64_const(1), null_value = pb_null_ptr();
  ir_type i64 = pb_ir_i64();
  for (u64 i = 0; i < count; ++i) {
    forms[i] = args[i];
    if (row->arguments[i] != 't') continue;
    forms[i] = emit_call(ctx, "bestof_text_to_utf16", pb_ir_ptr(), &args[i], 1, span);
    ir_value is_made{}, flag{};
    // The test is emitted code without a branch: the comparison becomes 0 or 1 as an i64 and is
    // ANDed into `made`. For "tt" with only the second form null, `made` goes 1, 1, 0, and the
    // routine is still called.
    ir_builder_emit_cmp(&is_made, &ctx->builder, IR_OP_CMP_NE, &forms[i], &null_value, &span);
    ir_builder_emit_cast(&flag, &ctx->builder, &is_made, &i64, &span);
    ir_builder_emit_binary(&made, &ctx->builder, IR_OP_AND, &i64, &made, &flag, &span);
  }
  ir_value out = emit_call(ctx, row->utf16_routine, result, forms, count, span);
  // The forms are freed only after the call that reads them, and by the same letters that made
  // them. Number slots hold plain values and must not reach bestof_str_free; the caller's `args`
  // are not freed here.
  for (u64 i = 0; i < count; ++i)
    if (row->arguments[i] == 't') emit_call(ctx, "bestof_str_free", pb_ir_void(), &forms[i], 1, span);
  // A number needs no conversion, so `made` has no effect on it.
  if (row->result != 't') return out;
  ir_value back[2] = {out, made};
  return emit_call(ctx, "bestof_utf16_to_text", pb_ir_ptr(), back, 2, span);
}

const char* pb_wstring_builtin_refusal(string_view name) {
  const builtin_exception* row = find_exception(name);
  // Null covers two cases: no row at all, and a row such as ACODE$ that is taken with an 8-bit
  // result. pb_wstring_builtin_gives_bytes tells them apart.
  return row ? row->refusal : nullptr;
}

bool pb_wstring_builtin_gives_bytes(string_view name) {
  const builtin_exception* row = find_exception(name);
  // The row must exist and carry no message: ACODE$ gives true, while REGEXPR (refused) and a
  // builtin without a row give false.
  return row && !row->refusal;
}

}  // namespace korvex
