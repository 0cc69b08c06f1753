// Selection of constants, integer and float arithmetic, division and compares.
#include <algorithm>
#include <cmath>

#include "codegen/x64/isel_internal.h"

namespace korvex {

static bool operand_is_float(const ir_instruction* instr, u64 index) {
  const ir_value* v = isel_value_operand(instr, index);
  return v && isel_is_float_type(&v->type);
}

static comp_status select_const(comp_status* status, isel_context* c, const ir_instruction* instr) {
  machine_operand source = machine_operand_make_imm(0, 64);
  const ir_value* v = isel_value_operand(instr, 0);
  if (v) {
    KX_TRY(isel_value_in_reg_or_imm(status, c, v, &source));
    // A wide constant arrives in a register already: mov from it is a copy.
  }
  if (isel_is_float_type(&instr->result_type) && v) {
    machine_operand x;
    KX_TRY(isel_float_in_xmm(status, c, v, &x));
    machine_operand r = isel_new_xmm_vreg(c, isel_float_width(&instr->result_type));
    KX_TRY(isel_emit_mov(status, c, &r, &x));
    isel_bind_value(c->state, instr->result_id, &r);
    return comp_status_ok(status);
  }
  machine_operand r = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &r, &source));
  // An integer constant of the result's own type is extended already.
  bool extended = !v || (v->kind == IR_VALUE_CONST_INT && ir_type_equal(&v->type, &instr->result_type));
  if (!isel_is_float_type(&instr->result_type) && !extended) {
    KX_TRY(isel_normalize(status, c, &r, &instr->result_type));
  }
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

// The two-operand instruction of an integer add .. shr (not div and rem).
static machine_opcode integer_opcode(const ir_instruction* instr) {
  switch (instr->opcode) {
    case IR_OP_ADD: return MACHINE_OP_ADD;
    case IR_OP_SUB: return MACHINE_OP_SUB;
    case IR_OP_MUL: return MACHINE_OP_IMUL;
    case IR_OP_AND: return MACHINE_OP_AND;
    case IR_OP_OR: return MACHINE_OP_OR;
    case IR_OP_XOR: return MACHINE_OP_XOR;
    case IR_OP_SHL: return MACHINE_OP_SHL;
    case IR_OP_SHR:
      return isel_ir_operand_is_unsigned(ir_instruction_operand_at(instr, 0)) ? MACHINE_OP_SHR : MACHINE_OP_SAR;
    default: break;
  }
  internal_error("integer_opcode", "IR opcode %u is not a two-operand integer operation", instr->opcode);
}

// The load an operand of `instr` is read from memory as, when planned so.
static const ir_instruction* folded_load(const isel_context* c, const ir_value* value) {
  if (!value || value->kind != IR_VALUE_TEMP) return nullptr;
  return c->state->folded_loads.find(value->id);
}

static bool is_32_bit_integer_type(const ir_type* type) {
  return type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I32 && isel_type_width(type) == 32;
}

// add, sub and mul of 32-bit integers, and shl of one by a constant below
// 32, are done on the low halves (`imul r32, r32, k`): the result comes
// zero-extended, which is all an unsigned one needs.
static bool done_on_low_half(const ir_instruction* instr) {
  if (!is_32_bit_integer_type(&instr->result_type)) return false;
  if (instr->opcode == IR_OP_ADD || instr->opcode == IR_OP_SUB || instr->opcode == IR_OP_MUL) return true;
  const ir_value* count = isel_value_operand(instr, 1);
  return instr->opcode == IR_OP_SHL && count && count->kind == IR_VALUE_CONST_INT &&
         (ir_value_const_int(count) & 63) < 32;
}

static bool read_in_low_bits(const isel_function_state& state, u32 id, u32 bits, int depth);
static bool is_widening(const ir_instruction* instr);

// Whether `instr` is a 64-bit add, sub, mul, and, or, xor or shl: the low
// bits of its result depend only on the low bits of its operands (of the
// shifted value, for shl).
static bool works_from_low_bits(const ir_instruction* instr) {
  switch (instr->opcode) {
    case IR_OP_ADD:
    case IR_OP_SUB:
    case IR_OP_MUL:
    case IR_OP_AND:
    case IR_OP_OR:
    case IR_OP_XOR:
    case IR_OP_SHL:
      return instr->result_id && instr->result_type.kind == IR_TYPE_I64 && isel_type_width(&instr->result_type) == 64;
    default: return false;
  }
}

// The value operand `index` of such an instruction reads: the source of a
// widening when the result is read only in the source's bits, which are
// the same in the source's own register, extended or not (`(int)((long)i +
// 1)` beside `a[i]`: the sum reads i as it is, and only the address waits
// for the extension).
static const ir_value* low_bits_source(const isel_context* c, const ir_instruction* instr, u64 index) {
  const ir_value* value = isel_value_operand(instr, index);
  if (!value || value->kind != IR_VALUE_TEMP || (instr->opcode == IR_OP_SHL && index != 0) ||
      c->state->low_widenings.count(value->id))
    return value;
  const ir_instruction* widening = isel_def(c->state, value->id);
  if (!widening || !is_widening(widening)) return value;
  const ir_value* source = isel_value_operand(widening, 0);
  if (c->state->absorbed_offsets.count(instr->result_id) ||
      !read_in_low_bits(*c->state, instr->result_id, isel_type_width(&source->type), 1))
    return value;
  return source;
}

static comp_status select_integer_binary(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const bool low_bits = works_from_low_bits(instr);
  const ir_value* lhs = low_bits ? low_bits_source(c, instr, 0) : isel_value_operand(instr, 0);
  const ir_value* rhs = low_bits ? low_bits_source(c, instr, 1) : isel_value_operand(instr, 1);
  // A loaded operand the operation reads from memory goes on the right
  // (the planner folds a left one only where the operation commutes).
  const ir_instruction* load = folded_load(c, rhs);
  if (!load && (load = folded_load(c, lhs)) != nullptr) std::swap(lhs, rhs);
  machine_operand left = machine_operand_make_imm(0, 64), right = machine_operand_make_imm(0, 64);
  if (lhs) KX_TRY(isel_value_in_reg_or_imm(status, c, lhs, &left));
  if (load) {
    KX_TRY(isel_folded_load_operand(status, c, load, &right));
    // An int is worked on in the low half (which clears the upper one); the
    // result is extended below like any other.
    u32 width = right.width;
    machine_operand r = isel_new_vreg(c);
    KX_TRY(isel_emit_mov(status, c, &r, &left));
    KX_TRY(isel_emit(status, c, integer_opcode(instr), &r, &right, width == 32 ? MACHINE_COND_32BIT : 0));
    bool extended = width == 64 || c->state->unextended.count(instr->result_id) ||
                    isel_ir_type_is_unsigned(&instr->result_type);
    if (!extended) KX_TRY(isel_normalize(status, c, &r, &instr->result_type));
    isel_bind_value(c->state, instr->result_id, &r);
    return comp_status_ok(status);
  }
  const bool low_half = done_on_low_half(instr);
  // A 32-bit operation takes any 32-bit constant as its immediate.
  if (low_half && rhs && rhs->kind == IR_VALUE_CONST_INT)
    right = machine_operand_make_imm(static_cast<i32>(static_cast<u32>(ir_value_const_int(rhs))), 64);
  else if (rhs)
    KX_TRY(isel_value_in_reg_or_imm(status, c, rhs, &right));
  if (instr->opcode == IR_OP_SHL || instr->opcode == IR_OP_SHR) {
    // Counts are taken modulo the register width; an immediate count keeps
    // its low six bits so it always encodes.
    if (right.kind == MACHINE_OPERAND_IMM) right = machine_operand_make_imm(right.value & 63, 8);
  }
  if ((instr->opcode == IR_OP_SHL || instr->opcode == IR_OP_SHR) && right.kind != MACHINE_OPERAND_IMM) {
    // Any other count goes through cl, moved there in the selection so the
    // allocator sees rcx taken from the move to the shift.
    machine_operand rcx = isel_make_reg(X64_REG_RCX);
    KX_TRY(isel_emit_mov(status, c, &rcx, &right));
    right = rcx;
  }
  machine_operand r = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &r, &left));
  KX_TRY(isel_emit(status, c, integer_opcode(instr), &r, &right, low_half ? MACHINE_COND_32BIT : 0));
  // add, sub, mul and shl can carry out of a narrow width: re-extend, unless
  // nothing reads more than the low bits.
  if ((instr->opcode == IR_OP_ADD || instr->opcode == IR_OP_SUB || instr->opcode == IR_OP_MUL ||
       instr->opcode == IR_OP_SHL) &&
      !c->state->unextended.count(instr->result_id) &&
      !(low_half && isel_ir_type_is_unsigned(&instr->result_type))) {
    KX_TRY(isel_normalize(status, c, &r, &instr->result_type));
  }
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static comp_status select_integer_divide(comp_status* status, isel_context* c, const ir_instruction* instr) {
  bool by_constant = false;
  comp_status constant = isel_select_divide_by_constant(status, c, instr, &by_constant);
  if (!comp_status_is_ok(&constant) || by_constant) return constant;
  const ir_value* lhs = isel_value_operand(instr, 0);
  const ir_value* rhs = isel_value_operand(instr, 1);
  bool is_unsigned = isel_ir_operand_is_unsigned(ir_instruction_operand_at(instr, 0));
  machine_operand left = machine_operand_make_imm(0, 64), right = machine_operand_make_imm(1, 64);
  if (lhs) KX_TRY(isel_value_in_reg_or_imm(status, c, lhs, &left));
  if (rhs) KX_TRY(isel_value_in_reg_or_imm(status, c, rhs, &right));
  machine_operand rax = isel_make_reg(X64_REG_RAX), rdx = isel_make_reg(X64_REG_RDX), r11 = isel_make_reg(X64_REG_R11);
  KX_TRY(isel_emit_mov(status, c, &rax, &left));
  KX_TRY(isel_emit_mov(status, c, &r11, &right));
  if (is_unsigned)
    KX_TRY(isel_emit(status, c, MACHINE_OP_XOR, &rdx, &rdx));
  else
    KX_TRY(isel_emit(status, c, MACHINE_OP_CQO, nullptr, nullptr));
  KX_TRY(isel_emit(status, c, is_unsigned ? MACHINE_OP_DIV : MACHINE_OP_IDIV, &r11, nullptr));
  machine_operand r = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &r, instr->opcode == IR_OP_DIV ? &rax : &rdx));
  // Only a signed quotient can leave the width (the minimum divided by -1).
  if (instr->opcode == IR_OP_DIV && !is_unsigned) KX_TRY(isel_normalize(status, c, &r, &instr->result_type));
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static comp_status emit_setcc(comp_status* status, isel_context* c, const machine_operand* r, u32 cond) {
  machine_operand zero = machine_operand_make_imm(0, 64);
  // mov keeps the flags (unlike xor), so it can stand between cmp and setcc.
  KX_TRY(isel_emit_mov(status, c, r, &zero));
  return isel_emit(status, c, MACHINE_OP_SETCC, r, nullptr, cond);
}

// ---- tests against 0 ------------------------------------------------------------

// The bits whose being 0 makes a remainder by a power of two 0: x % 2^k and
// x % -2^k are 0 exactly when the low k bits of x are (truncating division
// gives a remainder the sign of x, never a zero where the bits are not).
// False for any other divisor, and for 2^k above 2^31, whose mask would not
// fit an immediate.
static bool remainder_mask(const ir_instruction* rem, i64* mask) {
  const ir_value* divisor = isel_value_operand(rem, 1);
  if (!divisor || divisor->kind != IR_VALUE_CONST_INT) return false;
  i64 d = isel_normalized_int(divisor);
  u64 magnitude = d < 0 ? 0 - static_cast<u64>(d) : static_cast<u64>(d);
  if (magnitude == 0 || (magnitude & (magnitude - 1)) != 0 || magnitude > (u64{1} << 31)) return false;
  *mask = static_cast<i64>(magnitude - 1);
  return true;
}

// Whether a use is an equality test of the value against the constant 0.
static bool tests_against_zero(const isel_use& use) {
  const ir_instruction* user = use.user;
  if ((user->opcode != IR_OP_CMP_EQ && user->opcode != IR_OP_CMP_NE) || ir_instruction_operand_count(user) != 2 ||
      use.operand > 1)
    return false;
  const ir_value* other = isel_value_operand(user, 1 - use.operand);
  return other && other->kind == IR_VALUE_CONST_INT && ir_value_const_int(other) == 0;
}

void isel_plan_zero_tests(isel_function_state* state) {
  auto folded = [&](const ir_value* v) { return v->kind == IR_VALUE_TEMP && state->folded_loads.count(v->id); };
  for (const ir_instruction* instr : state->zero_test_candidates) {
    if (!instr->result_id || ir_instruction_operand_count(instr) != 2 || isel_is_float_type(&instr->result_type))
      continue;
    const ir_value* x = isel_value_operand(instr, 0);
    const ir_value* y = isel_value_operand(instr, 1);
    if (!x || !y || isel_is_float_type(&x->type) || isel_is_float_type(&y->type)) continue;
    i64 mask = 0;
    // An `and` reading a loaded operand from memory keeps that form.
    if (instr->opcode == IR_OP_REM ? !remainder_mask(instr, &mask) : folded(x) || folded(y)) continue;
    std::span<const isel_use> users = isel_users(state, instr->result_id);
    bool tests_only = !users.empty();
    for (const isel_use& use : users) tests_only = tests_only && tests_against_zero(use);
    if (tests_only) state->zero_tested.emplace(instr->result_id, instr);
  }
}

// The flags of an equality test against 0 of a zero-tested remainder or
// `and`: `test` of the bits it keeps, on its own operands.
static comp_status emit_bit_test(comp_status* status, isel_context* c, const ir_instruction* compare,
                                 const ir_instruction* tested, u32* cond) {
  const ir_value* x = isel_value_operand(tested, 0);
  const ir_value* y = isel_value_operand(tested, 1);
  const bool low_half = isel_compare_is_32_bit(compare);
  machine_operand left, right;
  if (tested->opcode == IR_OP_REM) {
    i64 mask = 0;
    remainder_mask(tested, &mask);
    KX_TRY(isel_value_in_reg(status, c, x, &left));
    right = machine_operand_make_imm(mask, 64);
  } else {
    // test takes its register on the left.
    if (x->kind != IR_VALUE_TEMP && y->kind == IR_VALUE_TEMP) std::swap(x, y);
    KX_TRY(isel_value_in_reg(status, c, x, &left));
    // A 32-bit test takes any 32-bit mask as its immediate.
    if (low_half && y->kind == IR_VALUE_CONST_INT)
      right = machine_operand_make_imm(static_cast<i32>(static_cast<u32>(ir_value_const_int(y))), 64);
    else
      KX_TRY(isel_value_in_reg_or_imm(status, c, y, &right));
  }
  KX_TRY(isel_emit(status, c, MACHINE_OP_TEST, &left, &right, low_half ? MACHINE_COND_32BIT : 0));
  *cond = compare->opcode == IR_OP_CMP_EQ ? X64_CC_E : X64_CC_NE;
  return comp_status_ok(status);
}

// The zero-tested remainder or `and` a compare tests against 0, or null.
static const ir_instruction* zero_tested_operand(const isel_context* c, const ir_instruction* compare) {
  if (compare->opcode != IR_OP_CMP_EQ && compare->opcode != IR_OP_CMP_NE) return nullptr;
  for (u64 k = 0; k < 2; ++k) {
    const ir_value* v = isel_value_operand(compare, k);
    if (v && v->kind == IR_VALUE_TEMP)
      if (const ir_instruction* tested = c->state->zero_tested.find(v->id)) return tested;
  }
  return nullptr;
}

// Sets the flags for an integer compare and gives the condition under which
// the compare holds.
static comp_status emit_integer_compare_flags(comp_status* status, isel_context* c, const ir_instruction* instr,
                                              u32* cond) {
  if (const ir_instruction* tested = zero_tested_operand(c, instr)) return emit_bit_test(status, c, instr, tested, cond);
  const ir_value* lhs = isel_value_operand(instr, 0);
  const ir_value* rhs = isel_value_operand(instr, 1);
  machine_operand left = machine_operand_make_imm(0, 64), right = machine_operand_make_imm(0, 64);
  // The left side of cmp must be a register.
  if (lhs) {
    KX_TRY(isel_value_in_reg(status, c, lhs, &left));
  } else {
    left = isel_new_vreg(c);
    machine_operand zero = machine_operand_make_imm(0, 64);
    KX_TRY(isel_emit_mov(status, c, &left, &zero));
  }
  if (rhs) KX_TRY(isel_value_in_reg_or_imm(status, c, rhs, &right));
  // 32-bit values compare in their low halves, whatever the upper ones hold.
  bool low_half = isel_compare_is_32_bit(instr);
  if (low_half && right.kind == MACHINE_OPERAND_IMM) right.value = static_cast<i32>(static_cast<u32>(right.value));
  KX_TRY(isel_emit(status, c, MACHINE_OP_CMP, &left, &right, low_half ? MACHINE_COND_32BIT : 0));
  u8 is_unsigned = isel_ir_operand_is_unsigned(ir_instruction_operand_at(instr, 0)) ||
                   isel_ir_operand_is_unsigned(ir_instruction_operand_at(instr, 1));
  *cond = isel_condition_code_ex(instr->opcode, is_unsigned);
  return comp_status_ok(status);
}

// Float compares use ucomis[sd], whose unordered result sets ZF, PF and CF.
// Every ordered relation must then be false and != true: < and <= compare
// the operands swapped and test "above"/"above or equal" (false when
// unordered); == also needs PF clear and != accepts PF set, which one
// condition cannot express (see select_float_compare).
static comp_status emit_float_compare_flags(comp_status* status, isel_context* c, const ir_instruction* instr,
                                            u32* cond) {
  const ir_value* lhs = isel_value_operand(instr, 0);
  const ir_value* rhs = isel_value_operand(instr, 1);
  u32 width = 32;
  if ((lhs && lhs->type.kind == IR_TYPE_F64) || (rhs && rhs->type.kind == IR_TYPE_F64)) width = 64;
  ir_value zero{};
  zero.kind = IR_VALUE_CONST_INT;
  zero.type = ir_type_i64();
  machine_operand a, b;
  KX_TRY(isel_float_in_xmm(status, c, lhs ? lhs : &zero, &a));
  KX_TRY(isel_float_in_xmm(status, c, rhs ? rhs : &zero, &b));
  a.width = b.width = width;
  const bool swap = instr->opcode == IR_OP_CMP_LT || instr->opcode == IR_OP_CMP_LE;
  const u32 relation = swap ? ir_compare_swapped(instr->opcode) : instr->opcode;
  KX_TRY(swap ? isel_emit(status, c, MACHINE_OP_FCMP, &b, &a) : isel_emit(status, c, MACHINE_OP_FCMP, &a, &b));
  // ucomis sets the flags as an unsigned compare does: "above" for >,
  // "above or equal" for >=.
  *cond = isel_condition_code_ex(relation, 1);
  return comp_status_ok(status);
}

static bool compare_is_float(const ir_instruction* instr) { return operand_is_float(instr, 0) || operand_is_float(instr, 1); }

static bool is_32_bit_integer(const ir_value* v) {
  return v && v->type.kind >= IR_TYPE_I8 && v->type.kind <= IR_TYPE_I32 && isel_type_width(&v->type) == 32;
}

bool isel_compare_is_32_bit(const ir_instruction* instr) {
  return ir_opcode_is_compare(instr->opcode) && ir_instruction_operand_count(instr) >= 2 &&
         is_32_bit_integer(isel_value_operand(instr, 0)) && is_32_bit_integer(isel_value_operand(instr, 1));
}

bool isel_compare_fuses_with_branch(const ir_instruction* instr) {
  if (!ir_opcode_is_compare(instr->opcode) || ir_instruction_operand_count(instr) < 2) return false;
  // A float == or != needs the parity flag besides one condition.
  return !compare_is_float(instr) || (instr->opcode != IR_OP_CMP_EQ && instr->opcode != IR_OP_CMP_NE);
}

comp_status isel_emit_compare_flags(comp_status* status, isel_context* c, const ir_instruction* instr, u32* cond) {
  if (compare_is_float(instr)) return emit_float_compare_flags(status, c, instr, cond);
  return emit_integer_compare_flags(status, c, instr, cond);
}

static comp_status select_integer_compare(comp_status* status, isel_context* c, const ir_instruction* instr) {
  u32 cond = 0;
  KX_TRY(emit_integer_compare_flags(status, c, instr, &cond));
  machine_operand r = isel_new_vreg(c);
  KX_TRY(emit_setcc(status, c, &r, cond));
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static comp_status select_float_compare(comp_status* status, isel_context* c, const ir_instruction* instr) {
  u32 cond = 0;
  KX_TRY(emit_float_compare_flags(status, c, instr, &cond));
  machine_operand r = isel_new_vreg(c);
  KX_TRY(emit_setcc(status, c, &r, cond));
  if (instr->opcode == IR_OP_CMP_EQ || instr->opcode == IR_OP_CMP_NE) {
    machine_operand parity = isel_new_vreg(c);
    bool eq = instr->opcode == IR_OP_CMP_EQ;
    KX_TRY(emit_setcc(status, c, &parity, eq ? X64_CC_NP : X64_CC_P));
    KX_TRY(isel_emit(status, c, eq ? MACHINE_OP_AND : MACHINE_OP_OR, &r, &parity));
  }
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

// -0.0 - x is how a front end writes -x. It is -x for every x but a NaN,
// which subsd hands back with its sign unchanged; flipping the sign bit
// (through a general register) negates a NaN too, as a fold of a constant
// does.
static bool is_negative_zero(const ir_value* v) {
  return v && v->kind == IR_VALUE_CONST_FLOAT && ir_value_const_float(v) == 0.0 && std::signbit(ir_value_const_float(v));
}

static comp_status select_float_negate(comp_status* status, isel_context* c, const ir_instruction* instr,
                                       const ir_value* operand) {
  const u32 width = instr->result_type.kind == IR_TYPE_F64 ? 64 : 32;
  machine_operand x;
  if (const ir_instruction* folded = folded_load(c, operand)) {
    // Planned as a memory operand of the subtraction: loaded here.
    machine_operand memory;
    KX_TRY(isel_folded_load_operand(status, c, folded, &memory));
    x = isel_new_xmm_vreg(c, width);
    KX_TRY(isel_emit(status, c, MACHINE_OP_FMOV, &x, &memory));
  } else {
    KX_TRY(isel_float_in_xmm(status, c, operand, &x));
  }
  machine_operand bits = isel_new_vreg(c), sign = isel_new_vreg(c), r = isel_new_xmm_vreg(c, width);
  const machine_operand sign_bit = machine_operand_make_imm(width == 64 ? static_cast<i64>(u64{1} << 63) : 0x80000000ll, 64);
  KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &bits, &x));
  KX_TRY(isel_emit_mov(status, c, &sign, &sign_bit));
  KX_TRY(isel_emit(status, c, MACHINE_OP_XOR, &bits, &sign));
  KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &r, &bits));
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

// Float add, sub, mul and div: the left operand is copied into the result's
// own register, which the operation then updates with the right one.
static comp_status select_float_binary(comp_status* status, isel_context* c, const ir_instruction* instr) {
  machine_opcode opcode;
  switch (instr->opcode) {
    case IR_OP_ADD: opcode = MACHINE_OP_FADD; break;
    case IR_OP_SUB: opcode = MACHINE_OP_FSUB; break;
    case IR_OP_MUL: opcode = MACHINE_OP_FMUL; break;
    case IR_OP_DIV: opcode = MACHINE_OP_FDIV; break;
    case IR_OP_REM: return comp_status_fail(status, STATUS_CODEGEN, "float remainder is not supported by the x64 selector");
    default:
      return comp_status_fail(status, STATUS_CODEGEN, "float bitwise and shift operations are not supported by the x64 selector");
  }
  const ir_value* lhs = isel_value_operand(instr, 0);
  const ir_value* rhs = isel_value_operand(instr, 1);
  if (instr->opcode == IR_OP_SUB && rhs && is_negative_zero(lhs)) return select_float_negate(status, c, instr, rhs);
  bool is_div = instr->opcode == IR_OP_DIV;
  if (!lhs || (!rhs && !is_div))
    return comp_status_fail(status, STATUS_CODEGEN, is_div ? "divide instruction missing operands" : "binary instruction missing operands");
  u32 width = instr->result_type.kind == IR_TYPE_F64 ? 64 : 32;
  ir_value one{};
  if (!rhs) {
    one.kind = IR_VALUE_CONST_FLOAT;
    one.type = instr->result_type;
    ir_value_make_const_float(&one, &instr->result_type, 1.0);
    rhs = &one;
  }
  machine_operand left, right;
  KX_TRY(isel_float_in_xmm(status, c, lhs, &left));
  if (const ir_instruction* folded = folded_load(c, rhs))
    KX_TRY(isel_folded_load_operand(status, c, folded, &right));
  else
    KX_TRY(isel_float_in_xmm(status, c, rhs, &right));
  machine_operand r = isel_new_xmm_vreg(c, width);
  left.width = right.width = width;
  KX_TRY(isel_emit_mov(status, c, &r, &left));
  KX_TRY(isel_emit(status, c, opcode, &r, &right));
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static bool narrow_integer(const ir_type* type) {
  return type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I32 && isel_type_width(type) < 64;
}

bool isel_cast_is_narrowing(const ir_instruction* instr) {
  if (instr->opcode != IR_OP_CAST) return false;
  const ir_value* source = isel_value_operand(instr, 0);
  return !ir_instruction_is_bitcast(instr) && source &&
         narrow_integer(&instr->result_type) && source->type.kind >= IR_TYPE_I8 && source->type.kind <= IR_TYPE_I64 &&
         isel_type_width(&instr->result_type) < isel_type_width(&source->type);
}

// Whether a use of a narrow value reads only its low bits (the bits of its
// type), given the phis that may hold unextended values: add, sub and mul of
// the same type and the shifted value of shl (whose results are extended
// again or are themselves unextended), the stored value of a store, a 32-bit
// compare, a conversion, a returned value or a call argument (which extend an
// unextended value themselves), or such a phi. An extending use inside a
// deeper loop than the value's definition would extend on every turn: the
// value is extended once where it is made instead.
static bool reads_low_bits_only(const isel_use& use, u64 def_block, const ir_type* type, bool is_phi,
                                const isel_function_state& state) {
  const ir_instruction* user = use.user;
  // A phi in a loop carries the value round the loop: extending it at a use
  // in that loop costs every turn, extending its incoming values costs once
  // for those from outside the loop and no more for those from inside.
  auto no_deeper_loop = [&] {
    auto depth = [&](u64 b) { return b < state.loop_depth.size() ? state.loop_depth[b] : 0u; };
    if (is_phi && depth(use.block) > 0) return depth(use.block) < depth(def_block);
    return depth(use.block) <= depth(def_block);
  };
  switch (user->opcode) {
    case IR_OP_ADD:
    case IR_OP_SUB:
    case IR_OP_MUL: return ir_type_equal(&user->result_type, type);
    case IR_OP_SHL: return use.operand == 0 && ir_type_equal(&user->result_type, type);
    case IR_OP_STORE: return use.operand == 1;
    case IR_OP_CAST:
      if (ir_instruction_is_bitcast(user)) return false;
      return isel_cast_is_narrowing(user) || state.low_widenings.count(user->result_id) || no_deeper_loop();
    case IR_OP_RET: return no_deeper_loop();
    case IR_OP_CALL: return use.operand > 0 && no_deeper_loop();
    case IR_OP_PHI:
      return user->result_id && state.unextended.count(user->result_id);
    default: return ir_opcode_is_compare(user->opcode) && isel_compare_is_32_bit(user);
  }
}

// How far the walk through phis behind a phi's incoming values goes.
constexpr u32 kPhiSourceWalk = 64;

// Whether a phi may hold an unextended value: each use reads only its low
// bits, or extends it where it stands (a widening, a returned value, a call
// argument) in the phi's own loop. Extending it there instead of at its
// incoming values takes the extension off the value's way round the loop
// (`pc = pc + 1` feeds the next turn at once, the extension only an
// address); it is done when such uses are no more than the values made in
// the loop that would otherwise be extended where they are made: the
// incoming values left unextended, through the phis among them (a phi
// extends nothing of its own).
static bool phi_may_stay_unextended(const isel_function_state& state, const ir_instruction* phi, u64 def_block) {
  u32 extending_uses = 0;
  for (const isel_use& use : isel_users(&state, phi->result_id)) {
    if (reads_low_bits_only(use, def_block, &phi->result_type, true, state)) continue;
    if (!reads_low_bits_only(use, def_block, &phi->result_type, false, state)) return false;
    ++extending_uses;
  }
  if (extending_uses == 0) return true;
  auto depth = [&](u64 b) { return b < state.loop_depth.size() ? state.loop_depth[b] : 0u; };
  const u32 loop_depth = depth(def_block);
  if (loop_depth == 0) return false;
  std::vector<u32> seen{phi->result_id}, made;
  std::vector<const ir_instruction*> phis{phi};
  while (!phis.empty() && seen.size() < kPhiSourceWalk) {
    const ir_instruction* p = phis.back();
    phis.pop_back();
    for (u64 k = 0; k + 1 < ir_instruction_operand_count(p); k += 2) {
      const ir_operand* value = ir_instruction_operand_at(p, k);
      const ir_operand* from = ir_instruction_operand_at(p, k + 1);
      if (value->kind != IR_OPERAND_VALUE || value->value.kind != IR_VALUE_TEMP || from->kind != IR_OPERAND_BLOCK ||
          !from->block || depth(from->block->index) < loop_depth || !state.unextended.count(value->value.id))
        continue;
      const u32 id = value->value.id;
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      const ir_instruction* def = isel_def(&state, id);
      if (def && def->opcode == IR_OP_PHI)
        phis.push_back(def);
      else
        made.push_back(id);
    }
  }
  return extending_uses <= made.size();
}

// Whether a value is 0 or 1 whatever its type: such a value is extended in
// any integer type. Compare results (and conversions of them) are; so is a
// phi of nothing else.
static bool zero_or_one(const isel_function_state& state, const ir_value* value, std::unordered_set<u32>* phis) {
  if (value->kind == IR_VALUE_CONST_INT) {
    i64 v = ir_value_const_int(value);
    return v == 0 || v == 1;
  }
  if (value->kind != IR_VALUE_TEMP) return false;
  const ir_instruction* instr = isel_def(&state, value->id);
  if (!instr) return false;
  if (ir_opcode_is_compare(instr->opcode)) return true;
  if (instr->opcode == IR_OP_CAST) {
    const ir_value* source = isel_value_operand(instr, 0);
    if (ir_instruction_is_bitcast(instr) || !source || source->kind != IR_VALUE_TEMP ||
        isel_is_float_type(&instr->result_type))
      return false;
    const ir_instruction* source_def = isel_def(&state, source->id);
    return source_def && ir_opcode_is_compare(source_def->opcode);
  }
  if (instr->opcode != IR_OP_PHI) return false;
  if (!phis->insert(value->id).second) return true;  // a cycle adds no other value
  for (u64 k = 0; k < ir_instruction_operand_count(instr); k += 2) {
    const ir_operand* op = ir_instruction_operand_at(instr, k);
    if (op->kind != IR_OPERAND_VALUE || !zero_or_one(state, &op->value, phis)) return false;
  }
  return true;
}

bool isel_value_is_zero_or_one(const isel_function_state& state, const ir_value* value) {
  std::unordered_set<u32> phis;
  return zero_or_one(state, value, &phis);
}

// ---- value bounds from dominating branches -------------------------------------

// The range a narrow integer's value lies in: its type's whole range, then
// narrowed by the branches taken on the way to a block.
struct value_bounds {
  i64 low;
  i64 high;
};

// How many dominators up from a block are searched for branches that bound
// a value. Loop counters are bounded by the loop's own test a few blocks up
// (test, body, inner loops, increment); a longer search rarely finds more
// and would cost time on long chains of blocks.
constexpr u32 kBoundSearchSteps = 8;

static value_bounds type_bounds(const ir_type* type) {
  u32 width = isel_type_width(type);
  if (isel_ir_type_is_unsigned(type)) return {0, static_cast<i64>((u64{1} << width) - 1)};
  return {-(i64{1} << (width - 1)), (i64{1} << (width - 1)) - 1};
}

// A bound is only known for integers of at most 32 bits, so that adding a
// 32-bit step never leaves the 64-bit range.
static bool boundable(const ir_type* type) {
  return type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I32 && isel_type_width(type) <= 32 &&
         type->kind != IR_TYPE_BOOL;
}


// The numeric value of a constant, when its type gives one in 64 bits.
static bool constant_value(const ir_value* v, i64* out) {
  *out = boundable(&v->type) ? isel_normalized_int(v) : ir_value_const_int(v);
  return boundable(&v->type) || !isel_ir_type_is_unsigned(&v->type) || *out >= 0;
}

// Narrows `bounds` of a value by `relation` (value REL other) holding
// between their numbers. Nothing is learnt from another side whose range
// is unknown.
static void narrow_by_relation(u32 relation, const ir_value* other, value_bounds* bounds) {
  i64 low = 0, high = 0;
  if (other->kind == IR_VALUE_CONST_INT) {
    if (!constant_value(other, &low)) return;
    high = low;
  } else {
    if (!boundable(&other->type)) return;
    value_bounds all = type_bounds(&other->type);
    low = all.low;
    high = all.high;
  }
  switch (relation) {
    case IR_OP_CMP_LT:
      if (high > INT64_MIN) bounds->high = std::min(bounds->high, high - 1);
      break;
    case IR_OP_CMP_LE: bounds->high = std::min(bounds->high, high); break;
    case IR_OP_CMP_GT:
      if (low < INT64_MAX) bounds->low = std::max(bounds->low, low + 1);
      break;
    case IR_OP_CMP_GE: bounds->low = std::max(bounds->low, low); break;
    case IR_OP_CMP_EQ:
      bounds->low = std::max(bounds->low, low);
      bounds->high = std::min(bounds->high, high);
      break;
    default: break;
  }
}

// Whether every integer of type `from` is the same number in type `to`.
static bool cast_keeps_number(const ir_type* from, const ir_type* to) {
  bool integers = from->kind >= IR_TYPE_I8 && from->kind <= IR_TYPE_I64 && to->kind >= IR_TYPE_I8 &&
                  to->kind <= IR_TYPE_I64 && from->kind != IR_TYPE_BOOL && to->kind != IR_TYPE_BOOL;
  if (!integers) return false;
  u32 from_width = isel_type_width(from), to_width = isel_type_width(to);
  bool from_unsigned = isel_ir_type_is_unsigned(from), to_unsigned = isel_ir_type_is_unsigned(to);
  if (to_width > from_width) return from_unsigned || !to_unsigned;
  return to_width == from_width && from_unsigned == to_unsigned;
}

// The value a compare operand holds the same number as, through the
// widenings that keep numbers (a short compared as an int).
static const ir_value* number_source(const isel_function_state& state, const ir_value* v) {
  for (int depth = 0; depth < 2 && v->kind == IR_VALUE_TEMP; ++depth) {
    const ir_instruction* def = isel_def(&state, v->id);
    const ir_value* source = def && def->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(def)
                                 ? isel_value_operand(def, 0)
                                 : nullptr;
    if (!source || !cast_keeps_number(&source->type, &v->type)) break;
    v = source;
  }
  return v;
}

// Narrows `bounds` of `value` by the compare deciding the branch from
// `from` into `to`, when that compare relates the number of `value` to
// another one: both sides of one type, so that the compare orders numbers.
static void narrow_by_branch(const isel_function_state& state, const ir_basic_block* from, const ir_basic_block* to,
                             const ir_value* value, value_bounds* bounds) {
  const ir_instruction* branch = ir_basic_block_get_terminator(const_cast<ir_basic_block*>(from));
  if (!branch || branch->opcode != IR_OP_BRCOND || ir_instruction_operand_count(branch) < 3) return;
  const ir_value* cond = isel_value_operand(branch, 0);
  const ir_operand* when_true = ir_instruction_operand_at(branch, 1);
  const ir_operand* when_false = ir_instruction_operand_at(branch, 2);
  if (!cond || cond->kind != IR_VALUE_TEMP || when_true->kind != IR_OPERAND_BLOCK ||
      when_false->kind != IR_OPERAND_BLOCK || when_true->block == when_false->block)
    return;
  const ir_instruction* compare = isel_def(&state, cond->id);
  if (!compare || !ir_opcode_is_compare(compare->opcode) || ir_instruction_operand_count(compare) < 2) return;
  const ir_value* left = isel_value_operand(compare, 0);
  const ir_value* right = isel_value_operand(compare, 1);
  if (!left || !right || !cast_keeps_number(&left->type, &right->type) || !cast_keeps_number(&right->type, &left->type))
    return;
  left = number_source(state, left);
  right = number_source(state, right);
  u32 relation = to == when_true->block ? compare->opcode : ir_compare_negated(compare->opcode);
  auto is_value = [&](const ir_value* v) { return v->kind == IR_VALUE_TEMP && v->id == value->id; };
  if (is_value(left) && !is_value(right)) narrow_by_relation(relation, right, bounds);
  if (is_value(right) && !is_value(left)) narrow_by_relation(ir_compare_swapped(relation), left, bounds);
}

// The bounds of a narrow `value` wherever block `block` runs: its type's
// range narrowed by the branches into the blocks that dominate it (itself
// included) which have a sole predecessor: each such edge is taken before
// the block runs, with the branch's compare holding.
static value_bounds bounds_in_block(const isel_function_state& state, u64 block, const ir_value* value) {
  value_bounds bounds = type_bounds(&value->type);
  ir_function* function = state.function;
  for (u32 step = 0; step < kBoundSearchSteps && block < state.sole_predecessor.size(); ++step) {
    u32 from = state.sole_predecessor[block];
    if (from != UINT32_MAX)
      narrow_by_branch(state, ir_function_block_at(function, from), ir_function_block_at(function, block), value,
                       &bounds);
    block = state.immediate_dominator[block];
  }
  return bounds;
}

// Whether narrowing cast `cast` in block `block` keeps its source's value:
// the source adds a constant to a narrow value of the cast's own type,
// widened, and the value's bounds there keep the sum inside the type (`i + 1`
// after `i < n`). The source's register then holds the extended result.
static bool narrowing_keeps_value(const isel_function_state& state, u64 block, const ir_instruction* cast) {
  const ir_value* source = isel_value_operand(cast, 0);
  if (!source || source->kind != IR_VALUE_TEMP || !boundable(&cast->result_type)) return false;
  const ir_instruction* sum = isel_def(&state, source->id);
  if (!sum || (sum->opcode != IR_OP_ADD && sum->opcode != IR_OP_SUB) || ir_instruction_operand_count(sum) < 2 ||
      isel_type_width(&sum->result_type) != 64)
    return false;
  const ir_value* widened = isel_value_operand(sum, 0);
  const ir_value* step = isel_value_operand(sum, 1);
  if (widened && step && sum->opcode == IR_OP_ADD && widened->kind == IR_VALUE_CONST_INT) std::swap(widened, step);
  if (!widened || !step || widened->kind != IR_VALUE_TEMP || step->kind != IR_VALUE_CONST_INT) return false;
  i64 k = ir_value_const_int(step);
  if (k < INT32_MIN || k > INT32_MAX) return false;
  if (sum->opcode == IR_OP_SUB) k = -k;
  const ir_instruction* widening = isel_def(&state, widened->id);
  const ir_value* value = widening && widening->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(widening)
                              ? isel_value_operand(widening, 0)
                              : nullptr;
  if (!value || value->kind != IR_VALUE_TEMP || !boundable(&value->type) ||
      !cast_keeps_number(&value->type, &cast->result_type) ||
      !cast_keeps_number(&cast->result_type, &value->type))
    return false;
  value_bounds bounds = bounds_in_block(state, block, value), range = type_bounds(&cast->result_type);
  return bounds.low + k >= range.low && bounds.high + k <= range.high;
}

// A widening cast (not a bit-cast) between integers of at most 32 and 64
// bits.
static bool is_widening(const ir_instruction* instr) {
  const ir_value* source = isel_value_operand(instr, 0);
  return instr->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(instr) && source && narrow_integer(&source->type) &&
         source->type.kind != IR_TYPE_BOOL && instr->result_type.kind == IR_TYPE_I64 &&
         isel_type_width(&instr->result_type) == 64;
}

// How deep a chain of 64-bit arithmetic is followed from a widening to the
// narrowings of its results: `x++` and `x += k` are one step.
constexpr int kLowUseDepth = 4;

// Whether every use of the 64-bit integer `id` reads no more than its low
// `bits`: narrowings to at most that many bits (unless counted on to be
// extended already), and 64-bit add, sub, mul, and, or, xor and the shifted
// value of shl whose own uses do the same (the low bits of their results
// depend only on the low bits of their operands).
static bool read_in_low_bits(const isel_function_state& state, u32 id, u32 bits, int depth) {
  std::span<const isel_use> users = isel_users(&state, id);
  if (users.empty() || depth > kLowUseDepth) return false;
  for (const isel_use& use : users) {
    const ir_instruction* user = use.user;
    switch (user->opcode) {
      case IR_OP_CAST:
        if (!isel_cast_is_narrowing(user) || isel_type_width(&user->result_type) > bits ||
            state.fitting_narrowings.count(user->result_id))
          return false;
        break;
      case IR_OP_SHL:
        if (use.operand != 0) return false;
        [[fallthrough]];
      case IR_OP_ADD:
      case IR_OP_SUB:
      case IR_OP_MUL:
      case IR_OP_AND:
      case IR_OP_OR:
      case IR_OP_XOR:
        if (!works_from_low_bits(user) || state.absorbed_offsets.count(user->result_id) ||
            !read_in_low_bits(state, user->result_id, bits, depth + 1))
          return false;
        break;
      default: return false;
    }
  }
  return true;
}

void isel_plan_extensions(isel_function_state* state) {
  std::vector<u32>& def_block = state->scratch.def_block;  // by result id
  def_block.assign(state->defs.size(), 0);
  // The ids put in `unextended`; the set is final when none is dropped.
  std::vector<u32>& candidates = state->scratch.candidates;
  candidates.clear();
  std::vector<const ir_instruction*>& widenings = state->scratch.widenings;  // in the order of the function
  widenings.clear();
  for (const isel_function_state::noted_instruction& noted : state->extension_candidates) {
    const ir_instruction* instr = noted.instr;
    const u64 b = noted.block;
    // Parameters and call results arrive with only their low bits defined
    // (the caller or callee leaves the rest): extending them can wait for
    // a use that needs it.
    const bool narrowing = isel_cast_is_narrowing(instr);
    bool arithmetic = instr->opcode == IR_OP_ADD || instr->opcode == IR_OP_SUB || instr->opcode == IR_OP_MUL ||
                      instr->opcode == IR_OP_SHL || instr->opcode == IR_OP_PHI || instr->opcode == IR_OP_ARG ||
                      instr->opcode == IR_OP_CALL ||
                      (narrowing && !isel_value_is_zero_or_one(*state, isel_value_operand(instr, 0)));
    if (narrowing && narrowing_keeps_value(*state, b, instr)) {
      state->fitting_narrowings.insert(instr->result_id);
      arithmetic = false;
    }
    // An unsigned result of a 32-bit operation is extended as it is made.
    if (done_on_low_half(instr) && isel_ir_type_is_unsigned(&instr->result_type)) arithmetic = false;
    if (arithmetic && instr->result_id && narrow_integer(&instr->result_type)) {
      if (!state->unextended.count(instr->result_id)) candidates.push_back(instr->result_id);
      state->unextended.insert(instr->result_id);
      if (instr->result_id < def_block.size()) def_block[instr->result_id] = static_cast<u32>(b);
    }
    if (instr->result_id && is_widening(instr)) widenings.push_back(instr);
  }
  // Widenings read only in their source's bits (the narrowings they reach
  // are known by now).
  for (const ir_instruction* instr : widenings)
    if (read_in_low_bits(*state, instr->result_id, isel_type_width(&isel_value_operand(instr, 0)->type), 0))
      state->low_widenings.insert(instr->result_id);
  // Drop every value with a use that reads the whole register, until none
  // is left to drop. A phi that stays may hold unextended values: all its
  // uses read only their low bits too. A phi none of whose incoming values
  // may be unextended holds an extended value anyway, and is dropped too.
  auto phi_sources_extended = [&](const ir_instruction* phi) {
    for (u64 k = 0; k < ir_instruction_operand_count(phi); k += 2) {
      const ir_operand* op = ir_instruction_operand_at(phi, k);
      if (op->kind == IR_OPERAND_VALUE && op->value.kind == IR_VALUE_TEMP && state->unextended.count(op->value.id))
        return false;
    }
    return true;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (u32 id : candidates) {
      if (!state->unextended.count(id)) continue;
      const ir_instruction* def = isel_def(state, id);
      const ir_type* type = &def->result_type;
      bool ok = def->opcode != IR_OP_PHI || !phi_sources_extended(def);
      if (def->opcode == IR_OP_PHI) {
        ok = ok && phi_may_stay_unextended(*state, def, def_block[id]);
      } else {
        for (const isel_use& use : isel_users(state, id))
          ok = ok && reads_low_bits_only(use, def_block[id], type, false, *state);
      }
      if (!ok) {
        state->unextended.erase(id);
        changed = true;
      }
    }
  }
}

comp_status isel_select_arith_op(comp_status* status, isel_context* c, const ir_instruction* instr) {
  u32 op = instr->opcode;
  if (op == IR_OP_CONST) return select_const(status, c, instr);
  u64 count = ir_instruction_operand_count(instr);
  if (ir_opcode_is_compare(op)) {
    if (count < 2) return comp_status_fail(status, STATUS_CODEGEN, "compare instruction missing operands");
    // A compare whose only use is the branch ending its block is emitted by
    // that branch, right before its jump.
    if (c->state->fused_compares.count(instr->result_id)) return comp_status_ok(status);
    if (compare_is_float(instr)) return select_float_compare(status, c, instr);
    return select_integer_compare(status, c, instr);
  }
  bool divide = op == IR_OP_DIV || op == IR_OP_REM;
  if (!divide && !ir_opcode_is_binary(op))
    internal_error("isel_select_arith_op", "IR opcode %u (%s) is not arithmetic", op, ir_opcode_name(op));
  if (count < 2)
    return comp_status_fail(status, STATUS_CODEGEN,
                            divide ? "divide instruction missing operands" : "binary instruction missing operands");
  if (isel_is_float_type(&instr->result_type)) return select_float_binary(status, c, instr);
  return divide ? select_integer_divide(status, c, instr) : select_integer_binary(status, c, instr);
}

}  // namespace korvex
