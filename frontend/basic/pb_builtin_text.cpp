// Text builtins of the chain: field parsing and ranges (PARSE$, EXTRACT$,
// ...), reshaping (CLIP$, MCASE$, WRAP$, ...), pattern matching, character
// codes and code pages, number formatting and paths.
//
// Every entry takes the call whenever its name matches. Arguments that do
// not fit, and failed conversions (whose diagnostic is already in the sink),
// give the entry's fallback value with status ok. A string argument means
// kind 3 exactly; a wide string does not qualify.
#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_builtin_fold.h"
#include "frontend/basic/pb_wstring.h"

namespace korvex {

namespace {

// Turns a call to a text builtin into either a constant, when its arguments are known while
// compiling, or IR that calls a run-time routine. Control enters through the table at the end,
// whose rows bind a name to a handler. A typical handler checks the argument count and kinds,
// tries a fold, converts the arguments to IR values and emits the call, in that order, because
// folds read the raw values and the call needs the converted ones. Several names share one
// handler, which compares call->name again to pick the routine. The handlers keep no state between
// calls.
bool str(const pb_value* v) { return pb_builtin_is_string(v); }
// Guards the folds: pb_builtin_text is read from a value only after this has held for it, since a
// text made while the program runs has no characters to read here.
bool str_const(const pb_value* v) { return pb_builtin_is_string_const(v); }
bool int_const(const pb_value* v) { return pb_builtin_is_int_const(v); }

// Fallback of the text-valued entries. It overwrites a failed status, so the caller goes on
// compiling with an empty text in place of the call.
comp_status empty(comp_status* status, pb_builtin_args* call, pb_value* out) {
  return pb_builtin_empty_string(status, call, out);
}

// Fallback of the integer-valued entries SPLIT, CSET, ALIKE, LIKE, MATCH and REGEXPR. PARSECOUNT
// does not use it: its fallback is 1.
comp_status zero(comp_status* status, pb_value* out) { return pb_builtin_int(status, out, 0); }

// Folded text copied with a failed copy giving the empty text.
comp_status folded_or_empty(comp_status* status, pb_builtin_args* call, const std::string& text, pb_value* out) {
  // Handlers that return pb_builtin_text_result directly, such as CLIP$ and REMOVE$, pass a failed
  // copy on to their caller; those that come through here hide it.
  if (!comp_status_is_ok(pb_builtin_text_result(status, call, text, "string alloc", out))) return empty(status, call, out);
  return comp_status_ok(status);
}

// Converts the arguments named by `kinds` ('p' ptr, 'i' i64) left to right;
// false at the first failure.
bool convert(comp_status* status, pb_builtin_args* call, const char* kinds, ir_value* out) {
  // The position of a letter is the 0-based index of both the argument and its slot: "pip" makes
  // argument 0 a pointer, 1 an integer and 2 a pointer. `out` needs a slot for each letter, and
  // the call needs that many arguments, so handlers test argc first.
  for (u64 i = 0; kinds[i]; ++i) {
    const pb_value* v = pb_builtin_arg(call, i);
    // Letters other than 'p' count as 'i'; a new kind of conversion needs its own case here.
    bool ok = kinds[i] == 'p' ? pb_builtin_to_ptr(status, call, v, &out[i]) : pb_builtin_to_i64(status, call, v, &out[i]);
    if (!ok) return false;
  }
  return true;
}

// Binary flag of PARSE$ and PARSECOUNT: the optional argument is a non-zero
// integer constant.
bool binary_flag(const pb_value* v) { return v && v->is_int_const && v->int_value != 0; }

// Emits a run-time call for the length, so `text` must already be a converted pointer. The binary
// forms of PARSE$ and PARSECOUNT pass the result as their last argument.
ir_value text_length(pb_builtin_args* call, const ir_value* text) {
  return pb_builtin_emit_call(call, "bestof_str_len", pb_ir_i64(), text, 1);
}

// ---------------------------------------------------------------------------
// Field parsing and substrings
// ---------------------------------------------------------------------------

comp_status text_parse(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 3 || !str(call->arg1) || !str(call->arg2)) return empty(status, call, out);
  // Folds with exactly three arguments. A fourth argument, even a constant 0, sends the call to
  // the run time, because the fold knows nothing of the binary form.
  if (call->argc == 3 && str_const(call->arg1) && str_const(call->arg2) && int_const(call->arg3))
    return folded_or_empty(status, call,
                           pb_builtin_fold_parse_field(pb_builtin_text(call->arg1), pb_builtin_text(call->arg2),
                                                       call->arg3->int_value),
                           out);
  // One slot more than "ppi" fills: the fourth is for the text length that the binary routine
  // takes.
  ir_value args[4];
  if (!convert(status, call, "ppi", args)) return empty(status, call, out);
  // Index 3 is the optional fourth argument. When it is absent, zero or not a constant,
  // binary_flag is false and the delimiter form below is used; a flag computed while the program
  // runs therefore never selects the binary form.
  if (binary_flag(pb_builtin_arg(call, 3))) {
    args[3] = text_length(call, &args[0]);
    return pb_builtin_string_call(status, call, "bestof_parse_binary", args, 4, out);
  }
  return pb_builtin_string_call(status, call, "bestof_parse_field", args, 3, out);
}

comp_status text_parsecount(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // The fallback is 1, not 0: a call that does not fit counts as one field.
  if (call->argc < 2 || !str(call->arg1) || !str(call->arg2)) return pb_builtin_int(status, out, 1);
  ir_value args[3];
  if (!convert(status, call, "pp", args)) return pb_builtin_int(status, out, 1);
  // arg3 is passed without an argc test because binary_flag accepts null. There is no fold in this
  // handler, so constant texts are counted at run time too.
  if (binary_flag(call->arg3)) {
    args[2] = text_length(call, &args[0]);
    return pb_builtin_int_call(status, call, "bestof_parsecount_binary", args, 3, out);
  }
  return pb_builtin_int_call(status, call, "bestof_parsecount", args, 2, out);
}

comp_status text_extract(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 3 || !str(call->arg1)) return empty(status, call, out);
  // All three arguments must be constant; a single variable among them sends the whole call to the
  // run time.
  if (str_const(call->arg1) && int_const(call->arg2) && int_const(call->arg3))
    return folded_or_empty(
        status, call, pb_builtin_fold_extract(pb_builtin_text(call->arg1), call->arg2->int_value, call->arg3->int_value),
        out);
  ir_value args[3];
  if (!convert(status, call, "pii", args)) return empty(status, call, out);
  // The start goes to the routine as written, with no minus_one step, unlike in REMAIN$ and
  // REMOVE$.
  return pb_builtin_string_call(status, call, "bestof_extract", args, 3, out);
}

// The run-time forms of REMAIN$ and REMOVE$ take a 0-based offset: a start
// of 1 or below is offset 0, as the folds take it, so the lowest start
// does not wrap to the highest offset.
ir_value minus_one(pb_builtin_args* call, const ir_value* start) {
  // Emits max(start, 1) - 1. A start of 5 gives 5, then offset 4; a start of 1 gives offset 0; a
  // start of -7 is raised to 1 and also gives 0. The maximum has to come before the subtraction:
  // the lowest i64 minus 1 would wrap round to the highest.
  ir_value one = pb_builtin_i64_const(1), result{};
  ir_value args[2] = {*start, one};
  ir_value first = pb_builtin_emit_call(call, "bestof_max", pb_ir_i64(), args, 2);
  ir_type t = pb_ir_i64();
  ir_builder_emit_binary(&result, &call->ctx->builder, IR_OP_SUB, &t, &first, &one, &call->span);
  return result;
}

comp_status text_remain(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 2 || !str(call->arg1)) return empty(status, call, out);
  // The fold takes the start as the program wrote it, counted from 1. Applying minus_one on this
  // path as well would shift the result by one character.
  if (str_const(call->arg1) && int_const(call->arg2))
    return folded_or_empty(status, call, pb_builtin_fold_remain(pb_builtin_text(call->arg1), call->arg2->int_value),
                           out);
  ir_value args[2];
  if (!convert(status, call, "pi", args)) return empty(status, call, out);
  // Replaces the converted start in place, so it must follow convert and run once: a second pass
  // would turn start 5 into offset 3.
  args[1] = minus_one(call, &args[1]);
  return pb_builtin_string_call(status, call, "bestof_str_remain_from", args, 2, out);
}

comp_status text_remove(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 3 || !str(call->arg1)) return empty(status, call, out);
  if (str_const(call->arg1) && int_const(call->arg2) && int_const(call->arg3))
    return pb_builtin_text_result(
        status, call, pb_builtin_fold_remove(pb_builtin_text(call->arg1), call->arg2->int_value, call->arg3->int_value),
        "REMOVE$", out);
  ir_value args[3];
  if (!convert(status, call, "pii", args)) return empty(status, call, out);
  // Only the start is moved to a 0-based offset. The third argument is a count and stays as given.
  args[1] = minus_one(call, &args[1]);
  return pb_builtin_string_call(status, call, "bestof_str_remove_range", args, 3, out);
}

comp_status text_retain(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // Arguments beyond the second would be ignored here; the table row is what limits the call to
  // two.
  if (call->argc < 2 || !str(call->arg1) || !str(call->arg2)) return empty(status, call, out);
  ir_value args[2];
  if (!convert(status, call, "pp", args)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_retain", args, 2, out);
}

comp_status text_split(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // Tests the first and third arguments as texts. The middle one is left to convert, whose failure
  // gives the same 0.
  if (call->argc < 3 || !str(call->arg1) || !str(call->arg3)) return zero(status, out);
  ir_value args[3];
  if (!convert(status, call, "pip", args)) return zero(status, out);
  return pb_builtin_int_call(status, call, "bestof_split", args, 3, out);
}

// BUILD$(text): a new copy of the text, which the caller owns.
comp_status text_build(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1 || !str(call->arg1)) return empty(status, call, out);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_build", &text, 1, out);
}

// ---------------------------------------------------------------------------
// Clipping, case, shortening, wrapping and justification
// ---------------------------------------------------------------------------

comp_status text_clip(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !str(call->arg1)) return empty(status, call, out);
  // The fold needs no integer here, so a constant text alone is enough to avoid the run-time call.
  if (str_const(call->arg1))
    return pb_builtin_text_result(status, call, pb_builtin_fold_clip(pb_builtin_text(call->arg1)), "CLIP$", out);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_clip", &text, 1, out);
}

// MCASE$ and SHRINK$: (text, integer), folded for constants.
comp_status text_mcase_shrink(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // The name is compared once and steers the fold, the label and the routine alike. Whatever is
  // not MCASE$ is handled as SHRINK$, so a further table row pointing here would behave as
  // SHRINK$.
  bool mcase = pb_sv_ieq_cstr(call->name, "MCASE$");
  if (call->argc != 2 || !str(call->arg1)) return empty(status, call, out);
  if (str_const(call->arg1) && int_const(call->arg2)) {
    std::string_view text = pb_builtin_text(call->arg1);
    i64 n = call->arg2->int_value;
    return pb_builtin_text_result(status, call,
                                  mcase ? pb_builtin_fold_mcase(text, n) : pb_builtin_fold_shrink(text, n),
                                  mcase ? "MCASE$" : "SHRINK$", out);
  }
  ir_value args[2];
  if (!convert(status, call, "pi", args)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, mcase ? "bestof_str_mcase" : "bestof_str_shrink", args, 2, out);
}

comp_status text_unwrap(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !str(call->arg1)) return empty(status, call, out);
  if (str_const(call->arg1))
    return pb_builtin_text_result(status, call, pb_builtin_fold_unwrap(pb_builtin_text(call->arg1)), "UNWRAP$", out);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_unwrap", &text, 1, out);
}

// WRAP$ (exactly 2), LSET and RSET, also written LSET$ and RSET$ (at least
// 2): (text, integer), never folded.
comp_status text_wrap_justify(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool wrap = pb_sv_ieq_cstr(call->name, "WRAP$");
  // The count test depends on the name: three arguments would make WRAP$ fall back to the empty
  // text, while LSET and RSET would go on with the first two.
  if ((wrap ? call->argc != 2 : call->argc < 2) || !str(call->arg1)) return empty(status, call, out);
  ir_value args[2];
  if (!convert(status, call, "pi", args)) return empty(status, call, out);
  // Both spellings have to be listed. A left-justifying name missing from this test would be sent
  // to bestof_rset.
  bool left = pb_sv_ieq_cstr(call->name, "LSET") || pb_sv_ieq_cstr(call->name, "LSET$");
  const char* routine = wrap ? "bestof_str_wrap" : left ? "bestof_lset" : "bestof_rset";
  return pb_builtin_string_call(status, call, routine, args, 2, out);
}

comp_status text_cset(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // CSET yields an integer and CSET$ a text. The flag must choose the fallback as well as the
  // routine, or a failed CSET would hand a text to an expression that expects a number.
  bool integer = pb_sv_ieq_cstr(call->name, "CSET");
  if (call->argc < 2 || !str(call->arg1) || !str(call->arg2))
    return integer ? zero(status, out) : empty(status, call, out);
  ir_value args[2];
  if (!convert(status, call, "pp", args)) return integer ? zero(status, out) : empty(status, call, out);
  if (integer) return pb_builtin_int_call(status, call, "bestof_cset", args, 2, out);
  return pb_builtin_string_call(status, call, "bestof_cset_str", args, 2, out);
}

// ---------------------------------------------------------------------------
// Pattern matching
// ---------------------------------------------------------------------------

// ALIKE (exactly 2), LIKE, MATCH, REGEXPR (at least 2): integer results.
comp_status text_match(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool alike = pb_sv_ieq_cstr(call->name, "ALIKE");
  if ((alike ? call->argc != 2 : call->argc < 2) || !str(call->arg1) || !str(call->arg2)) return zero(status, out);
  ir_value args[2];
  if (!convert(status, call, "pp", args)) return zero(status, out);
  // REGEXPR is the branch left over and is not compared by name, so a new name added to the table
  // needs its own test above it.
  const char* routine = alike                                   ? "bestof_str_alike"
                        : pb_sv_ieq_cstr(call->name, "LIKE")    ? "bestof_like"
                        : pb_sv_ieq_cstr(call->name, "MATCH")   ? "bestof_match"
                                                                : "bestof_regexpr";
  return pb_builtin_int_call(status, call, routine, args, 2, out);
}

comp_status text_regrepl(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // All three arguments must be texts, and they reach the routine in the order the program wrote
  // them.
  if (call->argc < 3 || !str(call->arg1) || !str(call->arg2) || !str(call->arg3)) return empty(status, call, out);
  ir_value args[3];
  if (!convert(status, call, "ppp", args)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_regrepl", args, 3, out);
}

// ---------------------------------------------------------------------------
// Character codes and code pages
// ---------------------------------------------------------------------------

comp_status text_chr_wide(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return empty(status, call, out);
  ir_value code{};
  // There is no kind check before this: the conversion decides what can serve as a character code,
  // and a refusal gives the empty text.
  if (!pb_builtin_to_i64(status, call, call->arg1, &code)) return empty(status, call, out);
  // The character's UTF-8 form, a WSTRING's text counted in UTF-16 units.
  KX_TRY(pb_builtin_string_call(status, call, "bestof_str_chr_wide", &code, 1, out));
  // Set after the call because the call is what fills `out`. Without this step the result would be
  // treated as an ordinary string, and its length would not be counted in UTF-16 units.
  pb_value_take_text_kind(out, PB_TYPE_WSTRING);
  return comp_status_ok(status);
}

// ACODE$, CHRTOOEM$, CHRTOUTF8$, UTF8TOCHR$: one text to a new text.
comp_status text_code_page(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1 || !str(call->arg1)) return empty(status, call, out);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return empty(status, call, out);
  // UTF8TOCHR$ is the branch left over. The four names differ in nothing but the routine called.
  const char* routine = pb_sv_ieq_cstr(call->name, "ACODE$")       ? "bestof_asc_str"
                        : pb_sv_ieq_cstr(call->name, "CHRTOOEM$")  ? "bestof_chrtooem"
                        : pb_sv_ieq_cstr(call->name, "CHRTOUTF8$") ? "bestof_chrtoutf8"
                                                                   : "bestof_utf8tochr";
  return pb_builtin_string_call(status, call, routine, &text, 1, out);
}

comp_status text_ucode(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return empty(status, call, out);
  ir_value args[2];
  // The default for the optional second argument. The routine takes two arguments, so a
  // one-argument UCODE$ passes 0 here; a given second argument overwrites it below.
  args[1] = pb_builtin_i64_const(0);
  // The first argument is not tested with str, so values of other kinds get as far as the
  // conversion, which accepts or refuses them.
  if (!pb_builtin_to_ptr(status, call, call->arg1, &args[0])) return empty(status, call, out);
  if (call->argc >= 2 && !pb_builtin_to_i64(status, call, call->arg2, &args[1])) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_ucode", args, 2, out);
}

comp_status text_ucodepage(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // Takes no arguments, hence the null list with count 0. With nothing to convert there is no
  // fallback, and the status of the emitted call is returned as it is.
  return pb_builtin_int_call(status, call, "bestof_ucodepage", nullptr, 0, out);
}

// ---------------------------------------------------------------------------
// Number formatting and paths
// ---------------------------------------------------------------------------

// FORMAT$(value [, mask]). Without a mask (or with an empty one) the value
// is written as STR$ writes it; a mask lays the value out with its digit
// places, point, thousands groups and text (pb_builtin_fold_format_mask), a
// double rounded to the mask's fraction places first, an infinity or a NaN
// written as STR$ writes it. Constants fold; otherwise the run time
// computes the same text.
comp_status text_format(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return empty(status, call, out);
  // A second argument that is not a kind 3 string is treated as if no mask had been written,
  // rather than giving the empty text.
  const pb_value* mask = call->argc >= 2 && str(call->arg2) ? call->arg2 : nullptr;
  // Only a constant mask can be seen to be empty here. One that turns out empty while the program
  // runs still goes to a mask routine, which has to deal with it.
  if (mask && str_const(mask) && mask->text.length == 0) mask = nullptr;
  if (!mask) return pb_builtin_number_text(status, call, call->arg1, out);
  // A constant mask that asks for what the layout does not build is refused
  // here; one made while the program runs raises error 5 there.
  const char* fault = str_const(mask) ? pb_builtin_format_mask_fault(pb_builtin_text(mask)) : nullptr;
  if (fault) {
    // The diagnostic names the mask's own text. Once it is recorded the call yields the empty text
    // with status ok, so compilation goes on and can report further errors.
    KX_TRY(pb_diag_named(status, call->ctx->fe, call->span, fault, mask->text));
    return empty(status, call, out);
  }
  bool is_float = pb_value_is_floating(call->arg1);
  // Three slots for the longest call below, the floating one: value, mask and digit count.
  ir_value args[3];
  // A CUR amount is laid out from its exact form.
  if (is_float && call->arg1->is_cur && !call->arg1->is_variant) {
    // A CUR value also counts as floating, so this branch must precede the general floating one,
    // which would turn the amount into a double. The amount arrives as an integer scaled by 10000:
    // 12.34 is 123400.
    if (!comp_status_is_ok(pb_value_require_cur_ir(status, call->ctx, call->arg1, call->span, &args[0])))
      return empty(status, call, out);
    // Whether the amount is constant is known only after the conversion, so the test looks at the
    // IR value and not at the argument. If either the amount or the mask is unknown, both go to
    // the run-time routine.
    if (args[0].kind == IR_VALUE_CONST_INT && str_const(mask))
      return folded_or_empty(
          status, call, pb_builtin_fold_format_mask_currency(ir_value_const_int(&args[0]), pb_builtin_text(mask)), out);
    if (!pb_builtin_to_ptr(status, call, mask, &args[1])) return empty(status, call, out);
    return pb_builtin_string_call(status, call, "bestof_format_mask_cur", args, 2, out);
  }
  // Integers take their own fold and never pass through a double, which could not hold every
  // 64-bit value exactly.
  if (int_const(call->arg1) && str_const(mask))
    return folded_or_empty(status, call, pb_builtin_fold_format_mask(call->arg1->int_value, pb_builtin_text(mask)), out);
  // Chooses the precision for both the fold and the run-time call, where a SINGLE asks for 7
  // digits and other floating values for 15. A VARIANT is never treated as single.
  bool single = call->arg1->is_single && !call->arg1->is_variant;
  if (is_float && call->arg1->is_float_const && !call->arg1->is_variant && str_const(mask))
    return folded_or_empty(
        status, call, pb_builtin_fold_format_mask_float(call->arg1->float_value, pb_builtin_text(mask), single), out);
  if (is_float) {
    if (!pb_builtin_to_float(status, call, call->arg1, &args[0])) return empty(status, call, out);
    if (!pb_builtin_to_ptr(status, call, mask, &args[1])) return empty(status, call, out);
    // The digits of the text an empty mask made at run time asks for.
    args[2] = pb_builtin_i64_const(single ? 7 : 15);
    return pb_builtin_string_call(status, call, "bestof_format_mask_f64", args, 3, out);
  }
  // Reached by values that are not floating. The call carries no digit count, as an integer has no
  // precision to choose.
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0])) return empty(status, call, out);
  if (!pb_builtin_to_ptr(status, call, mask, &args[1])) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_format_mask", args, 2, out);
}

// USING$(mask, value): the value formatted as PRINT USING does.
comp_status text_using(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2 || !str(call->arg1)) return empty(status, call, out);
  // The mask comes first here, the reverse of FORMAT$. The value's kind is not tested in this
  // handler, and the status of the shared formatter is returned directly.
  return pb_value_using_text(status, call->ctx, call->arg1, call->arg2, call->span, out);
}

comp_status text_pathname(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2 || !str(call->arg1)) return empty(status, call, out);
  ir_value args[2];
  // Neither path builtin folds: constant paths are converted and handled at run time like others.
  if (!convert(status, call, "pi", args)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_pathname", args, 2, out);
}

comp_status text_pathscan(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1 || !str(call->arg1)) return empty(status, call, out);
  ir_value path{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &path)) return empty(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_pathscan", &path, 1, out);
}

// The two numbers are the fewest and most arguments, and should agree with the argc tests in the
// handler. Where handlers are shared, the spelling matters as well: it must match the string the
// handler compares, or the call silently takes the handler's last branch. Rows that stop after the
// sixth value leave the usage text at its default.
constexpr pb_builtin_entry kEntries[] = {
    {"PARSE$", 3, 4, text_parse, nullptr, nullptr},
    {"PARSECOUNT", 2, 3, text_parsecount, nullptr, nullptr},
    {"EXTRACT$", 3, 3, text_extract, nullptr, nullptr, "EXTRACT$(text, start, count)"},
    {"REMAIN$", 2, 2, text_remain, nullptr, nullptr},
    {"REMOVE$", 3, 3, text_remove, nullptr, nullptr},
    {"RETAIN$", 2, 2, text_retain, nullptr, nullptr},
    {"SPLIT", 3, 3, text_split, nullptr, nullptr},
    {"BUILD$", 1, 1, text_build, nullptr, nullptr, "BUILD$(text)"},
    {"CLIP$", 1, 1, text_clip, nullptr, nullptr},
    {"MCASE$", 2, 2, text_mcase_shrink, nullptr, nullptr},
    {"SHRINK$", 2, 2, text_mcase_shrink, nullptr, nullptr},
    {"WRAP$", 2, 2, text_wrap_justify, nullptr, nullptr},
    {"UNWRAP$", 1, 1, text_unwrap, nullptr, nullptr},
    {"LSET", 2, 2, text_wrap_justify, nullptr, nullptr},
    {"RSET", 2, 2, text_wrap_justify, nullptr, nullptr},
    {"LSET$", 2, 2, text_wrap_justify, nullptr, nullptr},
    {"RSET$", 2, 2, text_wrap_justify, nullptr, nullptr},
    {"CSET", 2, 2, text_cset, nullptr, nullptr},
    {"CSET$", 2, 2, text_cset, nullptr, nullptr},
    {"ALIKE", 2, 2, text_match, nullptr, nullptr},
    {"LIKE", 2, 2, text_match, nullptr, nullptr},
    {"MATCH", 2, 2, text_match, nullptr, nullptr},
    {"REGEXPR", 2, 2, text_match, nullptr, nullptr},
    {"REGREPL", 3, 3, text_regrepl, nullptr, nullptr},
    {"CHR$$", 1, 1, text_chr_wide, nullptr, nullptr},
    {"ACODE$", 1, 1, text_code_page, nullptr, nullptr},
    {"UCODE$", 1, 2, text_ucode, nullptr, nullptr},
    {"UCODEPAGE", 0, 0, text_ucodepage, nullptr, nullptr},
    {"CHRTOOEM$", 1, 1, text_code_page, nullptr, nullptr},
    {"CHRTOUTF8$", 1, 1, text_code_page, nullptr, nullptr},
    {"UTF8TOCHR$", 1, 1, text_code_page, nullptr, nullptr},
    {"FORMAT$", 1, 2, text_format, nullptr, nullptr},
    {"USING$", 2, 2, text_using, nullptr, nullptr},
    {"PATHNAME$", 2, 2, text_pathname, nullptr, nullptr},
    {"PATHSCAN$", 1, 1, text_pathscan, nullptr, nullptr},
};

}  // namespace

// Hands out the static table itself, which lives as long as the program and must not be freed. The
// count is derived from the array, so adding a row needs no other change; `count` is written
// without a null test.
const pb_builtin_entry* pb_builtin_text_table(u64* count) {
  *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

}  // namespace korvex
