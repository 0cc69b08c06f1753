// Helpers shared by the optimizer passes: replacement maps, opcode and value
// classes, instruction editing and the edge lists kept in the IR.
#include <algorithm>
#include <cstring>

#include "ir/optimizer.h"

namespace korvex {

// ---- replacement maps -----------------------------------------------------

comp_status optimizer_map_init(comp_status* status, optimizer_replacement_map* map, u64 capacity) {
  if (!map) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_map_init");
  map->first.clear();
  return vector_init(status, &map->entries, nullptr, sizeof(optimizer_value_replacement), capacity);
}

comp_status optimizer_map_add(comp_status* status, optimizer_replacement_map* map, u32 id, const ir_value* value) {
  optimizer_value_replacement entry{id, value ? *value : ir_value{}};
  KX_TRY(vector_push(status, &map->entries, &entry));
  try {
    if (id >= map->first.size()) map->first.resize(std::max<u64>(u64{id} + 1, 2 * map->first.size()), 0);
    if (map->first[id] == 0) map->first[id] = map->entries.count;  // keeps an earlier entry of the id
  } catch (...) {
    --map->entries.count;
    return comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_map_add");
  }
  return comp_status_ok(status);
}

const optimizer_value_replacement* optimizer_map_find(const optimizer_replacement_map* map, u32 id) {
  if (!map) return nullptr;
  if (id >= map->first.size() || map->first[id] == 0) return nullptr;
  return vector_get<optimizer_value_replacement>(&map->entries, map->first[id] - 1);
}

void optimizer_map_dispose(optimizer_replacement_map* map) {
  if (!map) return;
  vector_dispose(&map->entries);
  map->first.clear();
}

// Only temps are replaced: a parameter or block value shares the id space of
// its own kind, not that of the temps.
void optimizer_replace_uses_in_function(ir_function* function, const optimizer_replacement_map* map) {
  if (!function || !map || map->entries.count == 0) return;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      for (u64 k = 0; k < ins->operands.count; ++k) {
        ir_operand* op = vector_get<ir_operand>(&ins->operands, k);
        if (op->kind != IR_OPERAND_VALUE || op->value.kind != IR_VALUE_TEMP || op->value.id == 0) continue;
        const optimizer_value_replacement* entry = optimizer_map_find(map, op->value.id);
        if (entry) op->value = entry->value;
      }
    }
  }
}

ir_value optimizer_resolve_replacement_value(const optimizer_replacement_map* map, ir_value value) {
  if (!map) return value;
  for (u32 steps = 0; steps < 256 && value.kind == IR_VALUE_TEMP && value.id != 0; ++steps) {
    const optimizer_value_replacement* entry = optimizer_map_find(map, value.id);
    if (!entry) break;
    value = entry->value;
  }
  return value;
}

void optimizer_apply_replacements_to_instruction(ir_instruction* instruction, const optimizer_replacement_map* map) {
  if (!instruction || !map || map->entries.count == 0) return;
  auto* operands = static_cast<ir_operand*>(instruction->operands.data);
  const u64 known = map->first.size();
  for (u64 k = 0; k < instruction->operands.count; ++k) {
    ir_operand* op = &operands[k];
    // Most operands have no entry; only those with one are resolved and written.
    if (op->kind != IR_OPERAND_VALUE || op->value.kind != IR_VALUE_TEMP || op->value.id == 0) continue;
    if (op->value.id >= known || map->first[op->value.id] == 0) continue;
    op->value = optimizer_resolve_replacement_value(map, op->value);
  }
}

void optimizer_replace_uses_resolved(ir_function* function, const optimizer_replacement_map* map) {
  if (!map || map->entries.count == 0) return;
  ir_walk_instructions(function, [&](ir_basic_block*, ir_instruction* ins) {
    optimizer_apply_replacements_to_instruction(ins, map);
  });
}

void optimizer_replacement_walk::finish(const optimizer_replacement_map* map, u32 rounds) {
  if (!map || map->entries.count == 0) return;
  std::sort(pending.begin(), pending.end());
  pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
  for (ir_instruction* instruction : pending)
    for (u32 r = 0; r < rounds; ++r) optimizer_apply_replacements_to_instruction(instruction, map);
}

// ---- classes, constants, types --------------------------------------------

bool optimizer_operand_is_const_int(const ir_operand* operand, i64* out) {
  if (!operand || operand->kind != IR_OPERAND_VALUE || operand->value.kind != IR_VALUE_CONST_INT) return false;
  if (out) *out = ir_value_const_int(&operand->value);
  return true;
}

comp_status optimizer_check_id_range(comp_status* status, u32 max_id) {
  if (max_id > OPTIMIZER_MAX_TABLE_ID)
    return comp_status_fail(status, STATUS_FRONTEND, "optimizer: result ids too large for the optimizer's tables");
  return comp_status_ok(status);
}

bool optimizer_ir_type_equal(const ir_type* a, const ir_type* b) { return ir_type_equal(a, b); }

bool optimizer_ir_type_is_promotable_scalar(const ir_type* type) {
  return type && type->kind >= IR_TYPE_BOOL && type->kind <= IR_TYPE_PTR;
}

bool optimizer_ir_type_is_integer_or_ptr(const ir_type* type) { return ir_type_is_integer_like(type); }

// A store writes the width of its value's type. Only a constant that
// covers the whole slot can stand for the slot's value: its low bytes are
// what a load of the slot reads back. A narrower store (through a cast
// pointer, `*(char *)&x = 1`) changes some bytes and keeps the others, and a
// floating constant of the other width writes other bits than its rounded
// value, so neither is one scalar value of the slot.
bool optimizer_value_can_coerce_to_type(const ir_value* value, const ir_type* type) {
  if (!value || !type) return false;
  if (ir_type_equal(&value->type, type)) return true;
  if (value->kind == IR_VALUE_CONST_INT) {
    if (!ir_type_is_integer_like(type) || !ir_type_is_integer_like(&value->type)) return false;
    // A bool slot holds 0 or 1; another constant stored there would read
    // back as its low byte, which a one-bit bool cannot express.
    if (type->kind == IR_TYPE_BOOL) {
      i64 v = optimizer_normalize_int(&value->type, ir_value_const_int(value));
      return v == 0 || v == 1;
    }
    return value->type.kind != IR_TYPE_BOOL && value->type.bits >= type->bits;
  }
  return false;
}

bool optimizer_type_is_unsigned(const ir_type* type) {
  return type->kind == IR_TYPE_PTR || type->kind == IR_TYPE_BOOL || type->is_signed != 1;
}

i64 optimizer_normalize_int(const ir_type* type, i64 value) {
  if (!type) return value;
  u32 bits = type->bits;
  if (type->kind == IR_TYPE_BOOL) bits = 1;
  if (type->kind == IR_TYPE_PTR || bits == 0 || bits >= 64) return value;
  u64 mask = (u64{1} << bits) - 1;
  u64 v = static_cast<u64>(value) & mask;
  bool is_signed = type->is_signed == 1 && type->kind != IR_TYPE_BOOL;
  if (is_signed && (v >> (bits - 1)) & 1) v |= ~mask;
  return static_cast<i64>(v);
}

// A constant stored into a narrower slot keeps only the slot's bits, as a
// store of that width would (an i8 slot holding 300 reads back 44).
ir_value optimizer_coerce_value_to_type(const ir_value* value, const ir_type* type) {
  if (!value) return ir_value{};
  if (!type || ir_type_equal(&value->type, type)) return *value;
  ir_value out = *value;
  if (value->kind == IR_VALUE_CONST_INT && ir_type_is_integer_like(type)) {
    ir_value_make_const_int(&out, type, optimizer_normalize_int(type, ir_value_const_int(value)));
  } else if (value->kind == IR_VALUE_CONST_FLOAT && ir_type_is_float(type)) {
    double d = ir_value_const_float(value);
    if (type->kind == IR_TYPE_F32) d = static_cast<double>(static_cast<float>(d));
    ir_value_make_const_float(&out, type, d);
  }
  return out;
}

ir_value optimizer_zero_value_for_type(const ir_type* type) {
  ir_value out{};
  if (!type) return out;
  if (ir_type_is_float(type)) return ir_value_make_const_float(&out, type, 0.0);
  if (type->kind == IR_TYPE_PTR) {
    ir_type p = *type;
    if (p.bits == 0) p.bits = 64;
    return ir_value_make_const_int(&out, &p, 0);
  }
  return ir_value_make_const_int(&out, type, 0);
}

bool optimizer_value_equal(const ir_value* a, const ir_value* b) {
  if (!a || !b || a->kind != b->kind || !ir_type_equal(&a->type, &b->type)) return false;
  switch (a->kind) {
    case IR_VALUE_TEMP:
    case IR_VALUE_PARAM:
    case IR_VALUE_BLOCK:
      return a->id == b->id;
    case IR_VALUE_CONST_INT:
      return a->payload[0] == b->payload[0];
    case IR_VALUE_CONST_FLOAT:
      // By bit pattern: 0.0 and -0.0 compare equal but are different values
      // (1/x tells them apart), and a NaN is the same as itself.
      return a->payload[0] == b->payload[0];
    case IR_VALUE_GLOBAL:
      return sv_equal(ir_value_global_name(a), ir_value_global_name(b));
  }
  internal_error("optimizer_value_equal", "value kind %u", a->kind);
}

bool optimizer_operand_equal(const ir_operand* a, const ir_operand* b) {
  if (!a || !b || a->kind != b->kind) return false;
  switch (a->kind) {
    case IR_OPERAND_NONE: return true;
    case IR_OPERAND_VALUE: return optimizer_value_equal(&a->value, &b->value);
    case IR_OPERAND_BLOCK: return a->block == b->block;
    case IR_OPERAND_SYMBOL: return sv_equal(a->symbol, b->symbol);
  }
  internal_error("optimizer_operand_equal", "operand kind %u", a->kind);
}

bool optimizer_instr_same_expression(const ir_instruction* a, const ir_instruction* b) {
  if (!a || !b || a->opcode != b->opcode || a->aux != b->aux || !ir_type_equal(&a->result_type, &b->result_type) ||
      a->operands.count != b->operands.count)
    return false;
  u64 n = a->operands.count;
  auto at = [](const ir_instruction* i, u64 k) { return vector_get<ir_operand>(&i->operands, k); };
  if (optimizer_opcode_is_commutative(a->opcode) && n == 2) {
    return (optimizer_operand_equal(at(a, 0), at(b, 0)) && optimizer_operand_equal(at(a, 1), at(b, 1))) ||
           (optimizer_operand_equal(at(a, 0), at(b, 1)) && optimizer_operand_equal(at(a, 1), at(b, 0)));
  }
  for (u64 k = 0; k < n; ++k)
    if (!optimizer_operand_equal(at(a, k), at(b, k))) return false;
  return true;
}

// ---- instruction and block editing ----------------------------------------

void optimizer_make_nop(ir_instruction* instruction) {
  if (!instruction) return;
  vector_clear(&instruction->operands);
  instruction->opcode = IR_OP_NOP;
  instruction->result_type = ir_type{};
  instruction->result_id = 0;
  instruction->aux = 0;
}

comp_status optimizer_rewrite_instr_to_const(comp_status* status, ir_instruction* instruction,
                                             const ir_value* value) {
  if (!instruction || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_rewrite_instr_to_const");
  vector_clear(&instruction->operands);
  instruction->opcode = IR_OP_CONST;
  instruction->aux = 0;
  return ir_instruction_add_value_operand(status, instruction, value);
}

comp_status optimizer_block_insert_instruction_at(comp_status* status, ir_basic_block* block, u64 index,
                                                  const ir_instruction* instruction) {
  if (!block || !instruction || index > block->instructions.count)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_block_insert_instruction_at");
  if (!ir_block_reserve_more(block, 1))
    return comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_block_insert_instruction_at");
  auto* base = static_cast<ir_instruction*>(block->instructions.data);
  u64 count = ++block->instructions.count;
  std::memmove(base + index + 1, base + index, (count - 1 - index) * sizeof(ir_instruction));
  base[index] = *instruction;
  return comp_status_ok(status);
}

comp_status optimizer_block_insert_instruction_clone_at(comp_status* status, ir_basic_block* block, u64 index,
                                                        const ir_instruction* instruction) {
  if (!block || !instruction || index > block->instructions.count)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_block_insert_instruction_clone_at");
  ir_instruction copy = *instruction;
  u64 n = instruction->operands.count;
  KX_TRY(vector_init(status, &copy.operands, nullptr, sizeof(ir_operand), n ? n : 1));
  if (n) std::memcpy(copy.operands.data, instruction->operands.data, n * sizeof(ir_operand));
  copy.operands.count = n;
  if (!comp_status_is_ok(optimizer_block_insert_instruction_at(status, block, index, &copy)))
    vector_dispose(&copy.operands);
  return *status;
}

u64 optimizer_phi_insert_index(const ir_basic_block* block) {
  if (!block) return 0;
  u64 i = 0;
  while (i < block->instructions.count && vector_get<ir_instruction>(&block->instructions, i)->opcode == IR_OP_PHI) ++i;
  return i;
}

bool optimizer_vector_contains_block(const vector* blocks, const ir_basic_block* block) {
  if (!blocks || !block) return false;
  for (u64 i = 0; i < blocks->count; ++i)
    if (*vector_get<ir_basic_block*>(blocks, i) == block) return true;
  return false;
}

comp_status optimizer_vector_push_block_unique(comp_status* status, vector* blocks, ir_basic_block* block) {
  if (optimizer_vector_contains_block(blocks, block)) return comp_status_ok(status);
  return vector_push(status, blocks, &block);
}

// ---- edges kept in the IR -------------------------------------------------

void optimizer_cfg_clear_edges(ir_function* function) {
  if (!function) return;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    vector_clear(&block->predecessors);
    vector_clear(&block->successors);
  }
}

// The two lists are kept in pairs, so the edge is there exactly when the
// source's few successors name the target; a join with many predecessors
// is never searched. Lists rebuilt in place keep their storage, so mostly
// the edge fits as is: true when the edge is there now, false when a list
// must grow first.
static inline bool optimizer_cfg_add_edge_in_place(ir_basic_block* from, ir_basic_block* to) {
  auto** successors = static_cast<ir_basic_block**>(from->successors.data);
  for (u64 k = 0; k < from->successors.count; ++k)
    if (successors[k] == to) return true;
  if (from->successors.count == from->successors.capacity || to->predecessors.count == to->predecessors.capacity)
    return false;
  successors[from->successors.count++] = to;
  static_cast<ir_basic_block**>(to->predecessors.data)[to->predecessors.count++] = from;
  return true;
}

comp_status optimizer_cfg_add_edge(comp_status* status, ir_basic_block* from, ir_basic_block* to) {
  if (!from || !to) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_cfg_add_edge");
  if (optimizer_cfg_add_edge_in_place(from, to)) return comp_status_ok(status);
  KX_TRY(vector_push(status, &from->successors, &to));
  return vector_push(status, &to->predecessors, &from);
}

comp_status optimizer_cfg_rebuild(comp_status* status, ir_function* function) {
  if (!function) return comp_status_ok(status);
  optimizer_cfg_clear_edges(function);
  auto** blocks = static_cast<ir_basic_block**>(function->blocks.data);
  const u64 count = function->blocks.count;
  for (u64 b = 0; b < count; ++b) {
    ir_basic_block* block = blocks[b];
    if (!block || block->instructions.count == 0) continue;
    const ir_instruction* term =
        static_cast<const ir_instruction*>(block->instructions.data) + (block->instructions.count - 1);
    u64 first, last;  // the operands that name targets
    if (term->opcode == IR_OP_BR && term->operands.count >= 1) {
      first = last = 0;
    } else if (term->opcode == IR_OP_BRCOND && term->operands.count > 2) {
      first = 1, last = 2;
    } else {
      continue;
    }
    const auto* operands = static_cast<const ir_operand*>(term->operands.data);
    for (u64 k = first; k <= last; ++k) {
      const ir_operand* op = &operands[k];
      if (op->kind != IR_OPERAND_BLOCK || !op->block) continue;
      // A target outside the function (ill-formed input) gets no edge, so
      // no pass follows it into another function's blocks.
      if (op->block->index >= count || blocks[op->block->index] != op->block) continue;
      if (!optimizer_cfg_add_edge_in_place(block, op->block)) KX_TRY(optimizer_cfg_add_edge(status, block, op->block));
    }
  }
  return comp_status_ok(status);
}

comp_status optimizer_cfg_rebuild_on_entry(comp_status* status, ir_function* function) {
  if (function && function->edges_current) return comp_status_ok(status);
  return optimizer_cfg_rebuild(status, function);
}

u64 optimizer_block_index(const ir_function* function, const ir_basic_block* block) {
  if (!function || !block) return UINT64_MAX;
  for (u64 b = 0; b < function->blocks.count; ++b)
    if (*vector_get<ir_basic_block*>(&function->blocks, b) == block) return b;
  return UINT64_MAX;
}

}  // namespace korvex
