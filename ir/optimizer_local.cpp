// local-cse, strength-reduction, dead-store-elimination-light and
// dead-code-elimination.
#include <cstring>
#include <new>
#include <vector>

#include "ir/optimizer.h"
#include "ir/optimizer_expr.h"

namespace korvex {

namespace {

u64 local_mix(u64 h, u64 v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

u64 local_operand_hash(const ir_operand* op) {
  u64 h = op->kind;
  switch (op->kind) {
    case IR_OPERAND_VALUE: {
      const ir_value& v = op->value;
      h = local_mix(h, v.kind);
      h = local_mix(h, (u64{v.type.kind} << 40) ^ (u64{v.type.bits} << 8) ^ v.type.is_signed);
      if (v.kind == IR_VALUE_CONST_INT) {
        h = local_mix(h, v.payload[0]);
      } else if (v.kind == IR_VALUE_CONST_FLOAT) {
        h = local_mix(h, v.payload[0]);
      } else if (v.kind == IR_VALUE_GLOBAL) {
        string_view name = ir_value_global_name(&v);
        for (u64 i = 0; i < name.length; ++i) h = local_mix(h, static_cast<u8>(name.data[i]));
      } else {
        h = local_mix(h, v.id);
      }
      break;
    }
    case IR_OPERAND_BLOCK:
      h = local_mix(h, reinterpret_cast<u64>(op->block));
      break;
    case IR_OPERAND_SYMBOL:
      for (u64 i = 0; i < op->symbol.length; ++i) h = local_mix(h, static_cast<u8>(op->symbol.data[i]));
      break;
    case IR_OPERAND_NONE:
      break;
  }
  return h;
}

}  // namespace

u64 optimizer_expression_hash(const ir_instruction* ins) {
  u64 h = local_mix(ins->opcode, ins->aux);
  h = local_mix(h, (u64{ins->result_type.kind} << 40) ^ (u64{ins->result_type.bits} << 8) ^ ins->result_type.is_signed);
  h = local_mix(h, ins->operands.count);
  bool commutative = optimizer_opcode_is_commutative(ins->opcode) && ins->operands.count == 2;
  if (commutative) {
    u64 a = local_operand_hash(vector_get<ir_operand>(&ins->operands, 0));
    u64 b = local_operand_hash(vector_get<ir_operand>(&ins->operands, 1));
    return local_mix(h, a + b);
  }
  for (u64 k = 0; k < ins->operands.count; ++k) h = local_mix(h, local_operand_hash(vector_get<ir_operand>(&ins->operands, k)));
  return h;
}

namespace {

// The expressions of one block seen so far, by hash: an open table of
// (hash, position) pairs probed linearly. Emptied between blocks by clearing
// only the slots used, so a large table left by a long block costs nothing
// on the short blocks after it.
struct local_cse_table {
  struct slot {
    u64 hash;
    u64 position;  // in the block, + 1; 0 = empty
  };
  std::vector<slot> slots;
  std::vector<u64> used;  // indices of the filled slots

  u64 mask() const { return slots.size() - 1; }
  void clear() {
    for (u64 i : used) slots[i].position = 0;
    used.clear();
  }
  void insert(u64 hash, u64 position) {
    if (2 * (used.size() + 1) > slots.size()) grow();
    u64 i = hash & mask();
    while (slots[i].position) i = (i + 1) & mask();
    slots[i] = slot{hash, position + 1};
    used.push_back(i);
  }
  // Calls visit(position) for every position stored under `hash`.
  template <typename Visit>
  void each(u64 hash, Visit&& visit) const {
    if (slots.empty()) return;
    for (u64 i = hash & mask(); slots[i].position; i = (i + 1) & mask())
      if (slots[i].hash == hash) visit(slots[i].position - 1);
  }
  void grow() {
    std::vector<slot> old;
    old.swap(slots);
    slots.assign(old.empty() ? 16 : 2 * old.size(), slot{0, 0});
    used.clear();
    for (const slot& e : old)
      if (e.position) {
        u64 i = e.hash & mask();
        while (slots[i].position) i = (i + 1) & mask();
        slots[i] = e;
        used.push_back(i);
      }
  }
};

}  // namespace

comp_status optimizer_local_cse_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 16));
  local_cse_table seen;  // expression hash -> position in the block
  try {
    for (u64 b = 0; b < function->blocks.count && comp_status_is_ok(*status); ++b) {
      ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
      if (!block) continue;
      seen.clear();
      for (u64 i = 0; i < block->instructions.count; ++i) {
        ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        optimizer_apply_replacements_to_instruction(ins, &map);
        if (!optimizer_cse_is_candidate(ins)) continue;
        u64 h = optimizer_expression_hash(ins);
        const ir_instruction* earlier = nullptr;
        seen.each(h, [&](u64 position) {
          const ir_instruction* j = vector_get<ir_instruction>(&block->instructions, position);
          if (optimizer_cse_is_candidate(j) && optimizer_instr_same_expression(j, ins) && (!earlier || j < earlier))
            earlier = j;
        });
        if (!earlier) {
          seen.insert(h, i);
          continue;
        }
        ir_value replacement;
        ir_value_make_temp(&replacement, earlier->result_id, &earlier->result_type);
        if (!comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &replacement))) {
          break;
        }
        optimizer_make_nop(ins);
      }
    }
  } catch (const std::bad_alloc&) {
    (void)comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_local_cse_function");
  }
  if (comp_status_is_ok(*status)) optimizer_replace_uses_resolved(function, &map);
  optimizer_map_dispose(&map);
  return *status;
}

bool optimizer_is_power_of_two_int64(i64 v) { return v >= 1 && (v & (v - 1)) == 0; }

u32 optimizer_log2_int64(i64 v) {
  u32 n = 0;
  while (v > 1) {
    v >>= 1;
    ++n;
  }
  return n;
}

comp_status optimizer_strength_reduction_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 16));
  for (u64 b = 0; b < function->blocks.count && comp_status_is_ok(*status); ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (ins->result_id == 0 || ins->operands.count < 2) continue;
      // Integer arithmetic only: these identities do not hold for floats.
      if (!ir_type_is_integer_like(&ins->result_type)) continue;
      ir_operand* a = vector_get<ir_operand>(&ins->operands, 0);
      ir_operand* bop = vector_get<ir_operand>(&ins->operands, 1);
      i64 c;
      if (!optimizer_operand_is_const_int(bop, &c) || a->kind != IR_OPERAND_VALUE) continue;
      c = optimizer_normalize_int(&bop->value.type, c);
      enum { NONE, FORWARD, ZERO } action = NONE;
      switch (ins->opcode) {
        case IR_OP_ADD:
        case IR_OP_SUB:
        case IR_OP_OR:
        case IR_OP_XOR:
        case IR_OP_SHL:
        case IR_OP_SHR:
          if (c == 0) action = FORWARD;
          break;
        case IR_OP_AND:
          if (c == 0) action = ZERO;
          else if (optimizer_normalize_int(&ins->result_type, c) == optimizer_normalize_int(&ins->result_type, -1) &&
                   ir_type_equal(&bop->value.type, &ins->result_type))
            action = FORWARD;
          break;
        case IR_OP_MUL:
          if (c == 0) {
            action = ZERO;
          } else if (c == 1) {
            action = FORWARD;
          } else if (optimizer_is_power_of_two_int64(c)) {
            ins->opcode = IR_OP_SHL;
            ins->aux &= ~IR_AUX_NO_SIGNED_WRAP;
            ir_value_make_const_int(&bop->value, &ins->result_type, optimizer_log2_int64(c));
          }
          break;
        case IR_OP_DIV:
          // Only unsigned division is a shift; the code generator divides
          // by operand 0's signedness, so that must be unsigned too.
          if (optimizer_is_power_of_two_int64(c) && optimizer_type_is_unsigned(&ins->result_type) &&
              optimizer_type_is_unsigned(&a->value.type)) {
            ins->opcode = IR_OP_SHR;
            ir_value_make_const_int(&bop->value, &ins->result_type, optimizer_log2_int64(c));
          }
          break;
        default:
          break;
      }
      if (action == ZERO) {
        ir_value zero;
        ir_value_make_const_int(&zero, &ins->result_type, 0);
        if (!comp_status_is_ok(optimizer_rewrite_instr_to_const(status, ins, &zero)) ||
            !comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &zero)))
          break;
      } else if (action == FORWARD && ir_type_equal(&a->value.type, &ins->result_type)) {
        ir_value v = optimizer_resolve_replacement_value(&map, a->value);
        u32 id = ins->result_id;
        optimizer_make_nop(ins);
        if (!comp_status_is_ok(optimizer_map_add(status, &map, id, &v))) break;
      }
    }
  }
  if (comp_status_is_ok(*status)) optimizer_replace_uses_resolved(function, &map);
  optimizer_map_dispose(&map);
  return *status;
}

bool optimizer_address_values_same(const ir_value* a, const ir_value* b) {
  if (!a || !b || a->kind != b->kind) return false;
  if (a->kind == IR_VALUE_TEMP || a->kind == IR_VALUE_PARAM) return a->id == b->id;
  if (a->kind == IR_VALUE_GLOBAL) return sv_equal(ir_value_global_name(a), ir_value_global_name(b));
  return false;
}

bool optimizer_store_address(const ir_instruction* instruction, ir_value* out) {
  if (!instruction || instruction->opcode != IR_OP_STORE || instruction->operands.count < 1) return false;
  const ir_operand* op = vector_get<ir_operand>(&instruction->operands, 0);
  if (op->kind != IR_OPERAND_VALUE) return false;
  u32 kind = op->value.kind;
  if (kind != IR_VALUE_TEMP && kind != IR_VALUE_PARAM && kind != IR_VALUE_GLOBAL) return false;
  if (out) *out = op->value;
  return true;
}

bool optimizer_load_reads_address(const ir_instruction* instruction, const ir_value* address) {
  if (!instruction || instruction->opcode != IR_OP_LOAD || instruction->operands.count < 1) return false;
  const ir_operand* op = vector_get<ir_operand>(&instruction->operands, 0);
  return op->kind == IR_OPERAND_VALUE && optimizer_address_values_same(&op->value, address);
}

namespace {

// Distinct stack slots and distinct globals never overlap; any other pair
// of addresses may (a gep, a loaded pointer, a parameter).
bool local_addresses_may_alias(const std::vector<u8>& is_slot, const ir_value& a, const ir_value& b) {
  auto object = [&](const ir_value& v) {
    return v.kind == IR_VALUE_GLOBAL || (v.kind == IR_VALUE_TEMP && v.id < is_slot.size() && is_slot[v.id]);
  };
  if (optimizer_address_values_same(&a, &b)) return true;
  return !(object(a) && object(b));
}

u32 local_stored_bits(const ir_instruction* store) {
  const ir_operand* value = vector_get<ir_operand>(&store->operands, 1);
  if (!value || value->kind != IR_OPERAND_VALUE) return 0;
  u32 bits = value->value.type.bits;
  return bits < 8 ? 8 : bits;
}

}  // namespace

// A store is dead when a later store of the same block writes the same
// address with at least as many bytes before anything could read it: the
// scan stops at a terminator, a call, and every load that may read the
// stored bytes (any load whose address is not provably another object).
comp_status optimizer_dse_light_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  u32 max = ir_function_max_result_id(function);
  KX_TRY(optimizer_check_id_range(status, max));
  std::vector<u8> is_slot(static_cast<u64>(max) + 1, 0);
  ir_walk_instructions(function, [&](ir_basic_block*, const ir_instruction* ins) {
    if (ins->opcode == IR_OP_ALLOCA && ins->result_id) is_slot[ins->result_id] = 1;
  });
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* store = vector_get<ir_instruction>(&block->instructions, i);
      ir_value address;
      if (!optimizer_store_address(store, &address) || store->operands.count < 2 || ir_instruction_is_volatile(store))
        continue;
      for (u64 j = i + 1; j < block->instructions.count; ++j) {
        const ir_instruction* next = vector_get<ir_instruction>(&block->instructions, j);
        if (optimizer_instr_is_terminator(next) || next->opcode == IR_OP_CALL) break;
        if (next->opcode == IR_OP_LOAD) {
          const ir_operand* from = vector_get<ir_operand>(&next->operands, 0);
          if (!from || from->kind != IR_OPERAND_VALUE || local_addresses_may_alias(is_slot, from->value, address))
            break;
          continue;
        }
        if (next->opcode != IR_OP_STORE) continue;
        ir_value later;
        if (!optimizer_store_address(next, &later)) continue;
        if (optimizer_address_values_same(&later, &address) && next->operands.count >= 2 &&
            local_stored_bits(next) >= local_stored_bits(store))
          optimizer_make_nop(store);
        break;
      }
    }
  }
  return *status;
}

namespace {

// The temp a value operand names, when it lies in 1..max; else 0.
u32 local_used_id(const ir_operand* op, u32 max) {
  if (op->kind != IR_OPERAND_VALUE || op->value.kind != IR_VALUE_TEMP) return 0;
  return op->value.id <= max ? op->value.id : 0;
}

// Dead-code elimination's view of one function: every instruction by its
// position over all blocks, how often each result id is used, and where
// each id is defined (a table of positions grouped by id).
struct local_dce_state {
  u32 max = 0;
  std::vector<ir_instruction*> at;
  std::vector<u32> uses;
  std::vector<u64> defs_begin;  // by id; defs_begin[id]..defs_begin[id + 1]
  std::vector<u64> defs;
  std::vector<u8> dead;
  std::vector<u64> worklist;
};

bool local_dce_is_dead(const local_dce_state& s, const ir_instruction* ins) {
  if (optimizer_instr_has_side_effects(ins)) return false;
  if (ins->opcode == IR_OP_NOP) return true;
  return s.max > 0 && ins->result_id >= 1 && ins->result_id <= s.max && s.uses[ins->result_id] == 0;
}

void local_dce_count(local_dce_state& s, ir_function* function) {
  s.uses.assign(static_cast<u64>(s.max) + 1, 0);
  s.defs_begin.assign(static_cast<u64>(s.max) + 2, 0);
  u64 instructions = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (block) instructions += block->instructions.count;
  }
  s.at.reserve(instructions);
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    auto* base = static_cast<ir_instruction*>(block->instructions.data);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = &base[i];
      s.at.push_back(ins);
      // A side effect keeps the result: it counts as one use of its own id.
      if (ins->result_id >= 1 && ins->result_id <= s.max) {
        ++s.defs_begin[ins->result_id + 1];
        if (optimizer_instr_has_side_effects(ins)) ++s.uses[ins->result_id];
      }
      for (u64 k = 0; k < ins->operands.count; ++k)
        if (u32 id = local_used_id(vector_get<ir_operand>(&ins->operands, k), s.max)) ++s.uses[id];
    }
  }
  for (u64 id = 1; id < s.defs_begin.size(); ++id) s.defs_begin[id] += s.defs_begin[id - 1];
  s.defs.assign(s.at.size(), 0);
  std::vector<u64> fill(s.defs_begin.begin(), s.defs_begin.end() - 1);
  for (u64 pos = 0; pos < s.at.size(); ++pos) {
    u32 id = s.at[pos]->result_id;
    if (id >= 1 && id <= s.max) s.defs[fill[id]++] = pos;
  }
}

void local_dce_mark(local_dce_state& s, u64 pos) {
  if (s.dead[pos] || !local_dce_is_dead(s, s.at[pos])) return;
  s.dead[pos] = 1;
  s.worklist.push_back(pos);
}

// Flags every dead instruction: the dead ones first, then each definition
// whose last use went with an instruction flagged before it.
void local_dce_propagate(local_dce_state& s) {
  s.dead.assign(s.at.size(), 0);
  for (u64 pos = 0; pos < s.at.size(); ++pos) local_dce_mark(s, pos);
  while (!s.worklist.empty()) {
    const ir_instruction* ins = s.at[s.worklist.back()];
    s.worklist.pop_back();
    for (u64 k = 0; k < ins->operands.count; ++k) {
      u32 id = local_used_id(vector_get<ir_operand>(&ins->operands, k), s.max);
      if (id == 0 || --s.uses[id] != 0) continue;
      for (u64 d = s.defs_begin[id]; d < s.defs_begin[id + 1]; ++d) local_dce_mark(s, s.defs[d]);
    }
  }
}

}  // namespace

// Deletes every nop and every instruction without side effects whose result
// no remaining instruction uses. Uses are counted once; deleting an
// instruction lowers the counts of its operands, and a definition whose
// count reaches zero is deleted in turn, so a dead chain of any length goes
// in one run. Each block is compacted once, keeping the order of what stays.
comp_status optimizer_dce_function(comp_status* status, void*, ir_function* function) {
  if (!function) return comp_status_ok(status);
  local_dce_state s;
  s.max = ir_function_max_result_id(function);
  KX_TRY(optimizer_check_id_range(status, s.max));
  try {
    local_dce_count(s, function);
    local_dce_propagate(s);
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_dce_function");
  }
  u64 pos = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    auto* base = static_cast<ir_instruction*>(block->instructions.data);
    u64 kept = 0;
    for (u64 i = 0; i < block->instructions.count; ++i, ++pos) {
      if (s.dead[pos]) {
        vector_dispose(&base[i].operands);
        continue;
      }
      if (kept != i) base[kept] = base[i];
      ++kept;
    }
    block->instructions.count = kept;
  }
  return *status;
}

}  // namespace korvex
