// Numeric builtins: the math fast path (ABS, SGN, SIN .. ATN, RND,
// RANDOMIZE, MIN, MAX, BIN$ .. DEC$) and the chain entries for conversions
// and choices, bits and words, extended math and float classification, and
// byte packing.
#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_builtin_fold.h"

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
    if (abs) return pb_builtin_float(status, out, pb_builtin_fold_abs_float(x));
    return pb_builtin_int(status, out, pb_builtin_fold_sgn_float(x));
  }
  return comp_status_ok(status);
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
  if (result.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "PB math runtime");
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

// RANDOMIZE(n): the seed, 0 when absent.
comp_status math_randomize(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  *handled = 1;
  ir_value seed = pb_builtin_i64_const(0);
  if (call->argc > 0 && !pb_builtin_to_i64(status, call, call->arg1, &seed)) return *status;
  pb_builtin_emit_call(call, "bestof_randomize", pb_ir_void(), &seed, 1);
  return pb_builtin_int(status, out, 0);
}

comp_status math_min_max(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  *handled = 1;
  if (call->argc < 2) return zero(status, out);
  ir_value args[2];
  if (!pb_builtin_to_i64(status, call, call->arg1, &args[0]) || !pb_builtin_to_i64(status, call, call->arg2, &args[1]))
    return *status;
  return pb_builtin_int_call(status, call, pb_sv_ieq_cstr(call->name, "MIN") ? "bestof_min" : "bestof_max", args, 2,
                             out);
}

comp_status math_digits(comp_status* status, pb_builtin_args* call, pb_value* out, u8* handled) {
  *handled = 1;
  if (call->argc != 1 || !int_const(call->arg1)) return pb_builtin_empty_string(status, call, out);
  u32 base = pb_sv_ieq_cstr(call->name, "BIN$")   ? 2
             : pb_sv_ieq_cstr(call->name, "OCT$") ? 8
             : pb_sv_ieq_cstr(call->name, "HEX$") ? 16
                                                  : 10;
  return pb_builtin_text_result(status, call, pb_builtin_fold_digits(call->arg1->int_value, base), "string alloc",
                                out);
}

// ---------------------------------------------------------------------------
// Conversion and choice
// ---------------------------------------------------------------------------

comp_status number_vali(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !pb_builtin_is_string(call->arg1)) return zero(status, out);
  if (call->arg1->is_string_const) {
    i64 value = 0;
    if (!pb_string_to_int(call->arg1->string_value, &value)) value = 0;
    return pb_builtin_int(status, out, value);
  }
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return zero(status, out);
  return pb_builtin_int_call(status, call, "bestof_val", &text, 1, out);
}

comp_status number_vald(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 1 || !pb_builtin_is_string(call->arg1)) return pb_builtin_float(status, out, 0.0);
  if (call->arg1->is_string_const) {
    u8 whole = 0;
    double value = pb_parse_double_sv(&call->arg1->string_value, &whole);
    return pb_builtin_float(status, out, whole ? value : 0.0);
  }
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return pb_builtin_float(status, out, 0.0);
  return pb_builtin_float_call(status, call, "bestof_vald", &text, 1, out);
}

comp_status number_iif(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc != 3) return zero(status, out);
  ir_value args[3];
  pb_truthy_ir(status, call->ctx, call->arg1, &call->span, &args[0]);
  if (!comp_status_is_ok(status)) return *status;
  if (!pb_builtin_to_i64(status, call, call->arg2, &args[1]) || !pb_builtin_to_i64(status, call, call->arg3, &args[2]))
    return *status;
  return pb_builtin_int_call(status, call, "bestof_iif", args, 3, out);
}

comp_status number_choose(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2 || !int_const(call->arg1)) return zero(status, out);
  i64 index = call->arg1->int_value;
  if (index <= 0 || static_cast<u64>(index) > call->argc - 1) return zero(status, out);
  *out = *pb_builtin_arg(call, static_cast<u64>(index));
  return comp_status_ok(status);
}

// SWITCH(c1, v1, c2, v2, ...): chosen while compiling. The first pair whose
// condition is a constant true gives its value; a non-constant condition
// before it leaves the choice open, which gives the default 0 (no run-time
// selection is emitted).
comp_status number_switch(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return zero(status, out);
  for (u64 k = 0; 2 * k + 2 <= call->argc; ++k) {
    const pb_value* condition = pb_builtin_arg(call, 2 * k);
    bool known = condition->is_int_const || condition->is_float_const || pb_builtin_is_string_const(condition);
    if (!known) return zero(status, out);
    bool truth = condition->is_int_const     ? condition->int_value != 0
                 : condition->is_float_const ? condition->float_value != 0.0
                                             : condition->string_value.length > 0;
    if (truth) {
      *out = *pb_builtin_arg(call, 2 * k + 1);
      return comp_status_ok(status);
    }
  }
  return zero(status, out);
}

comp_status number_int_cast(comp_status* status, pb_builtin_args* call, pb_value* out) {
  static constexpr struct {
    const char* name;
    u64 mask;
    const char* routine;
  } kCasts[] = {{"CBYT", 0xFF, "bestof_cbyt"},           {"CINT", 0xFFFF, "bestof_cint"},
                {"CWRD", 0xFFFF, "bestof_cwrd"},         {"CDWD", 0xFFFFFFFF, "bestof_cdwd"},
                {"CQUD", ~0ull, "bestof_cqud"},          {"CLNG", 0xFFFFFFFF, "bestof_clng_trunc"}};
  auto row = kCasts[5];
  for (const auto& r : kCasts)
    if (pb_sv_ieq_cstr(call->name, r.name)) {
      row = r;
      break;
    }
  if (call->argc < 1) return zero(status, out);
  if (int_const(call->arg1)) return pb_builtin_int(status, out, static_cast<i64>(static_cast<u64>(call->arg1->int_value) & row.mask));
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return zero(status, out);
  return pb_builtin_int_call(status, call, row.routine, &value, 1, out);
}

// CSNG, CDBL, CCUR, CEXT: CSNG rounds constants through single precision.
comp_status number_float_cast(comp_status* status, pb_builtin_args* call, pb_value* out) {
  bool single = pb_sv_ieq_cstr(call->name, "CSNG");
  if (call->argc < 1) return pb_builtin_float(status, out, 0.0);
  if (int_const(call->arg1) || float_const(call->arg1)) {
    double x = int_const(call->arg1) ? static_cast<double>(call->arg1->int_value) : call->arg1->float_value;
    return pb_builtin_float(status, out, single ? pb_builtin_fold_single(x) : x);
  }
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return pb_builtin_float(status, out, 0.0);
  return pb_builtin_float_call(status, call, single ? "bestof_csng" : "bestof_cdbl", &value, 1, out);
}

// CEIL, FLOOR, FIX, INT, ROUND: the run-time routines take the raw bits of
// a double (as an i64) and return the rounded integer, so the argument goes
// to them as a double; converting it to an integer first would round it
// before the routine sees it. INT rounds down (INT(-1.5) is -2), FIX toward
// zero.
comp_status number_rounding(comp_status* status, pb_builtin_args* call, pb_value* out) {
  const char* routine = pb_sv_ieq_cstr(call->name, "CEIL")    ? "bestof_ceil"
                        : pb_sv_ieq_cstr(call->name, "FLOOR") ? "bestof_floor"
                        : pb_sv_ieq_cstr(call->name, "INT")   ? "bestof_floor"
                        : pb_sv_ieq_cstr(call->name, "ROUND") ? "bestof_round"
                                                              : "bestof_fix";
  if (call->argc < 1) return zero(status, out);
  ir_value real{};
  if (!pb_builtin_to_float(status, call, call->arg1, &real)) return zero(status, out);
  ir_value bits{};
  ir_type i64_type = pb_ir_i64();
  ir_builder_emit_bitcast(&bits, &call->ctx->builder, &real, &i64_type, &call->span);
  return pb_builtin_int_call(status, call, routine, &bits, 1, out);
}

comp_status number_zero(comp_status* status, pb_builtin_args*, pb_value* out) { return zero(status, out); }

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
  if (int_const(call->arg1)) return pb_builtin_int(status, out, is_false ? call->arg1->int_value == 0 : call->arg1->int_value != 0);
  ir_value value{};
  if (!pb_builtin_to_i64(status, call, call->arg1, &value)) return zero(status, out);
  ir_value result = compare(call, is_false ? IR_OP_CMP_EQ : IR_OP_CMP_NE, value, pb_builtin_i64_const(0));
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

comp_status number_bit(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2 || !int_const(call->arg1) || !int_const(call->arg2)) return zero(status, out);
  return pb_builtin_int(status, out, pb_builtin_fold_bit(call->arg1->int_value, call->arg2->int_value));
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

comp_status number_div(comp_status* status, pb_builtin_args* call, pb_value* out) {
  if (call->argc < 2) return zero(status, out);
  if (int_const(call->arg1) && int_const(call->arg2))
    return pb_builtin_int(status, out, pb_builtin_fold_div(call->arg1->int_value, call->arg2->int_value));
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
  ir_value s1 = binary(call, IR_OP_SHL, a, pb_builtin_i64_const(16));
  ir_value s2 = binary(call, IR_OP_SHL, b, pb_builtin_i64_const(8));
  ir_value o1 = binary(call, IR_OP_OR, s1, s2);
  ir_value result = binary(call, IR_OP_OR, o1, c);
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
  u64 count = call->argc > 1 && call->arg2 ? 2 : 1;
  ir_value args[2];
  if (!pb_builtin_to_float(status, call, call->arg1, &args[0])) return zero(status, out);
  if (count == 2 && !pb_builtin_to_float(status, call, call->arg2, &args[1])) return zero(status, out);
  return pb_builtin_float_call(status, call, routine, args, count, out);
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

// MKBYT$ .. MKCUX$: the integer value's n low bytes, little-endian.
comp_status number_pack(comp_status* status, pb_builtin_args* call, pb_value* out) {
  u32 bytes = 8;
  const char* routine = "bestof_mkq";
  if (pb_sv_ieq_cstr(call->name, "MKBYT$")) bytes = 1, routine = "bestof_mkbyt";
  else if (pb_sv_ieq_cstr(call->name, "MKI$") || pb_sv_ieq_cstr(call->name, "MKWRD$")) bytes = 2, routine = "bestof_mki";
  else if (pb_sv_ieq_cstr(call->name, "MKL$") || pb_sv_ieq_cstr(call->name, "MKDWD$") ||
           pb_sv_ieq_cstr(call->name, "MKS$"))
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
                 {"CVDWD", "bestof_cvl", false}, {"CVQ", "bestof_cvq", false},   {"CVRD", "bestof_cvrd", false},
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
    if (pb_sv_ieq_cstr(call->name, "CVBYT") && int_const(call->arg1))
      return pb_builtin_int(status, out, call->arg1->int_value & 0xFF);
    return zero(status, out);
  };
  if (call->argc < 1 || !pb_builtin_is_string(call->arg1)) return fallback();
  ir_value text{};
  if (!pb_builtin_to_ptr(status, call, call->arg1, &text)) return fallback();
  if (row.is_float) return pb_builtin_float_call(status, call, row.routine, &text, 1, out);
  return pb_builtin_int_call(status, call, row.routine, &text, 1, out);
}

constexpr pb_builtin_entry kEntries[] = {
    // Math fast path, in its order.
    {"ABS", nullptr, nullptr, math_abs_sgn},
    {"SGN", nullptr, nullptr, math_abs_sgn},
    {"SIN", nullptr, nullptr, math_elementary},
    {"COS", nullptr, nullptr, math_elementary},
    {"SQR", nullptr, nullptr, math_elementary},
    {"EXP", nullptr, nullptr, math_elementary},
    {"LOG", nullptr, nullptr, math_elementary},
    {"TAN", nullptr, nullptr, math_elementary},
    {"ATN", nullptr, nullptr, math_elementary},
    {"RND", nullptr, nullptr, math_rnd},
    {"RANDOMIZE", nullptr, nullptr, math_randomize},
    {"MIN", nullptr, nullptr, math_min_max},
    {"MAX", nullptr, nullptr, math_min_max},
    {"BIN$", nullptr, nullptr, math_digits},
    {"OCT$", nullptr, nullptr, math_digits},
    {"HEX$", nullptr, nullptr, math_digits},
    {"DEC$", nullptr, nullptr, math_digits},
    // Conversion and choice.
    {"VALI", number_vali, nullptr, nullptr},
    {"VALD", number_vald, nullptr, nullptr},
    {"IIF", number_iif, nullptr, nullptr},
    {"CHOOSE", number_choose, nullptr, nullptr},
    {"SWITCH", number_switch, nullptr, nullptr},
    {"CBYT", number_int_cast, nullptr, nullptr},
    {"CINT", number_int_cast, nullptr, nullptr},
    {"CWRD", number_int_cast, nullptr, nullptr},
    {"CDWD", number_int_cast, nullptr, nullptr},
    {"CQUD", number_int_cast, nullptr, nullptr},
    {"CLNG", number_int_cast, nullptr, nullptr},
    {"CSNG", number_float_cast, nullptr, nullptr},
    {"CDBL", number_float_cast, nullptr, nullptr},
    {"CCUR", number_float_cast, nullptr, nullptr},
    {"CEXT", number_float_cast, nullptr, nullptr},
    {"CEIL", number_rounding, nullptr, nullptr},
    {"FLOOR", number_rounding, nullptr, nullptr},
    {"FIX", number_rounding, nullptr, nullptr},
    {"INT", number_rounding, nullptr, nullptr},
    {"ROUND", number_rounding, nullptr, nullptr},
    {"FRAC", number_zero, nullptr, nullptr},
    // Bits, words and truth.
    {"IS", number_truth, nullptr, nullptr},
    {"ISTRUE", number_truth, nullptr, nullptr},
    {"ISFALSE", number_truth, nullptr, nullptr},
    {"BITS", number_bits, nullptr, nullptr},
    {"BITS$", number_bits_text, nullptr, nullptr},
    {"BITSE", number_bitse, nullptr, nullptr},
    {"BIT", number_bit, nullptr, nullptr},
    {"LO", number_lo_hi, nullptr, nullptr},
    {"HI", number_lo_hi, nullptr, nullptr},
    {"DIV", number_div, nullptr, nullptr},
    {"RGB", number_rgb, nullptr, nullptr},
    {"MAKINT", number_mak, nullptr, nullptr},
    {"MAKWRD", number_mak, nullptr, nullptr},
    {"MAKLNG", number_mak, nullptr, nullptr},
    {"MAKDWD", number_mak, nullptr, nullptr},
    {"MAKPTR", number_mak, nullptr, nullptr},
    {"ROTATE", number_zero, nullptr, nullptr},
    // Extended math and float classification.
    {"ATN2", number_ext_math, nullptr, nullptr},
    {"HYPOT", number_ext_math, nullptr, nullptr},
    {"COSH", number_ext_math, nullptr, nullptr},
    {"SINH", number_ext_math, nullptr, nullptr},
    {"TANH", number_ext_math, nullptr, nullptr},
    {"LOG10", number_ext_math, nullptr, nullptr},
    {"LOG2", number_ext_math, nullptr, nullptr},
    {"EXP10", number_ext_math, nullptr, nullptr},
    {"EXP2", number_ext_math, nullptr, nullptr},
    {"ISFINITE", number_classify, nullptr, nullptr},
    {"ISNAN", number_classify, nullptr, nullptr},
    {"ISZERO", number_classify, nullptr, nullptr},
    {"ISINFINITE", number_classify, nullptr, nullptr},
    {"ISNORMAL", number_classify, nullptr, nullptr},
    {"ISSUBNORMAL", number_classify, nullptr, nullptr},
    // Byte packing.
    {"MKBYT$", number_pack, nullptr, nullptr},
    {"MKI$", number_pack, nullptr, nullptr},
    {"MKL$", number_pack, nullptr, nullptr},
    {"MKDWD$", number_pack, nullptr, nullptr},
    {"MKQ$", number_pack, nullptr, nullptr},
    {"MKS$", number_pack, nullptr, nullptr},
    {"MKD$", number_pack, nullptr, nullptr},
    {"MKE$", number_pack, nullptr, nullptr},
    {"MKCUR$", number_pack, nullptr, nullptr},
    {"MKCUX$", number_pack, nullptr, nullptr},
    {"MKWRD$", number_pack, nullptr, nullptr},
    {"CVBYT", number_unpack, nullptr, nullptr},
    {"CVI", number_unpack, nullptr, nullptr},
    {"CVL", number_unpack, nullptr, nullptr},
    {"CVDWD", number_unpack, nullptr, nullptr},
    {"CVQ", number_unpack, nullptr, nullptr},
    {"CVRD", number_unpack, nullptr, nullptr},
    {"CVCUR", number_unpack, nullptr, nullptr},
    {"CVCUX", number_unpack, nullptr, nullptr},
    {"CVS", number_unpack, nullptr, nullptr},
    {"CVD", number_unpack, nullptr, nullptr},
    {"CVE", number_unpack, nullptr, nullptr},
};

}  // namespace

const pb_builtin_entry* pb_builtin_number_table(u64* count) {
  *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

}  // namespace korvex
