// Division and remainder by a constant without a divide instruction: shifts
// for powers of two (with the rounding-toward-zero fix-up for signed
// values), a compare for unsigned divisors of the top half, and otherwise a
// multiplication by a "magic" reciprocal (Granlund and Montgomery; the
// computations follow Warren's Hacker's Delight).
//
// Values narrower than 64 bits arrive extended to 64 bits, so 8-, 16- and
// 32-bit divisions are done as 32-bit ones in 64-bit registers, where the
// 32-bit magic product fits a plain 64-bit multiply; 64-bit divisions take
// the high half of a widening multiply in rdx.
#include "codegen/x64/isel_internal.h"

namespace korvex {

namespace {

u64 width_mask(u32 width) { return width >= 64 ? ~u64{0} : (u64{1} << width) - 1; }

bool is_power_of_two(u64 v) { return v != 0 && (v & (v - 1)) == 0; }

u32 log2_of(u64 v) { return 63 - static_cast<u32>(__builtin_clzll(v)); }

}  // namespace

isel_signed_magic isel_signed_magic_for(i64 d, u32 width) {
  // Arithmetic modulo 2^width, as in the book's unsigned int.
  const u64 mask = width_mask(width);
  const u64 top = u64{1} << (width - 1);
  u64 ad = (d < 0 ? 0 - static_cast<u64>(d) : static_cast<u64>(d)) & mask;
  u64 t = top + (static_cast<u64>(d) >> 63);
  u64 anc = (t - 1 - t % ad) & mask;  // |nc|
  u32 p = width - 1;
  u64 q1 = top / anc, r1 = top - q1 * anc;
  u64 q2 = top / ad, r2 = top - q2 * ad;
  u64 delta;
  do {
    ++p;
    q1 = (2 * q1) & mask;
    r1 = (2 * r1) & mask;
    if (r1 >= anc) {
      q1 = (q1 + 1) & mask;
      r1 = (r1 - anc) & mask;
    }
    q2 = (2 * q2) & mask;
    r2 = (2 * r2) & mask;
    if (r2 >= ad) {
      q2 = (q2 + 1) & mask;
      r2 = (r2 - ad) & mask;
    }
    delta = (ad - r2) & mask;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  u64 m = (q2 + 1) & mask;
  if (d < 0) m = (0 - m) & mask;
  // Sign-extend the width-bit multiplier.
  i64 multiplier = width >= 64 ? static_cast<i64>(m) : static_cast<i64>(m << (64 - width)) >> (64 - width);
  return isel_signed_magic{multiplier, p - width};
}

isel_unsigned_magic isel_unsigned_magic_for(u64 d, u32 width) {
  const u64 mask = width_mask(width);
  const u64 top = u64{1} << (width - 1);
  u64 nc = (mask - ((0 - d) & mask) % d) & mask;
  u32 p = width - 1;
  u64 q1 = top / nc, r1 = top - q1 * nc;
  u64 q2 = (top - 1) / d, r2 = (top - 1) - q2 * d;
  bool add = false;
  u64 delta;
  do {
    ++p;
    if (r1 >= ((nc - r1) & mask)) {
      q1 = (2 * q1 + 1) & mask;
      r1 = (2 * r1 - nc) & mask;
    } else {
      q1 = (2 * q1) & mask;
      r1 = (2 * r1) & mask;
    }
    if (r2 + 1 >= ((d - r2) & mask)) {
      if (q2 >= top - 1) add = true;
      q2 = (2 * q2 + 1) & mask;
      r2 = (2 * r2 + 1 - d) & mask;
    } else {
      if (q2 >= top) add = true;
      q2 = (2 * q2) & mask;
      r2 = (2 * r2 + 1) & mask;
    }
    delta = (d - 1 - r2) & mask;
  } while (p < 2 * width && (q1 < delta || (q1 == delta && r1 == 0)));
  return isel_unsigned_magic{(q2 + 1) & mask, add, p - width};
}

namespace {

// Emits a whole sequence and is tested once at its end: after the first
// failure nothing more is emitted and *status keeps that failure.
struct divide_emitter {
  comp_status* status;
  isel_context* c;

  machine_operand fresh() { return isel_new_vreg(c); }
  void emit(machine_opcode opcode, const machine_operand& a, const machine_operand& b) {
    // A failure stays in `status`, which stops the emits after it and which
    // the caller returns.
    if (comp_status_is_ok(status)) (void)isel_emit(status, c, opcode, &a, &b);
  }
  void emit1(machine_opcode opcode, const machine_operand& a, u32 cond = 0) {
    if (comp_status_is_ok(status)) (void)isel_emit(status, c, opcode, &a, nullptr, cond);  // as in emit
  }
  // A copy of v in a fresh register.
  machine_operand copy(const machine_operand& v) {
    machine_operand r = fresh();
    emit(MACHINE_OP_MOV, r, v);
    return r;
  }
  // An arithmetic source for the constant: an immediate when it fits the
  // sign-extended 32-bit field, else a register holding it.
  machine_operand constant(i64 v) {
    machine_operand imm = machine_operand_make_imm(v, 64);
    return v == static_cast<i32>(v) ? imm : copy(imm);
  }
  machine_operand shifted(machine_opcode opcode, const machine_operand& v, u32 count) {
    machine_operand r = copy(v);
    if (count) emit(opcode, r, machine_operand_make_imm(count, 8));
    return r;
  }
  // The high 64 bits of v * factor, through rdx:rax.
  machine_operand high_product(const machine_operand& v, i64 factor, bool is_signed) {
    machine_operand rax = isel_make_reg(X64_REG_RAX), rdx = isel_make_reg(X64_REG_RDX);
    emit(MACHINE_OP_MOV, rax, machine_operand_make_imm(factor, 64));
    emit1(is_signed ? MACHINE_OP_IMUL_WIDE : MACHINE_OP_MUL, v);
    return copy(rdx);
  }
  machine_operand negated(const machine_operand& v) {
    machine_operand r = fresh();
    emit(MACHINE_OP_MOV, r, machine_operand_make_imm(0, 64));
    emit(MACHINE_OP_SUB, r, v);
    return r;
  }

  // Signed x / d for |d| = 2^k: shifting alone rounds toward minus infinity,
  // so a negative x first gets 2^k - 1 added (its sign bits shifted down).
  machine_operand signed_power_of_two_biased(const machine_operand& x, u32 k) {
    machine_operand bias = copy(x);
    if (k > 1) emit(MACHINE_OP_SAR, bias, machine_operand_make_imm(63, 8));
    emit(MACHINE_OP_SHR, bias, machine_operand_make_imm(k > 1 ? 64 - k : 63, 8));
    emit(MACHINE_OP_ADD, bias, x);
    return bias;
  }

  machine_operand signed_quotient(const machine_operand& x, i64 d, u32 width) {
    if (d == 1) return copy(x);
    if (d == -1) return negated(x);
    u64 magnitude = d < 0 ? 0 - static_cast<u64>(d) : static_cast<u64>(d);
    if (is_power_of_two(magnitude)) {
      u32 k = log2_of(magnitude);
      machine_operand q = signed_power_of_two_biased(x, k);
      emit(MACHINE_OP_SAR, q, machine_operand_make_imm(k, 8));
      return d < 0 ? negated(q) : q;
    }
    isel_signed_magic magic = isel_signed_magic_for(d, width);
    bool corrected = (d > 0 && magic.multiplier < 0) || (d < 0 && magic.multiplier > 0);
    u32 shift = magic.shift;
    machine_operand q;
    if (width == 32) {
      // The 64-bit product of two 32-bit values is exact; its high half is
      // the product shifted down by 32 (and by the magic shift with it when
      // no correction comes between).
      q = copy(x);
      emit(MACHINE_OP_IMUL, q, machine_operand_make_imm(magic.multiplier, 64));
      emit(MACHINE_OP_SAR, q, machine_operand_make_imm(corrected ? 32 : 32 + shift, 8));
      if (!corrected) shift = 0;
    } else {
      q = high_product(x, magic.multiplier, true);
    }
    if (d > 0 && magic.multiplier < 0) emit(MACHINE_OP_ADD, q, x);
    if (d < 0 && magic.multiplier > 0) emit(MACHINE_OP_SUB, q, x);
    if (shift) emit(MACHINE_OP_SAR, q, machine_operand_make_imm(shift, 8));
    // A negative quotient is one short: add its sign bit.
    machine_operand sign = shifted(MACHINE_OP_SHR, q, 63);
    emit(MACHINE_OP_ADD, q, sign);
    return q;
  }

  machine_operand unsigned_quotient(const machine_operand& x, u64 d, u32 width) {
    if (d == 1) return copy(x);
    if (is_power_of_two(d)) return shifted(MACHINE_OP_SHR, x, log2_of(d));
    if (d >> (width - 1)) {
      // A divisor of the top half goes at most once: the quotient is x >= d.
      machine_operand q = fresh();
      emit(MACHINE_OP_MOV, q, machine_operand_make_imm(0, 64));
      emit(MACHINE_OP_CMP, x, constant(static_cast<i64>(d)));
      emit1(MACHINE_OP_SETCC, q, X64_CC_AE);
      return q;
    }
    isel_unsigned_magic magic = isel_unsigned_magic_for(d, width);
    machine_operand t;
    if (width == 32) {
      // x < 2^32 and the multiplier < 2^32: the product fits 64 bits.
      t = copy(constant(static_cast<i64>(magic.multiplier)));
      emit(MACHINE_OP_IMUL, t, x);
      emit(MACHINE_OP_SHR, t, machine_operand_make_imm(magic.add ? 32 : 32 + magic.shift, 8));
      if (!magic.add) return t;
    } else {
      t = high_product(x, static_cast<i64>(magic.multiplier), false);
      if (!magic.add) {
        if (magic.shift) emit(MACHINE_OP_SHR, t, machine_operand_make_imm(magic.shift, 8));
        return t;
      }
    }
    // The multiplier needed one bit more than the width: (x - t) / 2 + t,
    // then the rest of the shift.
    machine_operand q = copy(x);
    emit(MACHINE_OP_SUB, q, t);
    emit(MACHINE_OP_SHR, q, machine_operand_make_imm(1, 8));
    emit(MACHINE_OP_ADD, q, t);
    if (magic.shift > 1) emit(MACHINE_OP_SHR, q, machine_operand_make_imm(magic.shift - 1, 8));
    return q;
  }

  // x - q * d.
  machine_operand remainder(const machine_operand& x, const machine_operand& q, i64 d) {
    machine_operand product = copy(q);
    emit(MACHINE_OP_IMUL, product, constant(d));
    machine_operand r = copy(x);
    emit(MACHINE_OP_SUB, r, product);
    return r;
  }
};

}  // namespace

comp_status isel_select_divide_by_constant(comp_status* status, isel_context* c, const ir_instruction* instr,
                                           bool* selected) {
  *selected = false;
  const ir_operand* left = ir_instruction_operand_at(instr, 0);
  const ir_operand* right = ir_instruction_operand_at(instr, 1);
  if (!left || !right || left->kind != IR_OPERAND_VALUE || right->kind != IR_OPERAND_VALUE ||
      right->value.kind != IR_VALUE_CONST_INT)
    return comp_status_ok(status);
  bool is_unsigned = isel_ir_operand_is_unsigned(left);
  u32 width = isel_type_width(&left->value.type) <= 32 ? 32 : 64;
  // The divisor as the division sees it: extended by its own type.
  machine_operand divisor = isel_map_ir_value(c, &right->value);
  i64 d = divisor.value;
  bool fits = is_unsigned ? (width == 64 || (d >= 0 && d <= static_cast<i64>(UINT32_MAX)))
                          : (width == 64 || (d >= INT32_MIN && d <= INT32_MAX));
  // By 0 the division keeps its instruction, and its fault.
  if (d == 0 || !fits) return comp_status_ok(status);
  machine_operand x;
  KX_TRY(isel_value_in_reg(status, c, &left->value, &x));
  divide_emitter e{status, c};
  bool is_div = instr->opcode == IR_OP_DIV;
  machine_operand result;
  u64 magnitude = d < 0 ? 0 - static_cast<u64>(d) : static_cast<u64>(d);
  // A quotient through a magic multiplier is worth sharing; the dividend
  // must be a value that names one register for the whole block.
  bool shared = !is_power_of_two(is_unsigned ? static_cast<u64>(d) : magnitude) &&
                !(is_unsigned && (static_cast<u64>(d) >> (width - 1))) &&
                (left->value.kind == IR_VALUE_TEMP || left->value.kind == IR_VALUE_PARAM);
  auto key = std::make_tuple(static_cast<const machine_block*>(c->block), static_cast<u32>(left->value.kind),
                             left->value.id, d, is_unsigned);
  auto known = shared ? c->state->quotients.find(key) : c->state->quotients.end();
  if (known != c->state->quotients.end()) {
    result = is_div ? known->second : e.remainder(x, known->second, d);
  } else if (is_unsigned) {
    if (!is_div && is_power_of_two(static_cast<u64>(d))) {
      result = e.copy(x);
      e.emit(MACHINE_OP_AND, result, e.constant(static_cast<i64>(static_cast<u64>(d) - 1)));
    } else {
      machine_operand q = e.unsigned_quotient(x, static_cast<u64>(d), width);
      if (shared) c->state->quotients.emplace(key, q);
      result = is_div ? q : e.remainder(x, q, d);
    }
  } else {
    if (!is_div && (magnitude == 1)) {
      result = e.fresh();
      e.emit(MACHINE_OP_MOV, result, machine_operand_make_imm(0, 64));
    } else if (!is_div && is_power_of_two(magnitude)) {
      // x - ((x + bias) rounded down to a multiple of 2^k); the divisor's
      // sign does not change a remainder.
      u32 k = log2_of(magnitude);
      machine_operand rounded = e.signed_power_of_two_biased(x, k);
      e.emit(MACHINE_OP_AND, rounded, e.constant(static_cast<i64>(0 - (u64{1} << k))));
      result = e.copy(x);
      e.emit(MACHINE_OP_SUB, result, rounded);
    } else {
      machine_operand q = e.signed_quotient(x, d, width);
      if (shared && magnitude != 1) c->state->quotients.emplace(key, q);
      result = is_div ? q : e.remainder(x, q, d);
    }
  }
  if (!comp_status_is_ok(status)) return *status;
  // Only the minimum divided by -1 leaves the width.
  if (is_div && !is_unsigned && d == -1) {
    KX_TRY(isel_normalize(status, c, &result, &instr->result_type));
  }
  isel_bind_value(c->state, instr->result_id, &result);
  *selected = true;
  return comp_status_ok(status);
}

}  // namespace korvex
