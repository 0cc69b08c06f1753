// licm-conservative: moves loop-invariant pure instructions, and loads from
// stack slots or globals in loops that write no memory, into the loop's
// preheader.
#include <map>
#include <vector>

#include "ir/cfg.h"
#include "ir/optimizer.h"

namespace korvex {

namespace {

ir_instruction* licm_find_def(ir_function* function, const std::vector<ir_basic_block*>& def_block, u32 id) {
  if (id == 0 || id >= def_block.size() || !def_block[id]) return nullptr;
  ir_basic_block* block = def_block[id];
  for (u64 i = 0; i < block->instructions.count; ++i) {
    ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
    if (ins->result_id == id) return ins;
  }
  (void)function;
  return nullptr;
}

}  // namespace

// A pure instruction that cannot fault computes the same before the loop as
// in it, and running it when the loop would not have costs nothing. An arg
// or a const stays where it is: it costs nothing to compute, and hoisted it
// would only hold a register across the loop.
bool optimizer_licm_opcode_is_safe(u32 opcode) {
  const ir_op_info& info = ir_op(opcode);
  return info.is_pure && !info.may_trap && opcode != IR_OP_ARG && opcode != IR_OP_CONST;
}

bool optimizer_loop_has_memory_write_or_call(const std::vector<ir_basic_block*>* loop) {
  if (!loop) return true;
  for (ir_basic_block* block : *loop)
    for (u64 i = 0; i < block->instructions.count; ++i)
      if (optimizer_opcode_may_write_memory(vector_get<ir_instruction>(&block->instructions, i)->opcode)) return true;
  return false;
}

comp_status optimizer_move_instruction_before_terminator(comp_status* status, ir_basic_block* block,
                                                         ir_instruction* instruction) {
  if (!block || !instruction)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_move_instruction_before_terminator");
  u64 at = block->instructions.count;
  if (ir_basic_block_get_terminator(block)) --at;
  KX_TRY(optimizer_block_insert_instruction_clone_at(status, block, at, instruction));
  return comp_status_ok(status);
}

// Loops are grouped by header: the loop of a header is the union of the
// natural loops of all its back edges, so a write on any path around the
// loop keeps loads in place.
comp_status optimizer_licm_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  cfg graph;
  dominance_info dom;
  KX_TRY(optimizer_build_cfg_and_dom_tree(status, function, &graph, &dom));
  const u64 n = function->blocks.count;
  std::map<u64, std::vector<ir_basic_block*>> latches;  // header index -> latches
  std::vector<u64> header_order;
  for (u64 i = 0; i < n; ++i) {
    cfg_node* node = cfg_get_node(&graph, i);
    for (u64 k = 0; k < node->successors.count; ++k) {
      cfg_node* s = *vector_get<cfg_node*>(&node->successors, k);
      if (!dominance_idom(&dom, node->block) || !dominance_dominates(&dom, s->block, node->block)) continue;
      if (!latches.count(s->block->index)) header_order.push_back(s->block->index);
      latches[s->block->index].push_back(node->block);
    }
  }
  dominance_dispose(&dom);
  cfg_dispose(&graph);

  bool hoisted_any = false;
  for (u64 h : header_order) {
    ir_basic_block* header = *vector_get<ir_basic_block*>(&function->blocks, h);
    std::vector<u8> in_loop(n, 0);
    std::vector<ir_basic_block*> loop{header};
    in_loop[h] = 1;
    std::vector<ir_basic_block*> work;
    for (ir_basic_block* latch : latches[h]) {
      if (!in_loop[latch->index]) {
        in_loop[latch->index] = 1;
        loop.push_back(latch);
        work.push_back(latch);
      }
    }
    while (!work.empty()) {
      ir_basic_block* x = work.back();
      work.pop_back();
      for (u64 k = 0; k < x->predecessors.count; ++k) {
        ir_basic_block* p = *vector_get<ir_basic_block*>(&x->predecessors, k);
        if (in_loop[p->index]) continue;
        in_loop[p->index] = 1;
        loop.push_back(p);
        work.push_back(p);
      }
    }
    ir_basic_block* preheader = nullptr;
    bool unique = true;
    for (u64 k = 0; k < header->predecessors.count; ++k) {
      ir_basic_block* p = *vector_get<ir_basic_block*>(&header->predecessors, k);
      if (in_loop[p->index]) continue;
      if (preheader && preheader != p) unique = false;
      preheader = p;
    }
    if (!preheader || !unique || preheader->successors.count != 1) continue;

    const u32 max = ir_function_max_result_id(function);
    KX_TRY(optimizer_check_id_range(status, max));
    std::vector<ir_basic_block*> def_block(static_cast<u64>(max) + 1, nullptr);
    for (u64 b = 0; b < n; ++b) {
      ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
      for (u64 i = 0; i < block->instructions.count; ++i) {
        u32 id = vector_get<ir_instruction>(&block->instructions, i)->result_id;
        if (id) def_block[id] = block;
      }
    }
    const bool loop_writes = optimizer_loop_has_memory_write_or_call(&loop);
    auto available = [&](const ir_value& v) {
      if (v.kind != IR_VALUE_TEMP || v.id == 0 || v.id > max) return true;
      ir_basic_block* d = def_block[v.id];
      return !d || !in_loop[d->index];
    };
    auto stack_or_global = [&](ir_value v) {
      for (u32 depth = 0; depth < 9; ++depth) {
        if (v.kind == IR_VALUE_GLOBAL) return true;
        if (v.kind != IR_VALUE_TEMP) return false;
        ir_instruction* def = licm_find_def(function, def_block, v.id);
        if (!def) return false;
        if (def->opcode == IR_OP_ALLOCA || def->opcode == IR_OP_ALLOCA_DYNAMIC) return true;
        // Only constant offsets: a computed index could be guarded by a
        // bounds check inside the loop.
        if (def->opcode != IR_OP_GEP || def->operands.count != 2 ||
            !optimizer_operand_is_const_int(vector_get<ir_operand>(&def->operands, 1), nullptr))
          return false;
        const ir_operand* base = vector_get<ir_operand>(&def->operands, 0);
        if (base->kind != IR_OPERAND_VALUE) return false;
        v = base->value;
      }
      return false;
    };
    auto candidate = [&](const ir_instruction* ins) {
      if (ins->result_id == 0) return false;
      if (ins->opcode == IR_OP_LOAD) {
        if (ins->operands.count < 1 || loop_writes || ir_instruction_is_volatile(ins)) return false;
        const ir_operand* a = vector_get<ir_operand>(&ins->operands, 0);
        return a->kind == IR_OPERAND_VALUE && available(a->value) && stack_or_global(a->value);
      }
      if (!optimizer_licm_opcode_is_safe(ins->opcode)) return false;
      for (u64 k = 0; k < ins->operands.count; ++k) {
        const ir_operand* op = vector_get<ir_operand>(&ins->operands, k);
        if (op->kind == IR_OPERAND_VALUE && !available(op->value)) return false;
      }
      return true;
    };
    for (bool swept = true; swept;) {
      swept = false;
      for (ir_basic_block* block : loop) {
        for (u64 i = 0; i < block->instructions.count; ++i) {
          ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
          if (!candidate(ins)) continue;
          u32 id = ins->result_id;
          KX_TRY(optimizer_move_instruction_before_terminator(status, preheader, ins));
          // The insertion may have moved the block's storage; find it again.
          ins = vector_get<ir_instruction>(&block->instructions, i);
          optimizer_make_nop(ins);
          if (id <= max) def_block[id] = preheader;
          swept = hoisted_any = true;
        }
      }
    }
  }
  if (hoisted_any) return optimizer_cfg_rebuild(status, function);
  return *status;
}

}  // namespace korvex
