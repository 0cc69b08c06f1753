// constant-fold, sccp-light and instcombine-light: passes that replace a
// computation by a constant or by one of its operands.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ir/optimizer.h"

namespace korvex {

namespace {

const ir_operand* fold_operand(const ir_instruction* ins, u64 k) { return vector_get<ir_operand>(&ins->operands, k); }

}  // namespace

// Operands are read at their own width and signedness; the operation is done
// in 64 bits and the result truncated to the result type's width. div, rem
// and shr are unsigned when operand 0 is (the code generator decides the
// same way); ordered compares are unsigned when either operand is.
bool optimizer_try_fold_instruction(const ir_instruction* instruction, i64* out) {
  if (!instruction || instruction->operands.count < 2) return false;
  const ir_operand* oa = fold_operand(instruction, 0);
  const ir_operand* ob = fold_operand(instruction, 1);
  i64 ra, rb;
  if (!optimizer_operand_is_const_int(oa, &ra) || !optimizer_operand_is_const_int(ob, &rb)) return false;
  const ir_type* ta = &oa->value.type;
  const ir_type* tb = &ob->value.type;
  if (!ir_type_is_integer_like(ta) || !ir_type_is_integer_like(tb)) return false;
  i64 a = optimizer_normalize_int(ta, ra);
  i64 b = optimizer_normalize_int(tb, rb);
  u64 ua = static_cast<u64>(a), ub = static_cast<u64>(b);
  bool unsigned_a = optimizer_type_is_unsigned(ta);
  bool unsigned_cmp = unsigned_a || optimizer_type_is_unsigned(tb);
  u64 r = 0;
  switch (instruction->opcode) {
    case IR_OP_ADD: r = ua + ub; break;
    case IR_OP_SUB: r = ua - ub; break;
    case IR_OP_MUL: r = ua * ub; break;
    case IR_OP_DIV:
    case IR_OP_REM:
      if (b == 0) return false;
      if (unsigned_a) {
        r = instruction->opcode == IR_OP_DIV ? ua / ub : ua % ub;
      } else {
        if (a == INT64_MIN && b == -1) return false;  // would trap
        r = static_cast<u64>(instruction->opcode == IR_OP_DIV ? a / b : a % b);
      }
      break;
    case IR_OP_AND: r = ua & ub; break;
    case IR_OP_OR: r = ua | ub; break;
    case IR_OP_XOR: r = ua ^ ub; break;
    case IR_OP_SHL: r = ua << (ub & 63); break;
    case IR_OP_SHR: r = unsigned_a ? ua >> (ub & 63) : static_cast<u64>(a >> (ub & 63)); break;
    default:
      if (!ir_opcode_is_compare(instruction->opcode)) return false;
      r = ir_compare_integers(instruction->opcode, a, b, unsigned_cmp);
      break;
  }
  if (!ir_type_is_integer_like(&instruction->result_type)) return false;
  if (out) *out = optimizer_normalize_int(&instruction->result_type, static_cast<i64>(r));
  return true;
}

// Casts convert by value (a wider integer extends by the source's
// signedness, a narrower one truncates, integer <-> float convert
// numerically with truncation toward zero; to bool, any non-zero value
// gives 1). A bit-cast reinterprets the
// bits. A conversion whose result is not defined (a NaN or an out-of-range
// float to an integer) is left to run time.
bool optimizer_cast_const_value(const ir_instruction* cast, const ir_value* value, ir_value* out) {
  if (!cast || !value || !out) return false;
  const ir_type* target = &cast->result_type;
  const ir_type* source = &value->type;
  if (ir_instruction_is_bitcast(cast)) {
    if (target->bits != source->bits) return false;
    if (value->kind == IR_VALUE_CONST_INT && ir_type_is_float(target)) {
      u64 bits = static_cast<u64>(ir_value_const_int(value));
      double d;
      if (target->kind == IR_TYPE_F32) {
        u32 b32 = static_cast<u32>(bits);
        float f;
        std::memcpy(&f, &b32, 4);
        d = f;
      } else {
        std::memcpy(&d, &bits, 8);
      }
      ir_value_make_const_float(out, target, d);
      return true;
    }
    if (value->kind == IR_VALUE_CONST_FLOAT && ir_type_is_integer_like(target)) {
      double d = ir_value_const_float(value);
      u64 bits;
      if (source->kind == IR_TYPE_F32) {
        float f = static_cast<float>(d);
        u32 b32;
        std::memcpy(&b32, &f, 4);
        bits = b32;
      } else {
        std::memcpy(&bits, &d, 8);
      }
      ir_value_make_const_int(out, target, optimizer_normalize_int(target, static_cast<i64>(bits)));
      return true;
    }
    if (value->kind == IR_VALUE_CONST_INT && ir_type_is_integer_like(target)) {
      ir_value_make_const_int(out, target, optimizer_normalize_int(target, ir_value_const_int(value)));
      return true;
    }
    return false;
  }
  if (value->kind == IR_VALUE_CONST_INT && ir_type_is_integer_like(source)) {
    i64 v = optimizer_normalize_int(source, ir_value_const_int(value));
    if (ir_type_is_integer_like(target)) {
      ir_value_make_const_int(out, target, target->kind == IR_TYPE_BOOL ? v != 0 : optimizer_normalize_int(target, v));
      return true;
    }
    if (ir_type_is_float(target)) {
      double d = optimizer_type_is_unsigned(source) ? static_cast<double>(static_cast<u64>(v)) : static_cast<double>(v);
      if (target->kind == IR_TYPE_F32) d = static_cast<float>(d);
      ir_value_make_const_float(out, target, d);
      return true;
    }
    return false;
  }
  if (value->kind == IR_VALUE_CONST_FLOAT && ir_type_is_float(source)) {
    double d = ir_value_const_float(value);
    if (ir_type_is_float(target)) {
      if (target->kind == IR_TYPE_F32) d = static_cast<float>(d);
      ir_value_make_const_float(out, target, d);
      return true;
    }
    if (target->kind == IR_TYPE_BOOL) {
      // Any value but zero is true, a NaN too: the value is never truncated
      // first.
      ir_value_make_const_int(out, target, (d != 0.0 || std::isnan(d)) ? 1 : 0);
      return true;
    }
    if (ir_type_is_integer_like(target)) {
      if (std::isnan(d)) return false;
      double t = std::trunc(d);
      i64 v;
      if (optimizer_type_is_unsigned(target)) {
        if (!(t >= 0.0 && t < 18446744073709551616.0)) return false;
        v = static_cast<i64>(static_cast<u64>(t));
      } else {
        if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return false;
        v = static_cast<i64>(t);
      }
      ir_value_make_const_int(out, target, optimizer_normalize_int(target, v));
      return true;
    }
  }
  return false;
}

comp_status optimizer_constant_fold_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 8));
  for (u64 b = 0; b < function->blocks.count && comp_status_is_ok(*status); ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (ins->result_id == 0) continue;
      if (ins->opcode == IR_OP_CONST && ins->operands.count == 1) {
        const ir_operand* op = fold_operand(ins, 0);
        if (optimizer_operand_is_const_int(op, nullptr) &&
            !comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &op->value)))
          break;
        continue;
      }
      i64 folded;
      if (!optimizer_try_fold_instruction(ins, &folded)) continue;
      ir_value c;
      ir_value_make_const_int(&c, &ins->result_type, folded);
      if (!comp_status_is_ok(optimizer_rewrite_instr_to_const(status, ins, &c)) ||
          !comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &c)))
        break;
    }
  }
  if (comp_status_is_ok(*status)) optimizer_replace_uses_resolved(function, &map);
  optimizer_map_dispose(&map);
  return *status;
}

bool optimizer_value_is_const_scalar(const ir_value* value) {
  return value && (value->kind == IR_VALUE_CONST_INT || value->kind == IR_VALUE_CONST_FLOAT);
}

bool optimizer_const_values_same(const ir_value* a, const ir_value* b) {
  if (!a || !b || a->kind != b->kind || !ir_type_equal(&a->type, &b->type)) return false;
  if (a->kind == IR_VALUE_CONST_INT) return a->payload[0] == b->payload[0];
  if (a->kind == IR_VALUE_CONST_FLOAT) return a->payload[0] == b->payload[0];  // 0.0 is not -0.0
  return false;
}

bool optimizer_phi_all_same_const(const ir_instruction* phi, ir_value* out) {
  if (!phi || phi->opcode != IR_OP_PHI || phi->operands.count == 0 || phi->operands.count % 2 != 0) return false;
  const ir_operand* first = fold_operand(phi, 0);
  for (u64 k = 0; k < phi->operands.count; k += 2) {
    const ir_operand* op = fold_operand(phi, k);
    if (op->kind != IR_OPERAND_VALUE || !optimizer_value_is_const_scalar(&op->value)) return false;
    if (!optimizer_const_values_same(&op->value, &first->value)) return false;
  }
  if (out) *out = optimizer_coerce_value_to_type(&first->value, &phi->result_type);
  return true;
}

comp_status optimizer_sccp_light_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 8));
  bool changed = true;
  while (changed && comp_status_is_ok(*status)) {
    changed = false;
    for (u64 b = 0; b < function->blocks.count && comp_status_is_ok(*status); ++b) {
      ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
      if (!block) continue;
      for (u64 i = 0; i < block->instructions.count; ++i) {
        ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        if (ins->result_id == 0) continue;
        optimizer_apply_replacements_to_instruction(ins, &map);
        ir_value c;
        bool known = false;
        if (ins->opcode == IR_OP_PHI) {
          known = optimizer_phi_all_same_const(ins, &c);
        } else if (ins->opcode == IR_OP_CAST && ins->operands.count == 1) {
          const ir_operand* op = fold_operand(ins, 0);
          known = op->kind == IR_OPERAND_VALUE && optimizer_value_is_const_scalar(&op->value) &&
                  optimizer_cast_const_value(ins, &op->value, &c);
        }
        if (!known) continue;
        if (!comp_status_is_ok(optimizer_rewrite_instr_to_const(status, ins, &c)) ||
            !comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &c)))
          break;
        changed = true;
      }
    }
    if (changed && comp_status_is_ok(*status)) optimizer_replace_uses_resolved(function, &map);
  }
  optimizer_map_dispose(&map);
  return *status;
}

bool optimizer_values_same(const ir_value* a, const ir_value* b) { return optimizer_value_equal(a, b); }

bool optimizer_operands_same_value(const ir_operand* a, const ir_operand* b) {
  return a && b && a->kind == IR_OPERAND_VALUE && b->kind == IR_OPERAND_VALUE && optimizer_values_same(&a->value, &b->value);
}

bool optimizer_operand_is_integer_like_value(const ir_operand* operand) {
  return operand && operand->kind == IR_OPERAND_VALUE && ir_type_is_integer_like(&operand->value.type);
}

namespace {

enum combine_action { COMBINE_NONE, COMBINE_FORWARD_A, COMBINE_FORWARD_B, COMBINE_CONST };

bool fold_is_const(const ir_operand* op, i64 k) {
  i64 v;
  return optimizer_operand_is_const_int(op, &v) && v == k;
}

combine_action instcombine_rule(const ir_instruction* ins, i64* k) {
  const ir_operand* a = fold_operand(ins, 0);
  const ir_operand* b = fold_operand(ins, 1);
  bool same = optimizer_operands_same_value(a, b);
  bool same_int = same && optimizer_operand_is_integer_like_value(a);
  // Integer identities only: x + 0.0 is not x for x = -0.0.
  bool integer = ir_type_is_integer_like(&ins->result_type);
  *k = 0;
  // x REL x holds for the relations that take in equality.
  if (ir_opcode_is_compare(ins->opcode)) {
    if (!same_int) return COMBINE_NONE;
    *k = ir_compare_holds(ins->opcode, 0);
    return COMBINE_CONST;
  }
  switch (ins->opcode) {
    case IR_OP_ADD:
      if (!integer) return COMBINE_NONE;
      if (fold_is_const(b, 0)) return COMBINE_FORWARD_A;
      if (fold_is_const(a, 0)) return COMBINE_FORWARD_B;
      return COMBINE_NONE;
    case IR_OP_SUB:
      if (!integer) return COMBINE_NONE;
      if (fold_is_const(b, 0)) return COMBINE_FORWARD_A;
      if (same_int) return COMBINE_CONST;
      return COMBINE_NONE;
    case IR_OP_MUL:
      if (!integer) return COMBINE_NONE;
      if (fold_is_const(b, 1)) return COMBINE_FORWARD_A;
      if (fold_is_const(a, 1)) return COMBINE_FORWARD_B;
      if (fold_is_const(b, 0) || fold_is_const(a, 0)) return COMBINE_CONST;
      return COMBINE_NONE;
    case IR_OP_AND:
      if (fold_is_const(b, 0) || fold_is_const(a, 0)) return integer ? COMBINE_CONST : COMBINE_NONE;
      if (same) return COMBINE_FORWARD_A;
      return COMBINE_NONE;
    case IR_OP_OR:
      if (fold_is_const(b, 0)) return COMBINE_FORWARD_A;
      if (fold_is_const(a, 0)) return COMBINE_FORWARD_B;
      if (same) return COMBINE_FORWARD_A;
      return COMBINE_NONE;
    case IR_OP_XOR:
      if (fold_is_const(b, 0)) return COMBINE_FORWARD_A;
      if (fold_is_const(a, 0)) return COMBINE_FORWARD_B;
      if (same_int && integer) return COMBINE_CONST;
      return COMBINE_NONE;
    case IR_OP_SHL:
    case IR_OP_SHR:
      if (fold_is_const(b, 0)) return COMBINE_FORWARD_A;
      return COMBINE_NONE;
    default:
      return COMBINE_NONE;
  }
}

// The instruction defining each id, found by binary search in a list
// sorted by id. Made on the first question, for a function that has a test
// against 0 at all; an instruction removed since is not listed, as it was a
// nop to every question anyway.
struct combine_defs {
  ir_function* function;
  bool built = false;
  std::vector<std::pair<u32, const ir_instruction*>> by_id;

  const ir_instruction* find(u32 id) {
    if (!built) {
      built = true;
      ir_walk_instructions(function, [&](ir_basic_block*, const ir_instruction* ins) {
        if (ins->result_id) by_id.push_back({ins->result_id, ins});
      });
      // Stable, so that an id defined twice (ill-formed) keeps its first definition.
      std::stable_sort(by_id.begin(), by_id.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    }
    auto at = std::lower_bound(by_id.begin(), by_id.end(), id, [](const auto& e, u32 key) { return e.first < key; });
    return at != by_id.end() && at->first == id ? at->second : nullptr;
  }
};

// A compare's result tested against 0 (`!(a < b)`, or the truth value of a
// comparison turned into an int and tested again) is the compare itself or its
// negation: cmp_ne(c, 0) becomes c's compare and cmp_eq(c, 0) the negated
// one, on c's operands. The branch on it then needs no materialised value.
bool combine_compare_of_compare(ir_instruction* ins, const optimizer_replacement_map& map, combine_defs& defs) {
  if (ins->opcode != IR_OP_CMP_EQ && ins->opcode != IR_OP_CMP_NE) return false;
  ir_operand* a = vector_get<ir_operand>(&ins->operands, 0);
  if (a->kind != IR_OPERAND_VALUE || !fold_is_const(fold_operand(ins, 1), 0)) return false;
  ir_value tested = optimizer_resolve_replacement_value(&map, a->value);
  if (tested.kind != IR_VALUE_TEMP) return false;
  const ir_instruction* def = defs.find(tested.id);
  // A compare's 0 or 1 widened to an integer (C's int of a comparison)
  // tests the same.
  if (def && def->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(def) && def->operands.count == 1 &&
      ir_type_is_integer_like(&def->result_type)) {
    const ir_operand* source = fold_operand(def, 0);
    if (source->kind != IR_OPERAND_VALUE || source->value.kind != IR_VALUE_TEMP) return false;
    def = defs.find(optimizer_resolve_replacement_value(&map, source->value).id);
  }
  if (!def || !ir_opcode_is_compare(def->opcode) || def->operands.count != 2) return false;
  const ir_instruction* compare = def;
  const ir_operand* x = fold_operand(compare, 0);
  const ir_operand* y = fold_operand(compare, 1);
  if (x->kind != IR_OPERAND_VALUE || y->kind != IR_OPERAND_VALUE) return false;
  ir_opcode opcode = compare->opcode;
  if (ins->opcode == IR_OP_CMP_EQ) {
    bool floats = ir_type_is_float(&x->value.type) || ir_type_is_float(&y->value.type);
    if (floats && opcode != IR_OP_CMP_EQ && opcode != IR_OP_CMP_NE) return false;
    opcode = ir_compare_negated(opcode);
  }
  ins->opcode = opcode;
  *vector_get<ir_operand>(&ins->operands, 0) = *x;
  *vector_get<ir_operand>(&ins->operands, 1) = *y;
  return true;
}

}  // namespace

// A forwarded operand keeps its own type. That is only the instruction's
// value when the types agree, so a forward to a value of another type (an
// i32 operand of an i64 add) is not done.
comp_status optimizer_instcombine_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 8));
  combine_defs defs{function, false, {}};
  for (u64 b = 0; b < function->blocks.count && comp_status_is_ok(*status); ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (ins->result_id == 0 || ins->operands.count < 2) continue;
      if (ins->operands.count == 2 && combine_compare_of_compare(ins, map, defs)) continue;
      i64 k;
      combine_action action = instcombine_rule(ins, &k);
      if (action == COMBINE_NONE) continue;
      if (action == COMBINE_CONST) {
        if (!ir_type_is_integer_like(&ins->result_type)) continue;
        ir_value c;
        ir_value_make_const_int(&c, &ins->result_type, k);
        if (!comp_status_is_ok(optimizer_rewrite_instr_to_const(status, ins, &c)) ||
            !comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &c)))
          break;
        continue;
      }
      const ir_operand* kept = fold_operand(ins, action == COMBINE_FORWARD_A ? 0 : 1);
      if (kept->kind != IR_OPERAND_VALUE || !ir_type_equal(&kept->value.type, &ins->result_type)) continue;
      ir_value v = optimizer_resolve_replacement_value(&map, kept->value);
      u32 id = ins->result_id;
      optimizer_make_nop(ins);
      if (!comp_status_is_ok(optimizer_map_add(status, &map, id, &v))) break;
    }
  }
  if (comp_status_is_ok(*status)) optimizer_replace_uses_resolved(function, &map);
  optimizer_map_dispose(&map);
  return *status;
}

}  // namespace korvex
