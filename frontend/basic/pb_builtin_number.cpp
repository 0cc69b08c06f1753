// Numeric builtins: the math fast path (ABS, SGN, SIN .. ATN, RND,
// RANDOMIZE, MIN, MAX, BIN$ .. DEC$) and the chain entries for conversions
// and choices, bits and words, extended math and float classification, and
// byte packing.
#include <vector>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_builtin_fold.h"
#include "runtime_library/basic/number_rules.h"

namespace korvex {

namespace {

bool int_const(const pb_value* v) { return pb_builtin_is_int_const(v); }
bool float_const(const pb_value* v) { return pb_builtin_is_float_const(v); }

comp_status zero(comp_status* status, pb_value* out) { return pb_builtin_int(status, out, 0); }

ir_value binary(pb_builtin_args* call, u32 opcode, const ir_value& lhs, const ir_value& rhs) {
  ir_value out{};
  ir_type t = pb_ir_i64();
  ir_builder_emit_binary(&out, &call->ctx->builder, opcode, &t, &lhs, &rhs, &call->span);
  return out;
}

ir_value compare(pb_builtin_args* call, u32 opcode, const ir_value& lhs, const ir_value& rhs) {
  ir_value out{};
  ir_builder_emit_cmp(&out, &call->ctx->builder, opcode, &lhs, &rhs, &call->span);
  return out;
}

// ---------------------------------------------------------------------------
// Math fast path
// ---------------------------------------------------------------------------

// ABS and SGN fold constants; a variable goes to the run-time routine of
// its kind, which follows the same rule. Other kinds are left to a user
// FUNCTION of the name.
comp_status math_abs_sgn(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  bool abs = pb_sv_ieq_cstr(call->name, "ABS");
  if (call->argc != 1) return comp_status_ok(status);
  const pb_value* v = call->arg1;
  if (v->kind == PB_VALUE_INT && v->is_int_const) {
    *handled = 1;
    i64 x = v->int_value;
    return pb_builtin_int(status, out, abs ? pb_builtin_fold_abs(x) : (x > 0) - (x < 0));
  }
  if (v->kind == PB_VALUE_FLOAT && v->is_float_const) {
    *handled = 1;
    double x = v->float_value;
    if (abs) {
      KX_TRY(pb_builtin_float(status, out, pb_builtin_fold_abs_float(x)));
      out->is_single = v->is_single;
      return *status;
    }
    return pb_builtin_int(status, out, pb_builtin_fold_sgn_float(x));
  }
  bool integer = v->kind == PB_VALUE_INT && v->has_ir && !v->is_variant;
  bool real = pb_value_is_floating(v) && v->has_ir;
  if (!integer && !real) return comp_status_ok(status);
  *handled = 1;
  ir_value x{};
  if (integer) {
    if (!pb_builtin_to_i64(status, call, v, &x)) return *status;
    return pb_builtin_int_call(status, call, abs ? "bestof_abs" : "bestof_sgn", &x, 1, out);
  }
  if (!pb_builtin_to_float(status, call, v, &x)) return *status;
  if (!abs) return pb_builtin_int_call(status, call, "bestof_sgn_double", &x, 1, out);
  KX_TRY(pb_builtin_float_call(status, call, "bestof_abs_double", &x, 1, out));
  out->is_single = pb_values_make_single(&v, 1);  // ABS of a SINGLE is a SINGLE
  return *status;
}

comp_status math_elementary(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  static constexpr struct {
    const char* name;
    const char* routine;
  } kRoutines[] = {{"SIN", "bestof_sin"}, {"COS", "bestof_cos"}, {"SQR", "bestof_sqr"}, {"EXP", "bestof_exp"},
                   {"LOG", "bestof_log"}, {"TAN", "bestof_tan"}, {"ATN", "bestof_atn"}};
  if (call->argc != 1) return comp_status_ok(status);
  *handled = 1;
  const char* routine = "bestof_atn";
  for (const auto& row : kRoutines)
    if (pb_sv_ieq_cstr(call->name, row.name)) routine = row.routine;
  ir_value x{};
  if (!pb_builtin_to_float(status, call, call->arg1, &x)) return *status;
  ir_value result = pb_builtin_emit_call(call, routine, pb_ir_f64(), &x, 1);
  if (result.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC math runtime");
  return pb_builtin_ir_result(status, out, PB_VALUE_FLOAT, &result);
}

// RND(x): a double in [0, 1) from the run-time generator, which takes its
// argument as a double (0.0 when absent).
comp_status math_rnd(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  *handled = 1;
  ir_value x{};
  ir_type f64 = pb_ir_f64();
  ir_value_make_const_float(&x, &f64, 0.0);
  if (call->argc > 0 && !pb_builtin_to_float(status, call, call->arg1, &x)) return *status;
  return pb_builtin_float_call(status, call, "bestof_rnd", &x, 1, out);
}

// RANDOMIZE(n): seeds from n as the statement does; without n from the
// clock.
comp_status math_randomize(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  *handled = 1;
  if (call->argc == 0) {
    ir_value clock = pb_builtin_i64_const(0);
    pb_builtin_emit_call(call, "bestof_randomize", pb_ir_void(), &clock, 1);
    return pb_builtin_int(status, out, 0);
  }
  ir_value seed{};
  if (!pb_builtin_to_float(status, call, call->arg1, &seed)) return *status;
  pb_builtin_emit_call(call, "bestof_randomize_seed", pb_ir_void(), &seed, 1);
  return pb_builtin_int(status, out, 0);
}

// b when it is below a (MIN) or above it (MAX), else a: the doubles' bits
// chosen by a mask made from the comparison, without a branch.
ir_value pick_double(pb_builtin_args* call, bool min, const ir_value& a, const ir_value& b) {
  ir_type i64 = pb_ir_i64(), f64 = pb_ir_f64();
  ir_value below = compare(call, min ? IR_OP_CMP_LT : IR_OP_CMP_GT, b, a);
  ir_value take_b = pb_builtin_cast(call, &below, i64);
  ir_value mask = binary(call, IR_OP_SUB, pb_builtin_i64_const(0), take_b);
  ir_value a_bits{}, b_bits{}, chosen{};
  ir_builder_emit_bitcast(&a_bits, &call->ctx->builder, &a, &i64, &call->span);
  ir_builder_emit_bitcast(&b_bits, &call->ctx->builder, &b, &i64, &call->span);
  ir_value bits = binary(call, IR_OP_XOR, a_bits, binary(call, IR_OP_AND, binary(call, IR_OP_XOR, a_bits, b_bits), mask));
  ir_builder_emit_bitcast(&chosen, &call->ctx->builder, &bits, &f64, &call->span);
  return chosen;
}

// MIN and MAX of every argument. Integers compare as integers (the run-time
// routines of two); when any argument is a float (a CUR amount or a VARIANT
// included) all compare as doubles and the result is one, a SINGLE when the
// arguments are SINGLEs and integers. Constants fold.
comp_status math_min_max(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  *handled = 1;
  if (call->argc < 2) return zero(status, out);
  bool min = pb_sv_ieq_cstr(call->name, "MIN");
  bool any_float = false, all_const = true;
  std::vector<const pb_value*> arguments;
  for (u64 i = 0; i < call->argc; ++i) {
    const pb_value* v = pb_builtin_arg(call, i);
    any_float = any_float || pb_value_is_floating(v);
    all_const = all_const && (int_const(v) || float_const(v));
    arguments.push_back(v);
  }
  bool single = pb_values_make_single(arguments.data(), arguments.size());
  if (all_const && !any_float) {
    i64 best = call->arg1->int_value;
    for (u64 i = 1; i < call->argc; ++i) {
      i64 x = pb_builtin_arg(call, i)->int_value;
      if (min ? x < best : x > best) best = x;
    }
    return pb_builtin_int(status, out, best);
  }
  if (all_const) {
    auto value_of = [](const pb_value* v) { return float_const(v) ? v->float_value : static_cast<double>(v->int_value); };
    double best = value_of(call->arg1);
    for (u64 i = 1; i < call->argc; ++i) {
      double x = value_of(pb_builtin_arg(call, i));
      if (min ? x < best : x > best) best = x;
    }
    KX_TRY(pb_builtin_float(status, out, best));
    out->is_single = single;
    return *status;
  }
  ir_value best{};
  if (!(any_float ? pb_builtin_to_float(status, call, call->arg1, &best) : pb_builtin_to_i64(status, call, call->arg1, &best)))
    return *status;
  for (u64 i = 1; i < call->argc; ++i) {
    ir_value x{};
    const pb_value* v = pb_builtin_arg(call, i);
    if (!(any_float ? pb_builtin_to_float(status, call, v, &x) : pb_builtin_to_i64(status, call, v, &x))) return *status;
    if (any_float) {
      best = pick_double(call, min, best, x);
    } else {
      ir_value args[2] = {best, x};
      best = pb_builtin_emit_call(call, min ? "bestof_min" : "bestof_max", pb_ir_i64(), args, 2);
    }
  }
  KX_TRY(pb_builtin_ir_result(status, out, any_float ? PB_VALUE_FLOAT : PB_VALUE_INT, &best));
  out->is_single = any_float && single;
  return *status;
}

// BIN$, OCT$, HEX$, DEC$: a constant folds, any other integer goes to the
// run-time routine of the same digits.
comp_status math_digits(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  static constexpr struct {
    const char* name;
    u32 base;
  } kDigits[] = {{"BIN$", 2}, {"OCT$", 8}, {"HEX$", 16}, {"DEC$", 10}};
  *handled = 1;
  auto row = kDigits[3];
  for (const auto& r : kDigits)
    if (pb_sv_ieq_cstr(call->name, r.name)) row = r;
  u32 base = row.base;
  // The dispatcher has refused every count but one: a digit count is not
  // supported.
  if (int_const(call->arg1))
    return pb_builtin_text_result(status, call, pb_builtin_fold_digits(call->arg1->int_value, base), "string alloc",
                                  out);
  ir_value args[2] = {{}, pb_builtin_i64_const(base)};
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0])) return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_str_digits", args, 2, out);
}

// ---------------------------------------------------------------------------
// Conversion and choice
// ---------------------------------------------------------------------------

comp_status number_vali(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !pb_builtin_is_string(call->arg1)) return zero(status, out);
  if (call->arg1->is_string_const) {
    // A whole number past the 64-bit integers raises error 6 at run time:
    // a constant one is refused here, as the assignment of it is.
    i64 value = 0;
    int read = pb_string_to_int(call->arg1->text, &value);
    if (read == NUMBER_RULE_WHOLE_PAST)
      return pb_report_named(status, call->ctx, call->span, "value out of range", call->arg1->text);
    return pb_builtin_int(status, out, read == NUMBER_RULE_WHOLE_READ ? value : 0);
  }
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return zero(status, out);
  return pb_builtin_int_call(status, call, "bestof_val", &text, 1, out);
}

comp_status number_vald(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !pb_builtin_is_string(call->arg1)) return pb_builtin_float(status, out, 0.0);
  if (call->arg1->is_string_const) {
    bool whole = false;
    double value = pb_parse_double_sv(call->arg1->text, &whole);
    return pb_builtin_float(status, out, whole ? value : 0.0);
  }
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return pb_builtin_float(status, out, 0.0);
  return pb_builtin_float_call(status, call, "bestof_vald", &text, 1, out);
}

// IIF, CHOOSE and SWITCH give one of their values, picked while compiling
// when the index or the conditions are constants, else at run time. What
// kind of value they give is decided once, here, for both forms: all the
// choices must be numbers or all texts; numbers give a float when any
// choice is a float, else an integer; texts give a text. A pick of none
// gives that kind's empty value: 0, 0.0 or the empty text.
enum class choice_kind { integers, floats, texts };

bool choice_is_text(const pb_value* v) { return v->kind == PB_VALUE_STRING && !v->is_variant; }
bool choice_is_number(const pb_value* v) {
  return (v->kind == PB_VALUE_INT || v->kind == PB_VALUE_FLOAT) && !v->is_variant;
}

// The kind the choices `first`, `first` + `step` ... of the call give;
// refused when they are of both kinds.
comp_status choices_kind(comp_status* status, pb_builtin_args* call, u64 first, u64 step, choice_kind* kind) {
  bool texts = true, numbers = true, any_float = false;
  for (u64 k = first; k < call->argc; k += step) {
    const pb_value* v = pb_builtin_arg(call, k);
    texts = texts && choice_is_text(v);
    numbers = numbers && choice_is_number(v);
    any_float = any_float || v->kind == PB_VALUE_FLOAT;
  }
  if (!texts && !numbers) return pb_builtin_refuse(status, call, "choices must be all numbers or all strings");
  *kind = texts ? choice_kind::texts : any_float ? choice_kind::floats : choice_kind::integers;
  return comp_status_ok(status);
}

// The pick made while compiling: `chosen`, as a value of the choices'
// kind, or that kind's empty value when `chosen` is null.
comp_status picked(comp_status* status, pb_builtin_args* call, choice_kind kind, const pb_value* chosen,
                   pb_value* out) {
  if (!chosen) {
    if (kind == choice_kind::texts) {
      *out = pb_value_string_const(call->ctx, sv(""));
      return comp_status_ok(status);
    }
    return kind == choice_kind::floats ? pb_builtin_float(status, out, 0.0) : zero(status, out);
  }
  if (kind != choice_kind::floats || chosen->kind == PB_VALUE_FLOAT) {
    *out = *chosen;
    return comp_status_ok(status);
  }
  if (int_const(chosen)) return pb_builtin_float(status, out, static_cast<double>(chosen->int_value));
  ir_value real{};
  if (!pb_builtin_to_float(status, call, chosen, &real)) return *status;
  return pb_builtin_ir_result(status, out, PB_VALUE_FLOAT, &real);
}

// The pick made at run time: value k is taken when flag k (an i64 0 or 1)
// is 1; at most one flag is. The values meet through their 64-bit
// patterns, each ANDed with 0 - flag and all ORed together, so no branch
// is needed. A text pick is a new copy of the chosen text, and the owned
// temporaries among the choices are released.
comp_status select_value(comp_status* status, pb_builtin_args* call, choice_kind kind, const ir_value* flags,
                         pb_value* const* values, u64 count, pb_value* out) {
  ir_type i64_type = pb_ir_i64();
  ir_value chosen = pb_builtin_i64_const(0), any = pb_builtin_i64_const(0);
  for (u64 k = 0; k < count; ++k) {
    ir_value bits{};
    if (kind == choice_kind::texts) {
      ir_value text{};
      if (!pb_builtin_to_ptr(status, call, values[k], &text)) return *status;
      bits = pb_builtin_cast(call, &text, i64_type);
    } else if (kind == choice_kind::floats) {
      ir_value real{};
      if (!pb_builtin_to_float(status, call, values[k], &real)) return *status;
      ir_builder_emit_bitcast(&bits, &call->ctx->builder, &real, &i64_type, &call->span);
    } else if (!pb_builtin_to_i64(status, call, values[k], &bits)) {
      return *status;
    }
    ir_value mask = binary(call, IR_OP_SUB, pb_builtin_i64_const(0), flags[k]);
    chosen = binary(call, IR_OP_OR, chosen, binary(call, IR_OP_AND, bits, mask));
    any = binary(call, IR_OP_OR, any, flags[k]);
  }
  if (kind == choice_kind::integers) return pb_builtin_ir_result(status, out, PB_VALUE_INT, &chosen);
  if (kind == choice_kind::floats) {
    ir_value real{};
    ir_type f64_type = pb_ir_f64();
    ir_builder_emit_bitcast(&real, &call->ctx->builder, &chosen, &f64_type, &call->span);
    return pb_builtin_ir_result(status, out, PB_VALUE_FLOAT, &real);
  }
  // No choice: the empty text (its mask is all ones exactly when no flag is).
  ir_value empty{};
  pb_make_string_literal(&empty, call->ctx, sv(""));
  ir_value empty_bits = pb_builtin_cast(call, &empty, i64_type);
  ir_value none_mask = binary(call, IR_OP_SUB, any, pb_builtin_i64_const(1));
  chosen = binary(call, IR_OP_OR, chosen, binary(call, IR_OP_AND, empty_bits, none_mask));
  ir_value text = pb_builtin_cast(call, &chosen, pb_ir_ptr());
  KX_TRY(pb_builtin_string_call(status, call, "bestof_strdup", &text, 1, out));
  for (u64 k = 0; k < count; ++k) {
    if (!pb_value_owns_text(values[k])) continue;
    KX_TRY(pb_emit_string_free_value(status, call->ctx, &values[k]->ir, call->span));
    values[k]->owned = 0;
  }
  return comp_status_ok(status);
}

// CHOOSE(i, c1, c2, ...): a constant index picks its argument while
// compiling; any other index picks at run time.
comp_status number_choose(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return zero(status, out);
  u64 count = call->argc - 1;
  choice_kind kind{};
  KX_TRY(choices_kind(status, call, 1, 1, &kind));
  if (int_const(call->arg1)) {
    i64 index = call->arg1->int_value;
    bool inside = index > 0 && static_cast<u64>(index) <= count;
    return picked(status, call, kind, inside ? pb_builtin_arg(call, static_cast<u64>(index)) : nullptr, out);
  }
  ir_value index{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &index)) return zero(status, out);
  std::vector<ir_value> flags(count);
  std::vector<pb_value*> values(count);
  for (u64 k = 0; k < count; ++k) {
    ir_value equal = compare(call, IR_OP_CMP_EQ, index, pb_builtin_i64_const(static_cast<i64>(k + 1)));
    flags[k] = pb_builtin_cast(call, &equal, pb_ir_i64());
    values[k] = pb_builtin_arg(call, k + 1);
  }
  return select_value(status, call, kind, flags.data(), values.data(), count, out);
}

// A condition's truth while compiling: *known is set for a number constant
// (a float is true when it is not zero), and the truth is returned. A
// condition of no truth (a text, a record) is refused, known or not, as
// the run-time form refuses it.
comp_status condition_truth(comp_status* status, pb_builtin_args* call, const pb_value* v, bool* known,
                            bool* truth) {
  KX_TRY(pb_check_truth_kind(status, call->ctx, v, call->span));
  *known = int_const(v) || float_const(v);
  *truth = int_const(v) ? v->int_value != 0 : float_const(v) && v->float_value != 0.0;
  return comp_status_ok(status);
}

// IIF(condition, a, b): a when the condition is true (a float when it is
// not zero), else b. A constant condition chooses while compiling; at run
// time a float choice keeps its value and a text choice gives a copy.
comp_status number_iif(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 3) return zero(status, out);
  choice_kind kind{};
  KX_TRY(choices_kind(status, call, 1, 1, &kind));
  bool known = false, truth = false;
  KX_TRY(condition_truth(status, call, call->arg1, &known, &truth));
  if (known) return picked(status, call, kind, pb_builtin_arg(call, truth ? 1 : 2), out);
  ir_value holds_bool{};
  KX_TRY(pb_truthy_ir(status, call->ctx, call->arg1, call->span, &holds_bool));
  ir_value holds = pb_builtin_cast(call, &holds_bool, pb_ir_i64());
  ir_value flags[2] = {holds, binary(call, IR_OP_XOR, holds, pb_builtin_i64_const(1))};
  pb_value* values[2] = {pb_builtin_arg(call, 1), pb_builtin_arg(call, 2)};
  return select_value(status, call, kind, flags, values, 2, out);
}

// SWITCH(c1, v1, c2, v2, ...): the value of the first pair whose condition
// is true; the empty value of the choices' kind when none is. Every
// condition is checked first, then, while every condition up to the first
// true one is a constant, the choice is made while compiling; otherwise at
// run time.
comp_status number_switch(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return zero(status, out);
  // A last argument without its partner would be no pair: neither a
  // condition nor a value anyone could choose.
  if (call->argc % 2 != 0)
    return pb_builtin_refuse(status, call, "SWITCH takes pairs of a condition and a value: the last argument has no partner");
  u64 pairs = call->argc / 2;
  choice_kind kind{};
  KX_TRY(choices_kind(status, call, 1, 2, &kind));
  // The first pair whose condition is not a known false, and whether its
  // condition is known.
  u64 first_open = pairs;
  bool open_known = false;
  for (u64 k = 0; k < pairs; ++k) {
    bool is_known = false, is_true = false;
    KX_TRY(condition_truth(status, call, pb_builtin_arg(call, 2 * k), &is_known, &is_true));
    if (first_open == pairs && !(is_known && !is_true)) {
      first_open = k;
      open_known = is_known;
    }
  }
  if (first_open == pairs) return picked(status, call, kind, nullptr, out);
  if (open_known) return picked(status, call, kind, pb_builtin_arg(call, 2 * first_open + 1), out);
  // The flag of pair k: its condition holds and no earlier one did.
  std::vector<ir_value> flags(pairs);
  std::vector<pb_value*> values(pairs);
  ir_value taken = pb_builtin_i64_const(0);
  for (u64 k = 0; k < pairs; ++k) {
    ir_value holds_bool{};
    KX_TRY(pb_truthy_ir(status, call->ctx, pb_builtin_arg(call, 2 * k), call->span, &holds_bool));
    ir_value holds = pb_builtin_cast(call, &holds_bool, pb_ir_i64());
    flags[k] = binary(call, IR_OP_AND, holds, binary(call, IR_OP_XOR, taken, pb_builtin_i64_const(1)));
    taken = binary(call, IR_OP_OR, taken, holds);
    values[k] = pb_builtin_arg(call, 2 * k + 1);
  }
  return select_value(status, call, kind, flags.data(), values.data(), pairs, out);
}

comp_status number_int_cast(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // The bits each keeps, and whether it reads them as a signed number.
  static constexpr struct {
    const char* name;
    u32 bits;
    bool is_signed;
    const char* routine;
  } kCasts[] = {{"CBYT", 8, false, "bestof_cbyt"},  {"CINT", 16, true, "bestof_cint"},
                {"CWRD", 16, false, "bestof_cwrd"}, {"CDWD", 32, false, "bestof_cdwd"},
                {"CQUD", 64, true, "bestof_cqud"},  {"CLNG", 32, true, "bestof_clng_trunc"}};
  auto row = kCasts[5];
  for (const auto& r : kCasts)
    if (pb_sv_ieq_cstr(call->name, r.name)) {
      row = r;
      break;
    }
  if (call->argc < 1) return zero(status, out);
  if (int_const(call->arg1))
    return pb_builtin_int(status, out, pb_builtin_fold_keep_bits(call->arg1->int_value, row.bits, row.is_signed));
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return zero(status, out);
  return pb_builtin_int_call(status, call, row.routine, &value, 1, out);
}

// CSNG, CDBL, CEXT: CSNG rounds through single precision. An integer
// goes to the run-time routine; a float value is converted in place, so a
// float variable gives what the same constant folds to.
comp_status number_float_cast_value(comp_status* status, pb_builtin_args* call, bool single, pb_value* out);

comp_status number_float_cast(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool single = pb_sv_ieq_cstr(call->name, "CSNG");
  if (pb_sv_ieq_cstr(call->name, "CCUR") && call->argc >= 1) {
    // A CUR amount: rounded to the nearest ten-thousandth as a CUR place
    // stores it, and written exactly.
    ir_value scaled{};
    KX_TRY(pb_value_require_cur_ir(status, call->ctx, call->arg1, call->span, &scaled));
    *out = scaled.kind == IR_VALUE_CONST_INT ? pb_cur_const(ir_value_const_int(&scaled))
                                             : pb_cur_value(call->ctx, scaled, call->span);
    return comp_status_ok(status);
  }
  KX_TRY(number_float_cast_value(status, call, single, out));
  // CSNG's result is written as a SINGLE: in 7 significant digits.
  if (out->kind == PB_VALUE_FLOAT) out->is_single = single;
  return comp_status_ok(status);
}

comp_status number_float_cast_value(comp_status* status, pb_builtin_args* call, bool single, pb_value* out) {
  if (call->argc < 1) return pb_builtin_float(status, out, 0.0);
  if (int_const(call->arg1) || float_const(call->arg1)) {
    double x = int_const(call->arg1) ? static_cast<double>(call->arg1->int_value) : call->arg1->float_value;
    return pb_builtin_float(status, out, single ? pb_builtin_fold_single(x) : x);
  }
  if (pb_value_is_floating(call->arg1) && call->arg1->has_ir) {
    ir_value real{};
    if (!pb_builtin_to_float(status, call, call->arg1, &real)) return pb_builtin_float(status, out, 0.0);
    if (single) {
      ir_value narrow = pb_builtin_cast(call, &real, ir_type_f32());
      real = pb_builtin_cast(call, &narrow, pb_ir_f64());
    }
    return pb_builtin_ir_result(status, out, PB_VALUE_FLOAT, &real);
  }
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return pb_builtin_float(status, out, 0.0);
  return pb_builtin_float_call(status, call, single ? "bestof_csng" : "bestof_cdbl", &value, 1, out);
}

// ROUND(x, places): a double rounded to decimal places (a negative count to
// tens, hundreds, ...); constants fold by the run time's rule.
comp_status round_to_places(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if ((int_const(call->arg1) || float_const(call->arg1)) && int_const(call->arg2)) {
    double x = float_const(call->arg1) ? call->arg1->float_value : static_cast<double>(call->arg1->int_value);
    return pb_builtin_float(status, out, pb_builtin_fold_round_places(x, call->arg2->int_value));
  }
  ir_value args[2];
  if (!pb_builtin_to_float(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return pb_builtin_float(status, out, 0.0);
  return pb_builtin_float_call(status, call, "bestof_round_places", args, 2, out);
}

// CEIL, FLOOR, FIX, INT, ROUND: the run-time routines take the raw bits of
// a double (as an i64) and return the rounded integer, so the argument goes
// to them as a double; converting it to an integer first would round it
// before the routine sees it. INT rounds down (INT(-1.5) is -2), FIX toward
// zero. ROUND with a count of places rounds to them instead.
comp_status number_rounding(comp_status* status, pb_builtin_args* call, pb_value* out) {
  // A CUR amount rounds the exact decimal it holds.
  if (pb_sv_ieq_cstr(call->name, "ROUND") && call->argc >= 1 &&
      pb_cur_round(status, call->ctx, call->span, *call->arg1, call->argc >= 2 ? call->arg2 : nullptr, out))
    return *status;
  if (call->argc >= 2 && pb_sv_ieq_cstr(call->name, "ROUND")) return round_to_places(status, call, out);
  const char* routine = pb_sv_ieq_cstr(call->name, "CEIL")    ? "bestof_ceil"
                        : pb_sv_ieq_cstr(call->name, "FLOOR") ? "bestof_floor"
                        : pb_sv_ieq_cstr(call->name, "INT")   ? "bestof_floor"
                        : pb_sv_ieq_cstr(call->name, "ROUND") ? "bestof_round"
                                                              : "bestof_fix";
  if (call->argc < 1) return zero(status, out);
  // The result is an integer: a NaN or a value outside the i64 range is
  // refused when constant and raises error 6 (giving 0) at run time.
  if (float_const(call->arg1) && !pb_double_fits_i64(call->arg1->float_value))
    return pb_report_out_of_range(status, call->ctx, call->arg1, call->span);
  ir_value real{};
  if (!pb_builtin_to_float(status, call, call->arg1, &real)) return zero(status, out);
  ir_value fits{};
  KX_TRY(pb_emit_fits_i64(status, call->ctx, real, call->span, &fits));
  ir_value bits{};
  ir_type i64_type = pb_ir_i64();
  ir_builder_emit_bitcast(&bits, &call->ctx->builder, &real, &i64_type, &call->span);
  KX_TRY(pb_builtin_int_call(status, call, routine, &bits, 1, out));
  ir_value keep = binary(call, IR_OP_SUB, pb_builtin_i64_const(0), fits);
  ir_value result = binary(call, IR_OP_AND, out->ir, keep);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

// FRAC: the fraction of a number, as a float.
comp_status number_frac(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return pb_builtin_float(status, out, 0.0);
  if (int_const(call->arg1)) return pb_builtin_float(status, out, 0.0);
  if (float_const(call->arg1)) return pb_builtin_float(status, out, pb_builtin_fold_frac(call->arg1->float_value));
  ir_value real{};
  if (!pb_builtin_to_float(status, call, call->arg1, &real)) return pb_builtin_float(status, out, 0.0);
  return pb_builtin_float_call(status, call, "bestof_frac", &real, 1, out);
}

// ---------------------------------------------------------------------------
// Bits, words and truth
// ---------------------------------------------------------------------------

// ISTRUE, ISFALSE and IS: truth as 1 or 0 (a bool compare when not
// constant).
comp_status number_truth(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool is_false = pb_sv_ieq_cstr(call->name, "ISFALSE");
  bool is = pb_sv_ieq_cstr(call->name, "IS");
  if (call->argc == 0) return zero(status, out);
  if (is && call->argc >= 2) {
    if (int_const(call->arg1) && int_const(call->arg2))
      return pb_builtin_int(status, out, call->arg1->int_value == call->arg2->int_value);
    ir_value a{}, b{};
    if (!pb_builtin_to_i64(status, call, call->arg1, &a) || !pb_builtin_to_i64(status, call, call->arg2, &b))
      return zero(status, out);
    ir_value result = compare(call, IR_OP_CMP_EQ, a, b);
    return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
  }
  // Truth as a condition has it: a float is true when it is not zero.
  bool known = false, known_true = false;
  KX_TRY(condition_truth(status, call, call->arg1, &known, &known_true));
  if (known) return pb_builtin_int(status, out, known_true != is_false);
  ir_value truth{};
  KX_TRY(pb_truthy_ir(status, call->ctx, call->arg1, call->span, &truth));
  ir_value result = is_false ? compare(call, IR_OP_CMP_EQ, pb_builtin_cast(call, &truth, pb_ir_i64()),
                                       pb_builtin_i64_const(0))
                             : truth;
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

comp_status number_bits(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return zero(status, out);
  if (int_const(call->arg1)) return pb_builtin_int(status, out, pb_builtin_fold_popcount(call->arg1->int_value));
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return zero(status, out);
  return pb_builtin_int_call(status, call, "bestof_popcount", &value, 1, out);
}

comp_status number_bits_text(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return pb_builtin_empty_string(status, call, out);
  if (int_const(call->arg1))
    return pb_builtin_text_result(status, call, pb_builtin_fold_decimal(call->arg1->int_value), "string alloc", out);
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, "bestof_i64_to_str", &value, 1, out);
}

// BITSE: x <> 0 AND (x AND (x - 1)) = 0.
comp_status number_bitse(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1) return zero(status, out);
  if (int_const(call->arg1)) return pb_builtin_int(status, out, pb_builtin_fold_is_power_of_two(call->arg1->int_value));
  ir_value x{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &x)) return zero(status, out);
  ir_value zero_value = pb_builtin_i64_const(0);
  ir_value nonzero = compare(call, IR_OP_CMP_NE, x, zero_value);
  ir_value minus = binary(call, IR_OP_SUB, x, pb_builtin_i64_const(1));
  ir_value masked = binary(call, IR_OP_AND, x, minus);
  ir_value single = compare(call, IR_OP_CMP_EQ, masked, zero_value);
  // Both compares are bools; widened to i64 so that the `and` has operands
  // of its own type.
  ir_value a = pb_builtin_cast(call, &nonzero, pb_ir_i64());
  ir_value z = pb_builtin_cast(call, &single, pb_ir_i64());
  ir_value result = binary(call, IR_OP_AND, a, z);
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

// BIT(x, n) and ROTATE(x, n): two integers, folded when both are
// constants, else the run-time routine of the same rule.
comp_status number_bit_rotate(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool rotate = pb_sv_ieq_cstr(call->name, "ROTATE");
  if (call->argc < 2) return zero(status, out);
  if (int_const(call->arg1) && int_const(call->arg2)) {
    i64 x = call->arg1->int_value, n = call->arg2->int_value;
    return pb_builtin_int(status, out, rotate ? pb_builtin_fold_rotate(x, n) : pb_builtin_fold_bit(x, n));
  }
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return zero(status, out);
  return pb_builtin_int_call(status, call, rotate ? "bestof_rotate" : "bestof_bit", args, 2, out);
}

comp_status number_lo_hi(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool lo = pb_sv_ieq_cstr(call->name, "LO");
  if (call->argc < 1) return zero(status, out);
  if (int_const(call->arg1)) {
    i64 x = call->arg1->int_value;
    return pb_builtin_int(status, out, lo ? (x & 0xFF) : ((x >> 8) & 0xFF));
  }
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return zero(status, out);
  return pb_builtin_int_call(status, call, lo ? "bestof_lo" : "bestof_hi", &value, 1, out);
}

// DIV(a, b): the quotient cut toward zero. A divisor of 0 raises error 11
// at run time and is refused where it folds, as "\" is.
comp_status number_div(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return zero(status, out);
  if (int_const(call->arg1) && int_const(call->arg2)) {
    if (call->arg2->int_value == 0) return pb_report_named(status, call->ctx, call->span, "division by zero", call->name);
    return pb_builtin_int(status, out, pb_builtin_fold_div(call->arg1->int_value, call->arg2->int_value));
  }
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return *status;
  return pb_builtin_int_call(status, call, "bestof_div", args, 2, out);
}

comp_status number_rgb(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 3) return zero(status, out);
  if (int_const(call->arg1) && int_const(call->arg2) && int_const(call->arg3))
    return pb_builtin_int(status, out,
                          pb_builtin_fold_rgb(call->arg1->int_value, call->arg2->int_value, call->arg3->int_value));
  ir_value a{}, b{}, c{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &a) || !pb_builtin_to_i64(status, call, call->arg2, &b) ||
      !pb_builtin_to_i64(status, call, call->arg3, &c))
    return zero(status, out);
  // Each part keeps its low 8 bits, as the fold takes them.
  ir_value byte = pb_builtin_i64_const(0xFF);
  ir_value s1 = binary(call, IR_OP_SHL, binary(call, IR_OP_AND, a, byte), pb_builtin_i64_const(16));
  ir_value s2 = binary(call, IR_OP_SHL, binary(call, IR_OP_AND, b, byte), pb_builtin_i64_const(8));
  ir_value o1 = binary(call, IR_OP_OR, s1, s2);
  ir_value result = binary(call, IR_OP_OR, o1, binary(call, IR_OP_AND, c, byte));
  return pb_builtin_ir_result(status, out, PB_VALUE_INT, &result);
}

comp_status number_mak(comp_status* status, pb_builtin_args* call, pb_value* out) {
  static constexpr struct {
    const char* name;
    i64 (*fold)(i64, i64);
    const char* routine;
  } kMak[] = {{"MAKINT", pb_builtin_fold_makint, "bestof_makint"},
              {"MAKWRD", pb_builtin_fold_makwrd, "bestof_makwrd"},
              {"MAKLNG", pb_builtin_fold_maklng, "bestof_maklng"},
              {"MAKDWD", pb_builtin_fold_makdwd, "bestof_makdwd"},
              {"MAKPTR", pb_builtin_fold_makdwd, "bestof_makdwd"}};
  auto row = kMak[4];
  for (const auto& r : kMak)
    if (pb_sv_ieq_cstr(call->name, r.name)) {
      row = r;
      break;
    }
  if (call->argc < 2) return zero(status, out);
  if (int_const(call->arg1) && int_const(call->arg2))
    return pb_builtin_int(status, out, row.fold(call->arg1->int_value, call->arg2->int_value));
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return zero(status, out);
  return pb_builtin_int_call(status, call, row.routine, args, 2, out);
}

// ---------------------------------------------------------------------------
// Extended math and float classification (never folded)
// ---------------------------------------------------------------------------

const char* routine_of(string_view name, std::initializer_list<std::pair<const char*, const char*>> rows) {
  for (const auto& row : rows)
    if (pb_sv_ieq_cstr(name, row.first)) return row.second;
  return rows.begin()->second;
}

comp_status number_ext_math(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = routine_of(call->name, {{"ATN2", "bestof_atan2"},
                                                {"HYPOT", "bestof_hypot"},
                                                {"COSH", "bestof_cosh"},
                                                {"SINH", "bestof_sinh"},
                                                {"TANH", "bestof_tanh"},
                                                {"LOG10", "bestof_log10"},
                                                {"LOG2", "bestof_log2"},
                                                {"EXP10", "bestof_exp10"},
                                                {"EXP2", "bestof_exp2"}});
  if (call->argc < 1) return zero(status, out);
  // The routine gets exactly the arguments it reads: ATN2(y) is ATN2(y, 1),
  // HYPOT(x) is HYPOT(x, 0), and a second argument of a one-argument
  // function is evaluated but not passed.
  bool two = pb_sv_ieq_cstr(call->name, "ATN2") || pb_sv_ieq_cstr(call->name, "HYPOT");
  ir_value args[2];
  if (!pb_builtin_to_float(status, call, call->arg1, &args[0])) return zero(status, out);
  if (two && call->argc > 1 && call->arg2) {
    if (!pb_builtin_to_float(status, call, call->arg2, &args[1])) return zero(status, out);
  } else if (two) {
    ir_type f64_type = pb_ir_f64();
    ir_value_make_const_float(&args[1], &f64_type, pb_sv_ieq_cstr(call->name, "ATN2") ? 1.0 : 0.0);
  }
  return pb_builtin_float_call(status, call, routine, args, two ? 2 : 1, out);
}

comp_status number_classify(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = routine_of(call->name, {{"ISFINITE", "bestof_isfinite"},
                                                {"ISNAN", "bestof_isnan"},
                                                {"ISZERO", "bestof_iszero"},
                                                {"ISINFINITE", "bestof_isinfinite"},
                                                {"ISNORMAL", "bestof_isnormal"},
                                                {"ISSUBNORMAL", "bestof_issubnormal"}});
  if (call->argc < 1) return zero(status, out);
  ir_value value{};
  if (!pb_builtin_to_float(status, call, call->arg1, &value)) return zero(status, out);
  return pb_builtin_int_call(status, call, routine, &value, 1, out);
}

// ---------------------------------------------------------------------------
// Byte packing and unpacking
// ---------------------------------------------------------------------------

// MKS$, MKD$, MKE$: the IEEE image of the value as a SINGLE, a DOUBLE or
// an EXT (the double and two zero bytes).
comp_status number_pack_float(comp_status* status, pb_builtin_args* call, pb_value* out) {
  static constexpr struct {
    const char* name;
    const char* routine;
    u32 bytes;
  } kFloatPack[] = {{"MKS$", "bestof_mks", 4}, {"MKD$", "bestof_mkd", 8}, {"MKE$", "bestof_mke", 10}};
  auto row = kFloatPack[0];
  for (const auto& r : kFloatPack)
    if (pb_sv_ieq_cstr(call->name, r.name)) row = r;
  if (call->argc < 1) return pb_builtin_empty_string(status, call, out);
  if (int_const(call->arg1) || float_const(call->arg1)) {
    double value = float_const(call->arg1) ? call->arg1->float_value : static_cast<double>(call->arg1->int_value);
    return pb_builtin_text_result(status, call, pb_builtin_fold_pack_float(value, row.bytes), "string alloc", out);
  }
  ir_value value{};
  if (!pb_builtin_to_float(status, call, call->arg1, &value)) return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, row.routine, &value, 1, out);
}

// MKCUR$: the eight bytes a CUR place holds, the amount times 10000, so
// CVCUR and a CUR field read from a file give the amount back.
comp_status number_pack_currency(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 1 || !call->arg1) return pb_builtin_empty_string(status, call, out);
  ir_value scaled{};
  if (!comp_status_is_ok(pb_value_require_cur_ir(status, call->ctx, call->arg1, call->span, &scaled)))
    return pb_builtin_empty_string(status, call, out);
  if (scaled.kind == IR_VALUE_CONST_INT)
    return pb_builtin_text_result(status, call, pb_builtin_fold_pack(ir_value_const_int(&scaled), 8), "string alloc",
                                  out);
  return pb_builtin_string_call(status, call, "bestof_mkq", &scaled, 1, out);
}

// MKBYT$ .. MKCUX$ but the four above: the integer value's n low bytes,
// little-endian.
comp_status number_pack(comp_status* status, pb_builtin_args* call, pb_value* out) {
  u32 bytes = 8;
  const char* routine = "bestof_mkq";
  if (pb_sv_ieq_cstr(call->name, "MKS$") || pb_sv_ieq_cstr(call->name, "MKD$") || pb_sv_ieq_cstr(call->name, "MKE$"))
    return number_pack_float(status, call, out);
  if (pb_sv_ieq_cstr(call->name, "MKCUR$")) return number_pack_currency(status, call, out);
  if (pb_sv_ieq_cstr(call->name, "MKBYT$")) bytes = 1, routine = "bestof_mkbyt";
  else if (pb_sv_ieq_cstr(call->name, "MKI$") || pb_sv_ieq_cstr(call->name, "MKWRD$")) bytes = 2, routine = "bestof_mki";
  else if (pb_sv_ieq_cstr(call->name, "MKL$") || pb_sv_ieq_cstr(call->name, "MKDWD$"))
    bytes = 4, routine = "bestof_mkl";
  if (call->argc < 1) return pb_builtin_empty_string(status, call, out);
  if (int_const(call->arg1))
    return pb_builtin_text_result(status, call, pb_builtin_fold_pack(call->arg1->int_value, bytes), "string alloc",
                                  out);
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return pb_builtin_empty_string(status, call, out);
  return pb_builtin_string_call(status, call, routine, &value, 1, out);
}

comp_status number_unpack(comp_status* status, pb_builtin_args* call, pb_value* out) {
  static constexpr struct {
    const char* name;
    const char* routine;
    bool is_float;
  } kUnpack[] = {{"CVBYT", "bestof_cvb", false}, {"CVI", "bestof_cvi", false},   {"CVL", "bestof_cvl", false},
                 {"CVDWD", "bestof_cvdwd", false}, {"CVQ", "bestof_cvq", false}, {"CVRD", "bestof_cvrd", false},
                 {"CVCUR", "bestof_cvq", false}, {"CVCUX", "bestof_cvq", false}, {"CVS", "bestof_cvs", true},
                 {"CVD", "bestof_cvd", true},    {"CVE", "bestof_cvd", true}};
  auto row = kUnpack[0];
  for (const auto& r : kUnpack)
    if (pb_sv_ieq_cstr(call->name, r.name)) {
      row = r;
      break;
    }
  auto fallback = [&]() {
    if (row.is_float) return pb_builtin_float(status, out, 0.0);
    return zero(status, out);
  };
  if (call->argc < 1) return fallback();
  // The bytes come from a text: a number (constant or not) has none.
  if (!pb_builtin_is_string(call->arg1))
    return pb_report_named(status, call->ctx, call->span, "argument must be a text", call->name);
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return fallback();
  if (row.is_float) return pb_builtin_float_call(status, call, row.routine, &text, 1, out);
  if (pb_sv_ieq_cstr(call->name, "CVCUR")) {
    // The eight bytes are a CUR place's image: the amount times 10000.
    ir_value scaled = pb_builtin_emit_call(call, row.routine, pb_ir_i64(), &text, 1);
    if (scaled.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC CVCUR runtime");
    *out = pb_cur_value(call->ctx, scaled, call->span);
    return comp_status_ok(status);
  }
  return pb_builtin_int_call(status, call, row.routine, &text, 1, out);
}

constexpr pb_builtin_entry kEntries[] = {
    // Math fast path, in its order.
    {"ABS", 1, 1, nullptr, nullptr, math_abs_sgn},
    {"SGN", 1, 1, nullptr, nullptr, math_abs_sgn},
    {"SIN", 1, 1, nullptr, nullptr, math_elementary},
    {"COS", 1, 1, nullptr, nullptr, math_elementary},
    {"SQR", 1, 1, nullptr, nullptr, math_elementary},
    {"EXP", 1, 1, nullptr, nullptr, math_elementary},
    {"LOG", 1, 1, nullptr, nullptr, math_elementary},
    {"TAN", 1, 1, nullptr, nullptr, math_elementary},
    {"ATN", 1, 1, nullptr, nullptr, math_elementary},
    {"RND", 0, 1, nullptr, nullptr, math_rnd, "RND or RND(x); RND(low, high) is not supported"},
    {"RANDOMIZE", 0, 1, nullptr, nullptr, math_randomize},
    {"MIN", 2, PB_BUILTIN_ANY_COUNT, nullptr, nullptr, math_min_max},
    {"MAX", 2, PB_BUILTIN_ANY_COUNT, nullptr, nullptr, math_min_max},
    {"BIN$", 1, 1, nullptr, nullptr, math_digits},
    {"OCT$", 1, 1, nullptr, nullptr, math_digits},
    {"HEX$", 1, 1, nullptr, nullptr, math_digits},
    {"DEC$", 1, 1, nullptr, nullptr, math_digits},
    // Conversion and choice.
    {"VALI", 1, 1, number_vali, nullptr, nullptr},
    {"VALD", 1, 1, number_vald, nullptr, nullptr},
    {"IIF", 3, 3, number_iif, nullptr, nullptr},
    {"CHOOSE", 2, PB_BUILTIN_ANY_COUNT, number_choose, nullptr, nullptr},
    {"SWITCH", 2, PB_BUILTIN_ANY_COUNT, number_switch, nullptr, nullptr},
    {"CBYT", 1, 1, number_int_cast, nullptr, nullptr},
    {"CINT", 1, 1, number_int_cast, nullptr, nullptr},
    {"CWRD", 1, 1, number_int_cast, nullptr, nullptr},
    {"CDWD", 1, 1, number_int_cast, nullptr, nullptr},
    {"CQUD", 1, 1, number_int_cast, nullptr, nullptr},
    {"CLNG", 1, 1, number_int_cast, nullptr, nullptr},
    {"CSNG", 1, 1, number_float_cast, nullptr, nullptr},
    {"CDBL", 1, 1, number_float_cast, nullptr, nullptr},
    {"CCUR", 1, 1, number_float_cast, nullptr, nullptr},
    {"CEXT", 1, 1, number_float_cast, nullptr, nullptr},
    {"CEIL", 1, 1, number_rounding, nullptr, nullptr},
    {"FLOOR", 1, 1, number_rounding, nullptr, nullptr},
    {"FIX", 1, 1, number_rounding, nullptr, nullptr},
    {"INT", 1, 1, number_rounding, nullptr, nullptr},
    {"ROUND", 1, 2, number_rounding, nullptr, nullptr},
    {"FRAC", 1, 1, number_frac, nullptr, nullptr},
    // Bits, words and truth.
    {"IS", 1, 2, number_truth, nullptr, nullptr},
    {"ISTRUE", 1, 1, number_truth, nullptr, nullptr},
    {"ISFALSE", 1, 1, number_truth, nullptr, nullptr},
    {"BITS", 1, 1, number_bits, nullptr, nullptr},
    {"BITS$", 1, 1, number_bits_text, nullptr, nullptr},
    {"BITSE", 1, 1, number_bitse, nullptr, nullptr},
    {"BIT", 2, 2, number_bit_rotate, nullptr, nullptr},
    {"LO", 1, 1, number_lo_hi, nullptr, nullptr},
    {"HI", 1, 1, number_lo_hi, nullptr, nullptr},
    {"DIV", 2, 2, number_div, nullptr, nullptr},
    {"RGB", 3, 3, number_rgb, nullptr, nullptr},
    {"MAKINT", 2, 2, number_mak, nullptr, nullptr},
    {"MAKWRD", 2, 2, number_mak, nullptr, nullptr},
    {"MAKLNG", 2, 2, number_mak, nullptr, nullptr},
    {"MAKDWD", 2, 2, number_mak, nullptr, nullptr},
    {"MAKPTR", 2, 2, number_mak, nullptr, nullptr},
    {"ROTATE", 2, 2, number_bit_rotate, nullptr, nullptr},
    // Extended math and float classification.
    {"ATN2", 1, 2, number_ext_math, nullptr, nullptr},
    {"HYPOT", 1, 2, number_ext_math, nullptr, nullptr},
    {"COSH", 1, 1, number_ext_math, nullptr, nullptr},
    {"SINH", 1, 1, number_ext_math, nullptr, nullptr},
    {"TANH", 1, 1, number_ext_math, nullptr, nullptr},
    {"LOG10", 1, 1, number_ext_math, nullptr, nullptr},
    {"LOG2", 1, 1, number_ext_math, nullptr, nullptr},
    {"EXP10", 1, 1, number_ext_math, nullptr, nullptr},
    {"EXP2", 1, 1, number_ext_math, nullptr, nullptr},
    {"ISFINITE", 1, 1, number_classify, nullptr, nullptr},
    {"ISNAN", 1, 1, number_classify, nullptr, nullptr},
    {"ISZERO", 1, 1, number_classify, nullptr, nullptr},
    {"ISINFINITE", 1, 1, number_classify, nullptr, nullptr},
    {"ISNORMAL", 1, 1, number_classify, nullptr, nullptr},
    {"ISSUBNORMAL", 1, 1, number_classify, nullptr, nullptr},
    // Byte packing.
    {"MKBYT$", 1, 1, number_pack, nullptr, nullptr},
    {"MKI$", 1, 1, number_pack, nullptr, nullptr},
    {"MKL$", 1, 1, number_pack, nullptr, nullptr},
    {"MKDWD$", 1, 1, number_pack, nullptr, nullptr},
    {"MKQ$", 1, 1, number_pack, nullptr, nullptr},
    {"MKS$", 1, 1, number_pack, nullptr, nullptr},
    {"MKD$", 1, 1, number_pack, nullptr, nullptr},
    {"MKE$", 1, 1, number_pack, nullptr, nullptr},
    {"MKCUR$", 1, 1, number_pack, nullptr, nullptr},
    {"MKCUX$", 1, 1, number_pack, nullptr, nullptr},
    {"MKWRD$", 1, 1, number_pack, nullptr, nullptr},
    {"CVBYT", 1, 1, number_unpack, nullptr, nullptr},
    {"CVI", 1, 1, number_unpack, nullptr, nullptr},
    {"CVL", 1, 1, number_unpack, nullptr, nullptr},
    {"CVDWD", 1, 1, number_unpack, nullptr, nullptr},
    {"CVQ", 1, 1, number_unpack, nullptr, nullptr},
    {"CVRD", 1, 1, number_unpack, nullptr, nullptr},
    {"CVCUR", 1, 1, number_unpack, nullptr, nullptr},
    {"CVCUX", 1, 1, number_unpack, nullptr, nullptr},
    {"CVS", 1, 1, number_unpack, nullptr, nullptr},
    {"CVD", 1, 1, number_unpack, nullptr, nullptr},
    {"CVE", 1, 1, number_unpack, nullptr, nullptr},
};

}  // namespace

const pb_builtin_entry* pb_builtin_number_table(u64* count) {
  *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

}  // namespace korvex
