// sroa-light: splits a memory-block stack slot that is only reached at
// constant byte offsets into one scalar slot per offset, so that mem2reg can
// promote the pieces.
#include <algorithm>
#include <map>
#include <vector>

#include "ir/optimizer.h"

namespace korvex {

namespace {

struct sroa_slice {
  ir_type type;
  u32 new_id;
};

struct sroa_candidate {
  u32 slot_id;
  ir_type slot_type;
  bool splittable;
  std::map<u64, sroa_slice> slices;  // by byte offset
};

struct sroa_owner {
  i32 candidate;  // -1: not owned
  u64 offset;
};

u64 sroa_type_bytes(const ir_type* type) { return type->kind == IR_TYPE_BOOL ? 1 : (u64{type->bits} + 7) / 8; }

ir_basic_block* sroa_block(ir_function* f, u64 i) { return *vector_get<ir_basic_block*>(&f->blocks, i); }

}  // namespace

// A slot is split only when every access is a load or store of one scalar
// at a constant offset inside the slot, accesses at one offset agree in
// width, and no two accessed ranges overlap; otherwise it stays whole.
comp_status optimizer_sroa_light_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  const u32 max = ir_function_max_result_id(function);
  KX_TRY(optimizer_check_id_range(status, max));
  std::vector<sroa_owner> owner(static_cast<u64>(max) + 1, sroa_owner{-1, 0});
  std::vector<sroa_candidate> candidates;
  const u64 nblocks = function->blocks.count;

  for (u64 b = 0; b < nblocks; ++b) {
    ir_basic_block* block = sroa_block(function, b);
    for (u64 i = 0; block && i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (ins->opcode == IR_OP_ALLOCA && ins->result_id && ins->result_type.kind == IR_TYPE_PTR &&
          ins->result_type.bits > 64) {
        owner[ins->result_id] = sroa_owner{static_cast<i32>(candidates.size()), 0};
        candidates.push_back(sroa_candidate{ins->result_id, ins->result_type, true, {}});
      }
    }
  }
  if (candidates.empty()) return *status;

  auto owned = [&](const ir_operand* op) -> const sroa_owner* {
    if (!op || op->kind != IR_OPERAND_VALUE || op->value.kind != IR_VALUE_TEMP || op->value.id == 0 ||
        op->value.id > max)
      return nullptr;
    const sroa_owner* o = &owner[op->value.id];
    return o->candidate >= 0 ? o : nullptr;
  };

  // Geps at constant offsets from a slot or from such a gep, to a fixpoint
  // (definitions need not come before uses in block order).
  for (bool changed = true; changed;) {
    changed = false;
    for (u64 b = 0; b < nblocks; ++b) {
      ir_basic_block* block = sroa_block(function, b);
      for (u64 i = 0; block && i < block->instructions.count; ++i) {
        const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        if (ins->opcode != IR_OP_GEP || ins->result_id == 0 || owner[ins->result_id].candidate >= 0) continue;
        const sroa_owner* base = owned(vector_get<ir_operand>(&ins->operands, 0));
        if (!base) continue;
        sroa_candidate& c = candidates[base->candidate];
        i64 delta;
        const ir_operand* off = vector_get<ir_operand>(&ins->operands, 1);
        if (ins->operands.count != 2 || !optimizer_operand_is_const_int(off, &delta)) {
          c.splittable = false;
          continue;
        }
        delta = optimizer_normalize_int(&off->value.type, delta);
        i64 total = static_cast<i64>(base->offset) + delta;
        if (delta < 0 || total < 0 || static_cast<u64>(total) >= u64{c.slot_type.bits} / 8) {
          c.splittable = false;
          continue;
        }
        owner[ins->result_id] = sroa_owner{base->candidate, static_cast<u64>(total)};
        changed = true;
      }
    }
  }

  // Every use of a slot or one of its geps: a load or store address, or the
  // base of a recorded gep. Anything else lets the address escape.
  for (u64 b = 0; b < nblocks; ++b) {
    ir_basic_block* block = sroa_block(function, b);
    for (u64 i = 0; block && i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      for (u64 k = 0; k < ins->operands.count; ++k) {
        const sroa_owner* o = owned(vector_get<ir_operand>(&ins->operands, k));
        if (!o) continue;
        sroa_candidate& c = candidates[o->candidate];
        if (!c.splittable) continue;
        if (ins->opcode == IR_OP_GEP && k == 0 && ins->result_id && owner[ins->result_id].candidate == o->candidate)
          continue;
        if (ir_opcode_is_lifetime_marker(ins->opcode)) continue;  // goes with the slot
        ir_type access{};
        if (ir_instruction_is_volatile(ins)) {
          c.splittable = false;  // a volatile object stays one object in memory
          continue;
        }
        if (ins->opcode == IR_OP_LOAD && k == 0) {
          access = ins->result_type;
        } else if (ins->opcode == IR_OP_STORE && k == 0 && ins->operands.count == 2 &&
                   vector_get<ir_operand>(&ins->operands, 1)->kind == IR_OPERAND_VALUE) {
          access = vector_get<ir_operand>(&ins->operands, 1)->value.type;
        } else {
          c.splittable = false;
          continue;
        }
        if (!optimizer_ir_type_is_promotable_scalar(&access) || access.bits > 64) {
          c.splittable = false;
          continue;
        }
        auto found = c.slices.find(o->offset);
        if (found == c.slices.end()) {
          c.slices.emplace(o->offset, sroa_slice{access, 0});
        } else if (sroa_type_bytes(&found->second.type) != sroa_type_bytes(&access)) {
          c.splittable = false;
        } else if (!ir_type_equal(&found->second.type, &access)) {
          // Same width, other type: the slice slot keeps the first type; a
          // mismatching access keeps the piece in memory (mem2reg sees it).
        }
      }
    }
  }

  ir_basic_block* entry = sroa_block(function, 0);
  u64 insert_at = 0;
  u32 next_id = max + 1;
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 16));
  for (sroa_candidate& c : candidates) {
    if (!c.splittable || c.slices.empty()) {
      c.splittable = false;
      continue;
    }
    u64 size = u64{c.slot_type.bits} / 8;
    u64 end = 0;
    for (const auto& [offset, slice] : c.slices) {
      if (offset < end || offset + sroa_type_bytes(&slice.type) > size) c.splittable = false;
      end = offset + sroa_type_bytes(&slice.type);
    }
    if (!c.splittable) continue;
    for (auto& [offset, slice] : c.slices) {
      ir_instruction slot;
      ir_instruction_make(&slot, IR_OP_ALLOCA, &slice.type, nullptr);
      slot.result_id = next_id++;
      if (!comp_status_is_ok(optimizer_block_insert_instruction_at(status, entry, insert_at, &slot))) {
        ir_instruction_dispose(&slot);
        optimizer_map_dispose(&map);
        return *status;
      }
      ++insert_at;
      slice.new_id = slot.result_id;
    }
  }
  for (u32 id = 1; id <= max && comp_status_is_ok(*status); ++id) {
    const sroa_owner& o = owner[id];
    if (o.candidate < 0 || !candidates[o.candidate].splittable) continue;
    auto found = candidates[o.candidate].slices.find(o.offset);
    if (found == candidates[o.candidate].slices.end()) continue;
    ir_value slot;
    ir_value_make_temp(&slot, found->second.new_id, &found->second.type);
    (void)optimizer_map_add(status, &map, id, &slot);  // the loop stops on a failure, returned below
  }
  if (!comp_status_is_ok(*status)) {
    optimizer_map_dispose(&map);
    return *status;
  }
  if (map.entries.count) {
    // The split slots and all their geps go (a gep used only as the base of
    // other geps has no slice but must not outlive its slot), and so do the
    // slots' lifetime markers: the pieces live as long as the function.
    auto split = [&](u32 id) {
      return id && id <= max && owner[id].candidate >= 0 && candidates[owner[id].candidate].splittable;
    };
    for (u64 b = 0; b < nblocks; ++b) {
      ir_basic_block* block = sroa_block(function, b);
      for (u64 i = 0; block && i < block->instructions.count; ++i) {
        ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        if (ir_opcode_is_lifetime_marker(ins->opcode) && split(vector_get<ir_operand>(&ins->operands, 0)->value.id))
          optimizer_make_nop(ins);
      }
    }
    optimizer_replace_uses_resolved(function, &map);
    for (u64 b = 0; b < nblocks; ++b) {
      ir_basic_block* block = sroa_block(function, b);
      for (u64 i = 0; block && i < block->instructions.count; ++i) {
        ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        if ((ins->opcode == IR_OP_ALLOCA || ins->opcode == IR_OP_GEP) && split(ins->result_id)) optimizer_make_nop(ins);
      }
    }
  }
  optimizer_map_dispose(&map);
  return *status;
}

}  // namespace korvex
