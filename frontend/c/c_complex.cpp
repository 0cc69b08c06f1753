// Complex arithmetic: the operators on two parts, with a real operand kept
// real, and the internal routines behind division and behind a product
// whose parts both came out NaN.
#include "frontend/c/c_parser.h"

namespace korvex {

namespace {

// Branch-free code on the parts of a complex value (type `part`, f32 or f64)
// and on their bit patterns (`word`, the signed integer of the same width),
// written through one builder. A failed emission is remembered in `failed`.
struct c_part_code {
  ir_builder* builder;
  ir_type part;
  const text_span* span;
  ir_type word = c_ir_int_sized(0, part.bits / 8);
  ir_type truth = c_ir_bool();
  bool failed = false;

  ir_value made(const ir_value& v) {
    if (v.id == 0) failed = true;
    return v;
  }
  ir_value num(double v) const {
    ir_value out{};
    ir_value_make_const_float(&out, &part, v);
    return out;
  }
  ir_value whole(i64 v) const {
    ir_value out{};
    ir_value_make_const_int(&out, &word, v);
    return out;
  }
  // An arithmetic or bitwise operation in the type of `x`.
  ir_value op(ir_opcode opcode, const ir_value& x, const ir_value& y) {
    ir_value out{};
    return made(ir_builder_emit_binary(&out, builder, opcode, &x.type, &x, &y, span));
  }
  ir_value add(const ir_value& x, const ir_value& y) { return op(IR_OP_ADD, x, y); }
  ir_value sub(const ir_value& x, const ir_value& y) { return op(IR_OP_SUB, x, y); }
  ir_value mul(const ir_value& x, const ir_value& y) { return op(IR_OP_MUL, x, y); }
  ir_value div(const ir_value& x, const ir_value& y) { return op(IR_OP_DIV, x, y); }
  // -0.0 - x flips the sign bit of every x, NaN included.
  ir_value neg(const ir_value& x) { return sub(num(-0.0), x); }
  ir_value cmp(ir_opcode opcode, const ir_value& x, const ir_value& y) {
    ir_value out{};
    return made(ir_builder_emit_cmp(&out, builder, opcode, &x, &y, span));
  }
  ir_value both(const ir_value& p, const ir_value& q) {
    ir_value out{};
    return made(ir_builder_emit_binary(&out, builder, IR_OP_AND, &truth, &p, &q, span));
  }
  ir_value either(const ir_value& p, const ir_value& q) {
    ir_value out{};
    return made(ir_builder_emit_binary(&out, builder, IR_OP_OR, &truth, &p, &q, span));
  }
  ir_value no(const ir_value& p) {
    ir_value out{}, f{};
    ir_value_make_const_int(&f, &truth, 0);
    return made(ir_builder_emit_cmp(&out, builder, IR_OP_CMP_EQ, &p, &f, span));
  }
  ir_value bits(const ir_value& x) {
    ir_value out{};
    return made(ir_builder_emit_bitcast(&out, builder, &x, &word, span));
  }
  ir_value from_bits(const ir_value& w) {
    ir_value out{};
    return made(ir_builder_emit_bitcast(&out, builder, &w, &part, span));
  }
  // 1 where `p` holds, else 0, as a word.
  ir_value one_if(const ir_value& p) {
    ir_value out{};
    return made(ir_builder_emit_cast(&out, builder, &p, &word, span));
  }
  // `x` where `p` holds, else `y`: words, or parts through their bits, so
  // a NaN or an infinity passes unchanged.
  ir_value pick(const ir_value& p, const ir_value& x, const ir_value& y) {
    const bool is_part = c_ir_is_float(&x.type);
    ir_value wx = is_part ? bits(x) : x, wy = is_part ? bits(y) : y;
    ir_value mask = sub(whole(0), one_if(p));
    ir_value w = op(IR_OP_XOR, wy, op(IR_OP_AND, op(IR_OP_XOR, wx, wy), mask));
    return is_part ? from_bits(w) : w;
  }
  i64 sign_mask() const { return static_cast<i64>(1ull << (part.bits - 1)); }
  i64 magnitude_mask() const { return static_cast<i64>((1ull << (part.bits - 1)) - 1); }
  i64 infinity_bits() const { return part.bits == 32 ? 0x7F800000 : 0x7FF0000000000000; }
  ir_value magnitude_bits(const ir_value& x) { return op(IR_OP_AND, bits(x), whole(magnitude_mask())); }
  ir_value fabs(const ir_value& x) { return from_bits(magnitude_bits(x)); }
  ir_value copysign(const ir_value& m, const ir_value& s) {
    return from_bits(op(IR_OP_OR, magnitude_bits(m), op(IR_OP_AND, bits(s), whole(sign_mask()))));
  }
  ir_value is_nan(const ir_value& x) { return cmp(IR_OP_CMP_NE, x, x); }
  ir_value is_inf(const ir_value& x) { return cmp(IR_OP_CMP_EQ, magnitude_bits(x), whole(infinity_bits())); }
  ir_value is_finite(const ir_value& x) { return cmp(IR_OP_CMP_LT, magnitude_bits(x), whole(infinity_bits())); }
  // An infinity boxed to 1, anything else to 0, with the sign of `x`.
  ir_value box(const ir_value& x) { return copysign(pick(is_inf(x), num(1.0), num(0.0)), x); }
  // A NaN made 0 (with its sign) where `p` holds.
  ir_value zero_nan_if(const ir_value& p, const ir_value& x) {
    return pick(both(p, is_nan(x)), copysign(num(0.0), x), x);
  }
  ir_value least(const ir_value& x, const ir_value& y) { return pick(cmp(IR_OP_CMP_LT, x, y), x, y); }
  ir_value most(const ir_value& x, const ir_value& y) { return pick(cmp(IR_OP_CMP_GT, x, y), x, y); }
};

// The four parts of the operands and the two of the result.
struct c_complex_parts {
  ir_value a, b, c, d;  // (a + bi) op (c + di)
};

// An f64 power of two 2^s, for s in [-1022, 1023].
ir_value c_power_of_two(c_part_code& k, const ir_value& s) {
  return k.from_bits(k.op(IR_OP_SHL, k.add(s, k.whole(1023)), k.whole(52)));
}

// The exponent k of the larger part of (p, q) in magnitude, and the factor
// 2^(1-k) that brings that part into [2, 4) exactly (two zeros get a finite
// one that leaves them zeros). A subnormal part is first multiplied by
// 2^64, which `pre` holds (else 1).
struct c_exponent_scale {
  ir_value k, pre, factor;
};

c_exponent_scale c_scale_of(c_part_code& k, const ir_value& p, const ir_value& q) {
  ir_value larger = k.most(k.magnitude_bits(p), k.magnitude_bits(q));
  ir_value subnormal = k.cmp(IR_OP_CMP_EQ, k.op(IR_OP_SHR, larger, k.whole(52)), k.whole(0));
  ir_value lifted = k.add(k.whole(0x3FF0000000000000), k.mul(k.one_if(subnormal), k.whole(64ll << 52)));
  c_exponent_scale s{};
  s.pre = k.from_bits(lifted);
  ir_value field = k.op(IR_OP_SHR, k.bits(k.mul(k.from_bits(larger), s.pre)), k.whole(52));
  // Two zeros: any finite factor does.
  field = k.pick(k.cmp(IR_OP_CMP_EQ, field, k.whole(0)), k.whole(1023), field);
  s.factor = k.from_bits(k.op(IR_OP_SHL, k.sub(k.whole(2047), field), k.whole(52)));
  s.k = k.sub(k.sub(field, k.whole(1023)), k.mul(k.one_if(subnormal), k.whole(64)));
  return s;
}

// (a + bi) / (c + di) in f64 by Smith's method: the ratio of the divisor's
// smaller part to its larger keeps c^2 + d^2 out of the computation. When
// all four parts are finite and the divisor is not zero, both operands are
// first scaled by powers of two so that the larger part of each lies in
// [2, 4), and the quotient is scaled back at the end: no step in between
// overflows or underflows. Otherwise the parts go in as they are, and a
// result of two NaNs is mended as C11 Annex G's example does: x / 0 is an
// infinity, an infinity over a finite value an infinity, and a finite value
// over an infinity a zero.
void c_complex_divide(c_part_code& k, const c_complex_parts& in, ir_value* x_out, ir_value* y_out) {
  const ir_value &a = in.a, &b = in.b, &c = in.c, &d = in.d;
  ir_value finite = k.both(k.both(k.is_finite(a), k.is_finite(b)), k.both(k.is_finite(c), k.is_finite(d)));
  ir_value divisor_zero = k.both(k.cmp(IR_OP_CMP_EQ, c, k.num(0.0)), k.cmp(IR_OP_CMP_EQ, d, k.num(0.0)));
  ir_value scaled = k.both(finite, k.no(divisor_zero));
  c_exponent_scale top = c_scale_of(k, a, b), bottom = c_scale_of(k, c, d);
  // One factor after the other: their product may overflow. The scaled
  // parts of a finite operand also serve the mending below, where only
  // the sign of a sum of their products counts.
  ir_value an = k.mul(k.mul(a, top.pre), top.factor), bn = k.mul(k.mul(b, top.pre), top.factor);
  ir_value cn = k.mul(k.mul(c, bottom.pre), bottom.factor), dn = k.mul(k.mul(d, bottom.pre), bottom.factor);
  ir_value a1 = k.pick(scaled, an, a), b1 = k.pick(scaled, bn, b);
  ir_value c1 = k.pick(scaled, cn, c), d1 = k.pick(scaled, dn, d);
  // With |c| < |d|, (a + bi) / (c + di) is (b - ai) / (d - ci): the same
  // steps then divide by the larger part.
  ir_value swap = k.cmp(IR_OP_CMP_LT, k.fabs(c1), k.fabs(d1));
  ir_value p = k.pick(swap, b1, a1), q = k.pick(swap, k.neg(a1), b1);
  ir_value r_part = k.pick(swap, d1, c1), s_part = k.pick(swap, k.neg(c1), d1);
  ir_value ratio = k.div(s_part, r_part);
  ir_value den = k.add(r_part, k.mul(s_part, ratio));
  ir_value x = k.div(k.add(p, k.mul(q, ratio)), den);
  ir_value y = k.div(k.sub(q, k.mul(p, ratio)), den);
  // Back by 2^(ka - kc), in two steps that each stay a double's power of two.
  ir_value e = k.mul(k.sub(top.k, bottom.k), k.one_if(scaled));
  ir_value first = k.most(k.least(e, k.whole(1023)), k.whole(-1022));
  ir_value second = k.most(k.least(k.sub(e, first), k.whole(1023)), k.whole(-1022));
  ir_value by1 = c_power_of_two(k, first), by2 = c_power_of_two(k, second);
  x = k.mul(k.mul(x, by1), by2);
  y = k.mul(k.mul(y, by1), by2);
  ir_value nan_both = k.both(k.is_nan(x), k.is_nan(y));
  ir_value infinity = k.num(__builtin_inf());
  // Nonzero over zero.
  ir_value by_zero = k.both(divisor_zero, k.no(k.both(k.is_nan(a), k.is_nan(b))));
  ir_value signed_infinity = k.copysign(infinity, c);
  ir_value x1 = k.mul(signed_infinity, a), y1 = k.mul(signed_infinity, b);
  // Infinite over finite.
  ir_value big_top = k.both(k.either(k.is_inf(a), k.is_inf(b)), k.both(k.is_finite(c), k.is_finite(d)));
  ir_value a2 = k.box(a), b2 = k.box(b);
  ir_value x2 = k.mul(infinity, k.add(k.mul(a2, cn), k.mul(b2, dn)));
  ir_value y2 = k.mul(infinity, k.sub(k.mul(b2, cn), k.mul(a2, dn)));
  // Finite over infinite.
  ir_value big_bottom = k.both(k.either(k.is_inf(c), k.is_inf(d)), k.both(k.is_finite(a), k.is_finite(b)));
  ir_value c3 = k.box(c), d3 = k.box(d), zero = k.num(0.0);
  ir_value x3 = k.mul(zero, k.add(k.mul(an, c3), k.mul(bn, d3)));
  ir_value y3 = k.mul(zero, k.sub(k.mul(bn, c3), k.mul(an, d3)));
  ir_value use1 = k.both(nan_both, by_zero);
  ir_value use2 = k.both(k.both(nan_both, k.no(by_zero)), big_top);
  ir_value use3 = k.both(nan_both, big_bottom);
  *x_out = k.pick(use1, x1, k.pick(use2, x2, k.pick(use3, x3, x)));
  *y_out = k.pick(use1, y1, k.pick(use2, y2, k.pick(use3, y3, y)));
}

// (a + bi) * (c + di) as C11 Annex G's example computes it: the textbook
// product, and where both of its parts are NaN, an infinite operand boxed
// to 0 or 1 with its sign (a NaN in the other one made 0), or, when a
// product of parts overflowed, every NaN made 0, then the product again
// times infinity.
void c_complex_multiply(c_part_code& k, const c_complex_parts& in, ir_value* x_out, ir_value* y_out) {
  const ir_value &a = in.a, &b = in.b, &c = in.c, &d = in.d;
  ir_value ac = k.mul(a, c), bd = k.mul(b, d), ad = k.mul(a, d), bc = k.mul(b, c);
  ir_value x = k.sub(ac, bd), y = k.add(ad, bc);
  ir_value z_infinite = k.either(k.is_inf(a), k.is_inf(b));
  ir_value a1 = k.pick(z_infinite, k.box(a), a), b1 = k.pick(z_infinite, k.box(b), b);
  ir_value c1 = k.zero_nan_if(z_infinite, c), d1 = k.zero_nan_if(z_infinite, d);
  ir_value w_infinite = k.either(k.is_inf(c1), k.is_inf(d1));
  ir_value c2 = k.pick(w_infinite, k.box(c1), c1), d2 = k.pick(w_infinite, k.box(d1), d1);
  ir_value a2 = k.zero_nan_if(w_infinite, a1), b2 = k.zero_nan_if(w_infinite, b1);
  ir_value overflowed = k.either(k.either(k.is_inf(ac), k.is_inf(bd)), k.either(k.is_inf(ad), k.is_inf(bc)));
  ir_value boxed = k.either(z_infinite, w_infinite);
  ir_value from_overflow = k.both(k.no(boxed), overflowed);
  ir_value a3 = k.zero_nan_if(from_overflow, a2), b3 = k.zero_nan_if(from_overflow, b2);
  ir_value c3 = k.zero_nan_if(from_overflow, c2), d3 = k.zero_nan_if(from_overflow, d2);
  ir_value infinity = k.num(__builtin_inf());
  ir_value xr = k.mul(infinity, k.sub(k.mul(a3, c3), k.mul(b3, d3)));
  ir_value yr = k.mul(infinity, k.add(k.mul(a3, d3), k.mul(b3, c3)));
  ir_value again = k.both(k.both(k.is_nan(x), k.is_nan(y)), k.either(boxed, from_overflow));
  *x_out = k.pick(again, xr, x);
  *y_out = k.pick(again, yr, y);
}

using c_complex_rule = void (*)(c_part_code&, const c_complex_parts&, ir_value*, ir_value*);

// An internal routine of the module: (a, b, c, d, out) stores the two parts
// of `rule` applied to a + bi and c + di at out and out + the part's size.
struct c_complex_routine {
  const char* name;
  c_complex_rule rule;
  bool is_f32;
};

constexpr c_complex_routine kDivide{"__korv_c_complex_div", c_complex_divide, false};
constexpr c_complex_routine kMultiplyF32{"__korv_c_complex_mul_f32", c_complex_multiply, true};
constexpr c_complex_routine kMultiplyF64{"__korv_c_complex_mul_f64", c_complex_multiply, false};

// Makes the routine once per module, on its first use.
comp_status c_ensure_complex_routine(comp_status* status, c_parser* p, const c_complex_routine& routine) {
  string_view name = sv(routine.name);
  // Code that is never run needs no routine.
  if (p->unevaluated || ir_module_find_function(p->module, &name)) return comp_status_ok(status);
  ir_type void_t = c_ir_void(), pointer = c_ir_ptr(), part = routine.is_f32 ? c_ir_f32() : c_ir_f64();
  ir_function* fn = ir_module_create_function(p->module, &name, &void_t);
  if (!fn) return comp_status_fail(status, STATUS_NO_MEMORY, "C complex routine");
  fn->is_internal = 1;
  const char* const names[5] = {"a", "b", "c", "d", "out"};
  for (u32 i = 0; i < 5; ++i) {
    string_view parameter = sv(names[i]);
    KX_TRY(ir_function_add_parameter(status, fn, &parameter, i < 4 ? &part : &pointer));
  }
  string_view entry_name = sv("entry");
  ir_basic_block* entry = ir_function_create_block(fn, &entry_name);
  if (!entry) return comp_status_fail(status, STATUS_NO_MEMORY, "C complex routine");
  ir_builder b{};
  KX_TRY(ir_builder_init(status, &b, p->module));
  ir_builder_set_function(&b, fn);
  ir_builder_set_block(&b, entry);
  text_span span{};
  c_part_code k{&b, part, &span};
  c_complex_parts in{};
  ir_value* args[4] = {&in.a, &in.b, &in.c, &in.d};
  for (u32 i = 0; i < 4; ++i) k.made(ir_builder_emit_arg(args[i], &b, i, &part, &span));
  ir_value out{}, x{}, y{}, imag_at{};
  k.made(ir_builder_emit_arg(&out, &b, 4, &pointer, &span));
  routine.rule(k, in, &x, &y);
  ir_value offset{};
  ir_type i64t = c_ir_i64();
  ir_value_make_const_int(&offset, &i64t, part.bits / 8);
  k.made(ir_builder_emit_gep(&imag_at, &b, &out, &offset, &pointer, &span));
  if (k.failed) return comp_status_fail(status, STATUS_FRONTEND, "C complex routine");
  KX_TRY(ir_builder_emit_store(status, &b, &out, &x, &span));
  KX_TRY(ir_builder_emit_store(status, &b, &imag_at, &y, &span));
  return ir_builder_emit_return(status, &b, 0, nullptr, &span);
}

// A call of the routine on the four parts (of its own type), storing the
// result at `out`.
comp_status c_emit_complex_routine_call(comp_status* status, c_function_ctx* ctx, const c_complex_routine& routine,
                                        const c_complex_parts& in, const ir_value& out, const text_span* span) {
  KX_TRY(c_ensure_complex_routine(status, ctx->parser, routine));
  string_view callee = sv(routine.name);
  ir_type void_t = c_ir_void();
  const ir_value args[5] = {in.a, in.b, in.c, in.d, out};
  ir_value none{};
  ir_builder_emit_call(&none, &ctx->builder, &callee, &void_t, args, 5, span);
  return comp_status_ok(status);
}

// The quotient of complex operands in `t`: a float _Complex one is divided
// in double, which holds every product of float parts exactly enough, and
// rounded back.
comp_status c_emit_complex_divide(comp_status* status, c_function_ctx* ctx, const c_type* t,
                                  const c_complex_parts& in, const text_span* span, c_value* out) {
  const ir_type f64 = c_ir_f64();
  c_complex_parts wide{};
  const ir_value* from[4] = {&in.a, &in.b, &in.c, &in.d};
  ir_value* to[4] = {&wide.a, &wide.b, &wide.c, &wide.d};
  for (u32 i = 0; i < 4; ++i) {
    *to[i] = c_emit_cast_value(ctx, from[i], &f64, span);
    if (!c_ir_valid(to[i])) return comp_status_fail(status, STATUS_FRONTEND, "C complex binary");
  }
  const c_type double_complex = c_type_complex(0);
  const ir_type slot_t = c_ir_array_bytes(16);
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, span);
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex temporary");
  KX_TRY(c_emit_complex_routine_call(status, ctx, kDivide, wide, slot, span));
  const c_value quotient = c_value_ir(&double_complex, &slot);
  if (!t->complex_float32) {
    *out = quotient;
    return comp_status_ok(status);
  }
  ir_value re{}, im{};
  KX_TRY(c_complex_parts_from_value(status, ctx, &quotient, t, span, &re, &im));
  return c_emit_complex_temp(status, ctx, t, &re, &im, span, out);
}

// The product of complex operands, as gcc emits it: the textbook product
// in line, and the routine only when both of its parts are NaN.
comp_status c_emit_complex_multiply(comp_status* status, c_function_ctx* ctx, const c_type* t,
                                    const c_complex_parts& in, const text_span* span, c_value* out) {
  c_part_code k{&ctx->builder, c_complex_elem_ir(t), span};
  ir_value x = k.sub(k.mul(in.a, in.c), k.mul(in.b, in.d));
  ir_value y = k.add(k.mul(in.a, in.d), k.mul(in.b, in.c));
  ir_value nan_both = k.both(k.is_nan(x), k.is_nan(y));
  if (k.failed) return comp_status_fail(status, STATUS_FRONTEND, "C complex binary");
  KX_TRY(c_emit_complex_temp(status, ctx, t, &x, &y, span, out));
  ir_basic_block* mend = c_new_block(ctx, "c_complex_mul_nan");
  ir_basic_block* after = c_new_block(ctx, "c_complex_mul_end");
  if (!mend || !after) return comp_status_fail(status, STATUS_NO_MEMORY, "C complex binary");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &nan_both, mend, after, span));
  ir_builder_set_block(&ctx->builder, mend);
  KX_TRY(c_emit_complex_routine_call(status, ctx, t->complex_float32 ? kMultiplyF32 : kMultiplyF64, in, out->value,
                                     span));
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, after, span));
  ir_builder_set_block(&ctx->builder, after);
  return comp_status_ok(status);
}

}  // namespace

// An operand that is not complex stays real (C11 6.3.1.8): its imaginary
// part is not a zero that takes part in the arithmetic, so z + r is
// (x + r) + yi and keeps y's sign, r - z is (r - x) - yi, z * r is
// xr + (yr)i and z / r is x/r + (y/r)i.
comp_status c_emit_complex_binary(comp_status* status, c_function_ctx* ctx, c_parser* parser, c_token_kind op,
                                  const c_value* lhs, const c_value* rhs, c_value* out) {
  if (!ctx || !out || !parser) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_complex_binary");
  const text_span* span = &parser->token.span;
  c_type t = c_complex_common_type(&lhs->type, &rhs->type);
  c_complex_parts in{};
  KX_TRY(c_complex_parts_from_value(status, ctx, lhs, &t, span, &in.a, &in.b));
  KX_TRY(c_complex_parts_from_value(status, ctx, rhs, &t, span, &in.c, &in.d));
  const bool lhs_real = !c_type_is_complex(&lhs->type), rhs_real = !c_type_is_complex(&rhs->type);
  c_part_code k{&ctx->builder, c_complex_elem_ir(&t), span};
  const ir_value &a = in.a, &b = in.b, &c = in.c, &d = in.d;
  ir_value re{}, im{};
  switch (op) {
    case C_TOK_PLUS:
      re = k.add(a, c);
      im = lhs_real ? d : rhs_real ? b : k.add(b, d);
      break;
    case C_TOK_MINUS:
      re = k.sub(a, c);
      im = lhs_real ? k.neg(d) : rhs_real ? b : k.sub(b, d);
      break;
    case C_TOK_STAR:
      if (!lhs_real && !rhs_real) return c_emit_complex_multiply(status, ctx, &t, in, span, out);
      re = k.mul(a, c);
      im = lhs_real ? k.mul(a, d) : k.mul(b, c);
      break;
    case C_TOK_SLASH:
      if (!rhs_real) return c_emit_complex_divide(status, ctx, &t, in, span, out);
      re = k.div(a, c);
      im = k.div(b, c);
      break;
    case C_TOK_EQ:
    case C_TOK_NE: {
      ir_value r = k.both(k.cmp(IR_OP_CMP_EQ, a, c), k.cmp(IR_OP_CMP_EQ, b, d));
      if (op == C_TOK_NE) r = k.no(r);
      if (k.failed) return comp_status_fail(status, STATUS_FRONTEND, "C complex compare");
      c_type it = c_type_int(0);
      *out = c_value_ir(&it, &r);
      return comp_status_ok(status);
    }
    default:
      return c_diag(status, parser, span, "unsupported C complex operator");
  }
  if (k.failed) return comp_status_fail(status, STATUS_FRONTEND, "C complex binary");
  return c_emit_complex_temp(status, ctx, &t, &re, &im, span, out);
}

// -z negates both parts' sign bits: -(0 + 0i) is -0 - 0i.
comp_status c_emit_complex_negate(comp_status* status, c_function_ctx* ctx, const c_value* v, const text_span* span,
                                  c_value* out) {
  c_type t = v->type;
  t.qualifiers = 0;
  ir_value re{}, im{};
  KX_TRY(c_complex_parts_from_value(status, ctx, v, &t, span, &re, &im));
  c_part_code k{&ctx->builder, c_complex_elem_ir(&t), span};
  re = k.neg(re);
  im = k.neg(im);
  if (k.failed) return comp_status_fail(status, STATUS_FRONTEND, "C complex negate");
  return c_emit_complex_temp(status, ctx, &t, &re, &im, span, out);
}

}  // namespace korvex
