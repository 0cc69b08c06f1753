// CUR arithmetic on the scaled integers a CUR place holds (the amount times
// PB_CUR_FACTOR): sums, differences, comparisons and products or quotients
// by whole numbers are exact over the whole 64-bit range, where the amounts
// as doubles keep only about 15 digits; products and quotients of two
// amounts are exact until they are rounded to four places. A result outside
// that range raises error 6 "Overflow" (0 without a handler) and is refused
// where it folds; it never wraps. Mixed float operations stay with the
// float operators.
#include "frontend/basic/pb_frontend.h"
#include "runtime_library/basic/number_rules.h"

namespace korvex {

namespace {

constexpr i64 kLargestScalable = INT64_MAX / PB_CUR_FACTOR;

struct emitter {
  pb_lower_ctx* ctx;
  text_span span;

  ir_value binary(u32 opcode, const ir_value& a, const ir_value& b) {
    ir_value v{};
    ir_type t = pb_ir_i64();
    ir_builder_emit_binary(&v, &ctx->builder, opcode, &t, &a, &b, &span);
    return v;
  }
  ir_value compare(u32 opcode, const ir_value& a, const ir_value& b) {
    ir_value v{};
    ir_builder_emit_cmp(&v, &ctx->builder, opcode, &a, &b, &span);
    return v;
  }
  ir_value to_i64(const ir_value& v) {
    if (v.type.kind == IR_TYPE_I64) return v;
    ir_value cast{};
    ir_type t = pb_ir_i64();
    ir_builder_emit_cast(&cast, &ctx->builder, &v, &t, &span);
    return cast;
  }
  // 1 when a holds, else 0, as an i64.
  ir_value flag(u32 opcode, const ir_value& a, const ir_value& b) { return to_i64(compare(opcode, a, b)); }
  // `value` where `failed` (a bool) does not hold; where it does, error
  // `number` is raised and the result is 0.
  comp_status raise_giving(comp_status* status, const ir_value& failed, i64 number, const ir_value& value,
                           ir_value* out) {
    return pb_emit_raise_giving(status, ctx, failed, number, value, pb_i64_const(0), span, out);
  }
};

// One side of the operation: a number known while compiling, or an i64.
struct side {
  bool known = false;
  i64 value = 0;
  ir_value ir{};
};

bool usable_ir(const pb_value& v) { return v.has_ir && !(v.ir.kind == IR_VALUE_TEMP && v.ir.id == 0); }

bool plain_number(const pb_value& v) {
  return !v.is_variant && !v.is_pointer_const && v.kind != PB_VALUE_POINTER && !v.is_udt_address;
}

bool is_cur_amount(const pb_value& v) {
  return plain_number(v) && v.is_cur && (v.has_cur_scaled || v.has_cur_scaled_value);
}

bool is_whole(const pb_value& v) {
  return v.kind == PB_VALUE_INT && plain_number(v) && (v.is_int_const || usable_ir(v));
}

// A whole number as it is (the factor of a product, the divisor).
side whole_side(emitter& e, const pb_value& v) {
  side s;
  s.known = v.is_int_const;
  if (s.known) s.value = v.int_value;
  else s.ir = e.to_i64(v.ir);
  return s;
}

// Whether an amount has a scaled form: a CUR amount, a decimal literal
// that has one, or a whole number (one too large for a CUR amount known
// while compiling has none).
bool has_scaled_form(const pb_value& v) {
  if (!plain_number(v)) return false;
  if (v.has_cur_scaled_value || (v.is_cur && v.has_cur_scaled)) return true;
  if (!is_whole(v)) return false;
  return !v.is_int_const || (v.int_value <= kLargestScalable && v.int_value >= -kLargestScalable);
}

// A whole number known only at run time scales as a store into a CUR place
// does: one beyond the CUR range raises error 6.
comp_status scaled_side(comp_status* status, emitter& e, const pb_value& v, side* out) {
  *out = side{};
  if (v.has_cur_scaled_value) {
    out->known = true;
    out->value = v.cur_scaled_value;
  } else if (v.is_cur && v.has_cur_scaled) {
    out->ir = v.cur_scaled;
  } else if (v.is_int_const) {
    *out = whole_side(e, v);
    out->value *= PB_CUR_FACTOR;  // has_scaled_form bounds it
  } else {
    return pb_value_require_cur_ir(status, e.ctx, &v, e.span, &out->ir);
  }
  return comp_status_ok(status);
}

ir_value as_ir(const side& s) { return s.known ? pb_i64_const(s.value) : s.ir; }

u64 wrap(i64 v) { return static_cast<u64>(v); }

// a / d rounded half away from zero, for d other than 0 and a quotient
// that fits (not the lowest value by -1).
i64 rounded_quotient(i64 a, i64 d) {
  i64 q = a / d, r = a % d;
  u64 abs_r = r < 0 ? 0u - wrap(r) : wrap(r);
  u64 abs_d = d < 0 ? 0u - wrap(d) : wrap(d);
  if (abs_r >= abs_d - abs_r) q += (a < 0) == (d < 0) ? 1 : -1;
  return q;
}

// The same at run time, without a processor trap: the divisor 0 or -1 is
// made 1 and the quotient corrected after; a divisor 0 raises error 11 and
// the lowest value by -1 (a quotient beyond the range) error 6, both
// giving 0.
comp_status emit_rounded_quotient(comp_status* status, emitter& e, const ir_value& a, const ir_value& d,
                                  ir_value* out) {
  ir_value zero = pb_i64_const(0), one = pb_i64_const(1);
  ir_value by_zero = e.flag(IR_OP_CMP_EQ, d, zero);
  ir_value by_minus_one = e.flag(IR_OP_CMP_EQ, d, pb_i64_const(-1));
  ir_value twice_minus_one = e.binary(IR_OP_ADD, by_minus_one, by_minus_one);
  ir_value divisor = e.binary(IR_OP_ADD, e.binary(IR_OP_ADD, d, by_zero), twice_minus_one);
  ir_value q = e.binary(IR_OP_DIV, a, divisor);
  ir_value r = e.binary(IR_OP_REM, a, divisor);
  auto sign = [&](const ir_value& x) {
    return e.binary(IR_OP_SUB, e.flag(IR_OP_CMP_GT, x, zero), e.flag(IR_OP_CMP_LT, x, zero));
  };
  ir_value sign_a = sign(a), sign_d = sign(divisor);
  // The remainder has the dividend's sign; half a divisor or more steps
  // the quotient away from zero.
  ir_value abs_r = e.binary(IR_OP_MUL, r, sign_a);
  ir_value abs_d = e.binary(IR_OP_MUL, divisor, sign_d);
  ir_value up = e.flag(IR_OP_CMP_GE, abs_r, e.binary(IR_OP_SUB, abs_d, abs_r));
  q = e.binary(IR_OP_ADD, q, e.binary(IR_OP_MUL, up, e.binary(IR_OP_MUL, sign_a, sign_d)));
  ir_value flip = e.binary(IR_OP_SUB, one, twice_minus_one);
  ir_value keep = e.binary(IR_OP_SUB, one, by_zero);
  ir_value quotient = e.binary(IR_OP_MUL, e.binary(IR_OP_MUL, q, flip), keep);
  ir_value checked{};
  KX_TRY(e.raise_giving(status, e.compare(IR_OP_CMP_EQ, d, zero), PB_ERROR_DIVISION_BY_ZERO, quotient, &checked));
  ir_value lowest_by_minus_one =
      e.compare(IR_OP_CMP_NE, e.binary(IR_OP_AND, by_minus_one, e.flag(IR_OP_CMP_EQ, a, pb_i64_const(INT64_MIN))), zero);
  return e.raise_giving(status, lowest_by_minus_one, PB_ERROR_OVERFLOW, checked, out);
}

// x + y or x - y of two scaled amounts: the wrapped result, and error 6
// where the exact one lies outside the range (a sum whose sign differs
// from both operands', a difference whose sign differs from x's where y's
// does too).
comp_status emit_checked_sum(comp_status* status, emitter& e, bool add, const ir_value& x, const ir_value& y,
                             ir_value* out) {
  ir_value r = e.binary(add ? IR_OP_ADD : IR_OP_SUB, x, y);
  ir_value signs = add ? e.binary(IR_OP_AND, e.binary(IR_OP_XOR, x, r), e.binary(IR_OP_XOR, y, r))
                       : e.binary(IR_OP_AND, e.binary(IR_OP_XOR, x, y), e.binary(IR_OP_XOR, x, r));
  return e.raise_giving(status, e.compare(IR_OP_CMP_LT, signs, pb_i64_const(0)), PB_ERROR_OVERFLOW, r, out);
}

// A run-time routine of two i64 operands giving the scaled result; each
// raises its error for a result outside the range (or a divisor 0).
ir_value emit_routine(emitter& e, const char* routine, const ir_value& x, const ir_value& y) {
  ir_value args[2] = {x, y}, result{};
  string_view callee = sv(routine);
  ir_type i64 = pb_ir_i64();
  ir_builder_emit_call(&result, &e.ctx->builder, &callee, &i64, args, 2, &e.span);
  return result;
}

// The folded result of op on two known operands: scaled amounts, or for a
// product or quotient `by_whole` an amount and a whole number. False when
// it lies outside the range or divides by zero (`by_zero` says which).
bool fold_scaled(pb_token_kind op, bool by_whole, i64 x, i64 y, i64* out, bool* by_zero) {
  *by_zero = op == PB_TOK_SLASH && y == 0;
  if (*by_zero) return false;
  // Two amounts: the run time's rule.
  auto of_amounts = [&](int (*rule)(number_rules::nr_i64, number_rules::nr_i64, number_rules::nr_i64*)) {
    number_rules::nr_i64 result = 0;
    if (!rule(x, y, &result)) return false;
    *out = result;
    return true;
  };
  switch (op) {
    case PB_TOK_PLUS: return !__builtin_add_overflow(x, y, out);
    case PB_TOK_MINUS: return !__builtin_sub_overflow(x, y, out);
    case PB_TOK_STAR:
      if (!by_whole) return of_amounts(number_rules::number_rule_cur_product);
      return !__builtin_mul_overflow(x, y, out);
    default:
      if (!by_whole) return of_amounts(number_rules::number_rule_cur_quotient);
      if (x == INT64_MIN && y == -1) return false;
      *out = rounded_quotient(x, y);
      return true;
  }
}

}  // namespace

pb_value pb_cur_const(i64 scaled) {
  pb_value v = pb_value_float_const(static_cast<double>(scaled) / PB_CUR_SCALE);
  v.is_cur = 1;
  v.has_cur_scaled_value = 1;
  v.cur_scaled_value = scaled;
  return v;
}

bool pb_decimal_scaled(string_view literal, i64* scaled) {
  u64 whole = 0, i = 0, n = literal.length;
  const char* t = literal.data;
  if (n == 0) return false;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (whole > static_cast<u64>(kLargestScalable)) return false;
    whole = whole * 10 + static_cast<u64>(t[i] - '0');
  }
  if (whole > static_cast<u64>(kLargestScalable)) return false;
  u64 fraction = 0, places = 0;
  if (i < n && t[i] == '.') {
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++places) {
      if (places < 4) fraction = fraction * 10 + static_cast<u64>(t[i] - '0');
      else if (t[i] != '0') return false;
    }
  }
  if (i != n) return false;  // an exponent, or anything else
  for (; places < 4; ++places) fraction *= 10;
  u64 value = whole * static_cast<u64>(PB_CUR_FACTOR) + fraction;
  if (value > static_cast<u64>(INT64_MAX)) return false;
  *scaled = static_cast<i64>(value);
  return true;
}

namespace {

// An amount against a whole number known only at run time, whose scaled
// form could leave the 64-bit range: the amount's whole units are compared
// with it first, then its fraction with 0. The three-way result (-1, 0, 1)
// is the amount against the number.
ir_value emit_against_whole(emitter& e, const ir_value& scaled, const ir_value& whole) {
  ir_value factor = pb_i64_const(PB_CUR_FACTOR), zero = pb_i64_const(0);
  ir_value units = e.binary(IR_OP_DIV, scaled, factor);
  ir_value fraction = e.binary(IR_OP_REM, scaled, factor);
  ir_value by_units = e.binary(IR_OP_SUB, e.flag(IR_OP_CMP_GT, units, whole), e.flag(IR_OP_CMP_LT, units, whole));
  ir_value by_fraction =
      e.binary(IR_OP_SUB, e.flag(IR_OP_CMP_GT, fraction, zero), e.flag(IR_OP_CMP_LT, fraction, zero));
  ir_value units_equal = e.flag(IR_OP_CMP_EQ, by_units, zero);
  return e.binary(IR_OP_ADD, by_units, e.binary(IR_OP_MUL, units_equal, by_fraction));
}

}  // namespace

bool pb_cur_binary(comp_status* status, pb_lower_ctx* ctx, text_span span, pb_token_kind op, string_view op_written,
                   const pb_value& l, const pb_value& r, pb_value* out) {
  bool l_cur = is_cur_amount(l), r_cur = is_cur_amount(r);
  if (!ctx || !out || (!l_cur && !r_cur)) return false;
  emitter e{ctx, span};
  ir_opcode cmp = pb_compare_opcode(op);
  side a, b;
  if (cmp != IR_OP_NOP) {
    if (!has_scaled_form(l) || !has_scaled_form(r)) return false;
    // A whole number known only at run time is compared with the amount's
    // units.
    const pb_value& whole = l_cur ? r : l;
    if (!(l_cur && r_cur) && is_whole(whole) && !whole.is_int_const) {
      const pb_value& amount = l_cur ? l : r;
      side scaled;
      if (!comp_status_is_ok(scaled_side(status, e, amount, &scaled))) return true;
      ir_value three = emit_against_whole(e, as_ir(scaled), whole_side(e, whole).ir);
      *out = pb_value{};
      out->kind = PB_VALUE_INT;
      out->has_ir = 1;
      out->ir = e.compare(l_cur ? cmp : ir_compare_swapped(cmp), three, pb_i64_const(0));
      (void)comp_status_ok(status);  // the caller reads it on true
      return true;
    }
  } else if (op == PB_TOK_PLUS || op == PB_TOK_MINUS ||
             (l_cur && r_cur && (op == PB_TOK_STAR || op == PB_TOK_SLASH))) {
    if (!has_scaled_form(l) || !has_scaled_form(r)) return false;
  } else if (!((op == PB_TOK_STAR && ((l_cur && is_whole(r)) || (r_cur && is_whole(l)))) ||
               (op == PB_TOK_SLASH && l_cur && is_whole(r)))) {
    return false;
  }
  // A product or quotient by a whole number takes it as it is; one of two
  // amounts takes both scaled.
  bool by_whole = (op == PB_TOK_STAR || op == PB_TOK_SLASH) && !(l_cur && r_cur);
  const pb_value& amount = by_whole && !l_cur ? r : l;
  const pb_value& other = by_whole && !l_cur ? l : r;
  if (!comp_status_is_ok(scaled_side(status, e, amount, &a))) return true;
  if (by_whole) b = whole_side(e, other);
  else if (!comp_status_is_ok(scaled_side(status, e, other, &b))) return true;
  (void)comp_status_ok(status);  // the caller reads it on true
  if (a.known && b.known) {
    if (cmp != IR_OP_NOP) {
      *out = pb_value_int_const(ir_compare_integers(cmp, a.value, b.value, false) ? 1 : 0);
      return true;
    }
    i64 result = 0;
    bool by_zero = false;
    if (!fold_scaled(op, by_whole, a.value, b.value, &result, &by_zero)) {
      text_span at = pb_span_of(ctx->fe, op_written, span);
      (void)pb_report_named(status, ctx, at, by_zero ? "division by zero" : "value out of range for CUR", op_written);
      return true;
    }
    *out = pb_cur_const(result);
    return true;
  }
  ir_value x = as_ir(a), y = as_ir(b);
  if (cmp != IR_OP_NOP) {
    *out = pb_value{};
    out->kind = PB_VALUE_INT;
    out->has_ir = 1;
    out->ir = e.compare(cmp, x, y);
    return true;
  }
  ir_value result{};
  if (op == PB_TOK_STAR) result = emit_routine(e, by_whole ? "bestof_cur_mul" : "bestof_cur_mul_cur", x, y);
  else if (op == PB_TOK_SLASH && !by_whole) result = emit_routine(e, "bestof_cur_div_cur", x, y);
  else if (op == PB_TOK_SLASH) (void)emit_rounded_quotient(status, e, x, y, &result);
  else (void)emit_checked_sum(status, e, op == PB_TOK_PLUS, x, y, &result);
  if (comp_status_is_ok(status)) *out = pb_cur_value(ctx, result, span);
  return true;
}

bool pb_cur_round(comp_status* status, pb_lower_ctx* ctx, text_span span, const pb_value& amount,
                  const pb_value* places, pb_value* out) {
  if (!ctx || !out || !is_cur_amount(amount)) return false;
  emitter e{ctx, span};
  side scaled;
  if (!comp_status_is_ok(scaled_side(status, e, amount, &scaled))) return true;
  if (!places) {
    // To a whole number: the scaled form divided by the factor, rounded
    // half away from zero; always an integer.
    if (scaled.known) *out = pb_value_int_const(rounded_quotient(scaled.value, PB_CUR_FACTOR));
    else {
      ir_value whole{};
      if (!comp_status_is_ok(emit_rounded_quotient(status, e, scaled.ir, pb_i64_const(PB_CUR_FACTOR), &whole)))
        return true;
      *out = pb_value{};
      out->kind = PB_VALUE_INT;
      out->has_ir = 1;
      out->ir = whole;
    }
    (void)comp_status_ok(status);  // the caller reads it on true
    return true;
  }
  side count;
  count.known = places->is_int_const;
  if (count.known) count.value = places->int_value;
  else if (!comp_status_is_ok(pb_value_require_int_ir(status, ctx, places, span, &count.ir))) return true;
  else count.ir = e.to_i64(count.ir);
  if (scaled.known && count.known) {
    number_rules::nr_i64 rounded = 0;
    if (!number_rules::number_rule_cur_round(scaled.value, count.value, &rounded)) {
      (void)pb_report_operand(status, ctx, &amount, span, "value out of range for CUR");
      return true;
    }
    *out = pb_cur_const(rounded);
  } else {
    *out = pb_cur_value(ctx, emit_routine(e, "bestof_cur_round", as_ir(scaled), as_ir(count)), span);
  }
  (void)comp_status_ok(status);  // the caller reads it on true
  return true;
}

comp_status pb_cur_negate(comp_status* status, pb_lower_ctx* ctx, const pb_value& v, text_span span, pb_value* out) {
  emitter e{ctx, span};
  if (v.has_cur_scaled_value) {
    if (v.cur_scaled_value == INT64_MIN) return pb_report_operand(status, ctx, &v, span, "value out of range for CUR");
    *out = v;
    out->float_value = -v.float_value;
    out->cur_scaled_value = -v.cur_scaled_value;
    return comp_status_ok(status);
  }
  ir_value negated{};
  KX_TRY(emit_checked_sum(status, e, false, pb_i64_const(0), v.cur_scaled, &negated));
  *out = pb_cur_value(ctx, negated, span);
  return comp_status_ok(status);
}

comp_status pb_emit_cur_sum(comp_status* status, pb_lower_ctx* ctx, bool add, const ir_value& x, const ir_value& y,
                            text_span span, ir_value* out) {
  emitter e{ctx, span};
  return emit_checked_sum(status, e, add, x, y, out);
}

}  // namespace korvex
