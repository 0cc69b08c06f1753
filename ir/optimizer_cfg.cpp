// cfg-simplify and critical-edge-split: the passes that reshape control flow.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ir/optimizer.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

ir_basic_block* cfg_block_at(ir_function* function, u64 index) {
  return *vector_get<ir_basic_block*>(&function->blocks, index);
}

}  // namespace

bool optimizer_operand_const_truth(const ir_operand* operand, u8* out) {
  i64 v;
  if (!optimizer_operand_is_const_int(operand, &v)) return false;
  if (out) *out = optimizer_normalize_int(&operand->value.type, v) != 0 ? 1 : 0;
  return true;
}

comp_status optimizer_make_unconditional_branch(comp_status* status, ir_instruction* instruction,
                                                ir_basic_block* target) {
  if (!instruction || !target)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_make_unconditional_branch");
  vector_clear(&instruction->operands);
  instruction->opcode = IR_OP_BR;
  instruction->result_type = ir_type{};
  instruction->result_id = 0;
  instruction->aux = 0;
  return ir_instruction_add_block_operand(status, instruction, target);
}

bool optimizer_block_starts_with_phi(const ir_basic_block* block) {
  return block && block->instructions.count > 0 &&
         vector_get<ir_instruction>(&block->instructions, 0)->opcode == IR_OP_PHI;
}

bool optimizer_block_has_phi(const ir_basic_block* block) { return optimizer_block_starts_with_phi(block); }

// Removes from `block`'s leading phis every pair whose incoming block
// satisfies `drop`.
template <typename Drop>
static void cfg_drop_phi_pairs(ir_basic_block* block, Drop drop) {
  for (u64 i = 0; i < block->instructions.count; ++i) {
    ir_instruction* phi = vector_get<ir_instruction>(&block->instructions, i);
    if (phi->opcode != IR_OP_PHI) break;
    auto* ops = static_cast<ir_operand*>(phi->operands.data);
    u64 kept = 0;
    for (u64 k = 0; k + 1 < phi->operands.count; k += 2) {
      if (ops[k + 1].kind == IR_OPERAND_BLOCK && drop(ops[k + 1].block)) continue;
      ops[kept++] = ops[k];
      ops[kept++] = ops[k + 1];
    }
    phi->operands.count = kept;
  }
}

void optimizer_remove_phi_incomings_from_block(ir_function* function, ir_basic_block* block) {
  if (!function || !block) return;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* target = cfg_block_at(function, b);
    if (target) cfg_drop_phi_pairs(target, [&](const ir_basic_block* from) { return from == block; });
  }
}

void optimizer_replace_block_uses(ir_function* function, ir_basic_block* old_block, ir_basic_block* new_block) {
  if (!function || !old_block || !new_block || old_block == new_block) return;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = cfg_block_at(function, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      for (u64 k = 0; k < ins->operands.count; ++k) {
        ir_operand* op = vector_get<ir_operand>(&ins->operands, k);
        if (op->kind == IR_OPERAND_BLOCK && op->block == old_block) op->block = new_block;
      }
    }
  }
}

// Removes every block whose flag is set, in one pass: phi pairs naming them
// go first, then the list closes up and later blocks are renumbered. Temps
// they defined can no longer be computed; a use left elsewhere could never
// have observed the definition, so it reads the type's zero instead; then
// `*zeroed` is set, when given, since a branch on such a use may now fold.
static comp_status cfg_remove_blocks(comp_status* status, ir_function* function, const std::vector<u8>& remove,
                                     bool* zeroed = nullptr) {
  // The temps the removed blocks define, with their types: only these are
  // looked at, whatever the size of the rest of the function.
  std::vector<std::pair<u32, ir_type>> dead;
  u32 max = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = cfg_block_at(function, b);
    if (!remove[b] || !block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (!ins->result_id) continue;
      dead.push_back({ins->result_id, ins->result_type});
      max = std::max(max, ins->result_id);
    }
  }
  KX_TRY(optimizer_check_id_range(status, max));
  const bool any_dead_temp = !dead.empty();
  if (zeroed) *zeroed = any_dead_temp;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = cfg_block_at(function, b);
    if (remove[b] || !block) continue;
    cfg_drop_phi_pairs(block, [&](const ir_basic_block* from) {
      return from && from->index < remove.size() && cfg_block_at(function, from->index) == from && remove[from->index];
    });
  }
  auto** blocks = static_cast<ir_basic_block**>(function->blocks.data);
  u64 kept = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    if (remove[b]) {
      ir_block_dispose(blocks[b]);
      continue;
    }
    blocks[kept] = blocks[b];
    if (blocks[kept]) blocks[kept]->index = static_cast<u32>(kept);
    ++kept;
  }
  function->blocks.count = kept;
  if (any_dead_temp) {
    // By id, and an id defined twice (ill-formed) with its last type.
    std::stable_sort(dead.begin(), dead.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    optimizer_replacement_map map;
    KX_TRY(optimizer_map_init(status, &map, 8));
    for (u64 k = 0; k < dead.size(); ++k) {
      if (k + 1 < dead.size() && dead[k + 1].first == dead[k].first) continue;
      const u32 id = dead[k].first;
      ir_value zero = optimizer_zero_value_for_type(&dead[k].second);
      if (!comp_status_is_ok(optimizer_map_add(status, &map, id, &zero))) {
        optimizer_map_dispose(&map);
        return *status;
      }
    }
    optimizer_replace_uses_resolved(function, &map);
    optimizer_map_dispose(&map);
  }
  return comp_status_ok(status);
}

// Depth-first marking by an explicit stack.
void optimizer_mark_reachable(ir_function* function, ir_basic_block* start, u8* marks) {
  if (!function || !start || !marks) return;
  // Storage for a stack as deep as the function has blocks, taken once.
  std::vector<ir_basic_block*> stack;
  stack.reserve(function->blocks.count + 1);
  stack.push_back(start);
  while (!stack.empty()) {
    ir_basic_block* block = stack.back();
    stack.pop_back();
    u64 index = block->index;
    if (index >= function->blocks.count || cfg_block_at(function, index) != block || marks[index]) continue;
    marks[index] = 1;
    for (u64 k = block->successors.count; k-- > 0;) stack.push_back(*vector_get<ir_basic_block*>(&block->successors, k));
  }
}

// A round folds constant branches, drops the blocks left unreachable and
// forwards blocks that only jump on. Only a use that read a dropped block's
// temp and now reads zero can give the next round something to do (a branch
// on a constant); forwarding keeps reachability and makes no new forwarder,
// so otherwise the function is final and only its edges are brought up to date.
comp_status optimizer_cfg_simplify_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  bool again = true;
  bool edges_stale = false;
  for (bool first = true; again; first = false) {
    again = false;
    edges_stale = false;
    KX_TRY(first ? optimizer_cfg_rebuild_on_entry(status, function) : optimizer_cfg_rebuild(status, function));

    // Constant branches: the dead arm's phis lose this block's pair.
    bool folded = false;
    for (u64 b = 0; b < function->blocks.count; ++b) {
      ir_basic_block* block = cfg_block_at(function, b);
      ir_instruction* term = ir_basic_block_get_terminator(block);
      if (!term || term->opcode != IR_OP_BRCOND || term->operands.count <= 2) continue;
      u8 truth;
      if (!optimizer_operand_const_truth(vector_get<ir_operand>(&term->operands, 0), &truth)) continue;
      const ir_operand* chosen = vector_get<ir_operand>(&term->operands, truth ? 1 : 2);
      const ir_operand* other = vector_get<ir_operand>(&term->operands, truth ? 2 : 1);
      if (chosen->kind != IR_OPERAND_BLOCK || !chosen->block) continue;
      ir_basic_block* target = chosen->block;
      if (other->kind == IR_OPERAND_BLOCK && other->block && other->block != target)
        cfg_drop_phi_pairs(other->block, [&](const ir_basic_block* from) { return from == block; });
      KX_TRY(optimizer_make_unconditional_branch(status, term, target));
      folded = true;
    }
    if (folded) KX_TRY(optimizer_cfg_rebuild(status, function));

    // Unreachable blocks.
    std::vector<u8> marks(function->blocks.count, 0);
    optimizer_mark_reachable(function, cfg_block_at(function, 0), marks.data());
    std::vector<u8> remove(function->blocks.count, 0);
    bool any = false;
    for (u64 b = 0; b < marks.size(); ++b) {
      if (!marks[b]) remove[b] = 1, any = true;
    }
    if (any) {
      KX_TRY(cfg_remove_blocks(status, function, remove, &again));
      KX_TRY(optimizer_cfg_rebuild(status, function));
    }

    // Blocks that only jump on: every reference goes straight to the final
    // target (chains resolved at once); a block whose target begins with a
    // phi stays, since the phi names it.
    const u64 n = function->blocks.count;
    std::vector<ir_basic_block*> forward(n, nullptr);
    bool any_forward = false;
    for (u64 b = 1; b < n; ++b) {
      ir_basic_block* block = cfg_block_at(function, b);
      if (!block || block->instructions.count != 1) continue;
      const ir_instruction* only = vector_get<ir_instruction>(&block->instructions, 0);
      if (only->opcode != IR_OP_BR || only->operands.count != 1) continue;
      const ir_operand* op = vector_get<ir_operand>(&only->operands, 0);
      if (op->kind != IR_OPERAND_BLOCK || !op->block || op->block == block || optimizer_block_starts_with_phi(op->block))
        continue;
      forward[b] = op->block;
      any_forward = true;
    }
    if (!any_forward) continue;
    // Final targets with memoised chains: 0 unknown, 1 on the current
    // chain, 2 resolved (final[] holds the target, null for a cycle).
    std::vector<u8> state(n, 0);
    std::vector<ir_basic_block*> final_target(n, nullptr);
    auto index_of = [&](ir_basic_block* block) -> u64 {
      u64 i = block->index;
      return (i < n && cfg_block_at(function, i) == block) ? i : UINT64_MAX;
    };
    for (u64 b = 1; b < n; ++b) {
      if (!forward[b] || state[b] == 2) continue;
      std::vector<u64> chain;
      u64 at = b;
      ir_basic_block* result = nullptr;
      for (;;) {
        if (state[at] == 2) {
          result = final_target[at];
          break;
        }
        if (state[at] == 1) {
          result = nullptr;  // a cycle of forwarding blocks
          break;
        }
        state[at] = 1;
        chain.push_back(at);
        u64 next = index_of(forward[at]);
        if (next == UINT64_MAX || !forward[next]) {
          result = forward[at];
          break;
        }
        at = next;
      }
      for (u64 c : chain) {
        state[c] = 2;
        final_target[c] = result;
      }
    }
    std::vector<u8> removed(n, 0);
    for (u64 b = 1; b < n; ++b)
      if (forward[b] && final_target[b]) removed[b] = 1;
    for (u64 b = 0; b < n; ++b) {
      ir_basic_block* block = cfg_block_at(function, b);
      if (!block || removed[b]) continue;
      for (u64 i = 0; i < block->instructions.count; ++i) {
        ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        for (u64 k = 0; k < ins->operands.count; ++k) {
          ir_operand* op = vector_get<ir_operand>(&ins->operands, k);
          if (op->kind != IR_OPERAND_BLOCK || !op->block) continue;
          u64 t = index_of(op->block);
          if (t != UINT64_MAX && removed[t]) op->block = final_target[t];
        }
      }
    }
    bool any_removed = false;
    for (u8 r : removed) any_removed |= r != 0;
    if (any_removed) {
      KX_TRY(cfg_remove_blocks(status, function, removed));
      edges_stale = true;
    }
  }
  if (edges_stale) return optimizer_cfg_rebuild(status, function);
  return comp_status_ok(status);
}

string_view optimizer_make_split_block_name(string_view* out, arena* a, const ir_basic_block* source,
                                            const ir_basic_block* target, u64 counter) {
  string_view fallback = sv("crit_edge");
  // "crit_<source>_to_<target>_<counter>", cut to 255 bytes; put together
  // by hand, as formatting it costs more than the rest of the split.
  char buffer[256];
  u64 written = 0;
  auto put = [&](const char* data, u64 length) {
    const u64 room = sizeof buffer - 1 - written;
    if (length > room) length = room;
    if (length) std::memcpy(buffer + written, data, length);
    written += length;
  };
  auto part = [&](const ir_basic_block* b) {
    if (b && b->name.data) put(b->name.data, b->name.length);
  };
  char digits[24];
  u64 digit_count = 0;
  do {
    digits[sizeof digits - 1 - digit_count++] = static_cast<char>('0' + counter % 10);
    counter /= 10;
  } while (counter);
  put("crit_", 5);
  part(source);
  put("_to_", 4);
  part(target);
  put("_", 1);
  put(digits + sizeof digits - digit_count, digit_count);
  string_view result = fallback;
  if (a) {
    const u64 length = written;
    char* copy = static_cast<char*>(arena_alloc(a, length + 1, 1));
    if (copy) {
      std::memcpy(copy, buffer, length);
      copy[length] = '\0';
      result = string_view{copy, length};
    }
  }
  if (out) *out = result;
  return result;
}

comp_status optimizer_append_branch_only_block(comp_status* status, ir_basic_block* block, ir_basic_block* target) {
  // Made in place, in the block's own storage: no list of its own first.
  ir_instruction* br = ir_block_append_room(status, block, 1);
  if (!br) return *status;
  br->opcode = IR_OP_BR;
  br->result_type = ir_type_void();
  ir_operand* to = vector_get<ir_operand>(&br->operands, 0);
  *to = ir_operand{};
  to->kind = IR_OPERAND_BLOCK;
  to->block = target;
  return comp_status_ok(status);
}

comp_status optimizer_rewrite_terminator_target(comp_status* status, ir_basic_block* block, ir_basic_block* old_target,
                                                ir_basic_block* new_target) {
  ir_instruction* term = ir_basic_block_get_terminator(block);
  if (!term || !old_target || !new_target)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_rewrite_terminator_target");
  for (u64 k = 0; k < term->operands.count; ++k) {
    ir_operand* op = vector_get<ir_operand>(&term->operands, k);
    if (op->kind == IR_OPERAND_BLOCK && op->block == old_target) op->block = new_target;
  }
  return comp_status_ok(status);
}

namespace {

// One split edge: `through` is the new block that only branches to `join`.
struct split_edge {
  ir_basic_block* join;
  ir_basic_block* source;
  ir_basic_block* through;
};

// The joins' side of the splits (`splits` in the order they were made;
// every join and source lies below `original`), once per join however many
// of its edges were split: each phi takes its value from the new block
// where it took it from the source, and the predecessors are what a rebuild
// would make them, the unsplit ones in their order, then the new blocks
// (the last blocks so far) in the order they were made.
void cfg_redirect_joins(std::vector<split_edge>& splits, u64 original) {
  if (splits.empty()) return;
  std::stable_sort(splits.begin(), splits.end(),
                   [](const split_edge& a, const split_edge& b) { return a.join->index < b.join->index; });
  // By source position, the new block of its edge into the join at hand.
  std::vector<ir_basic_block*> through(original, nullptr);
  auto redirected = [&](const ir_basic_block* b) { return b && b->index < original ? through[b->index] : nullptr; };
  for (u64 first = 0, last; first < splits.size(); first = last) {
    ir_basic_block* join = splits[first].join;
    for (last = first; last < splits.size() && splits[last].join == join; ++last)
      through[splits[last].source->index] = splits[last].through;
    for (u64 i = 0; i < join->instructions.count; ++i) {
      ir_instruction* phi = vector_get<ir_instruction>(&join->instructions, i);
      if (phi->opcode != IR_OP_PHI) break;
      for (u64 k = 1; k < phi->operands.count; k += 2) {
        ir_operand* op = vector_get<ir_operand>(&phi->operands, k);
        if (op->kind != IR_OPERAND_BLOCK) continue;
        if (ir_basic_block* n = redirected(op->block)) op->block = n;
      }
    }
    // Each split source leaves the list and its new block joins it: the
    // count stays, and the list is rewritten where it lies.
    auto** predecessors = static_cast<ir_basic_block**>(join->predecessors.data);
    u64 kept = 0;
    for (u64 k = 0; k < join->predecessors.count; ++k)
      if (!redirected(predecessors[k])) predecessors[kept++] = predecessors[k];
    for (u64 k = first; k < last; ++k) {
      predecessors[kept++] = splits[k].through;
      through[splits[k].source->index] = nullptr;
    }
    join->predecessors.count = kept;
  }
}

// Moves each new block of `splits` (made in source order, after the
// `original` blocks) to just behind its source. Left at the end of the
// function, a block of phi copies would stretch every value it copies over
// the whole function in the linear order that register allocation and slot
// sharing read, so a large routine of many joins kept all its values apart;
// next to its source, a copied value lives from its source to the copy.
void cfg_place_splits_after_sources(ir_function* function, std::vector<split_edge>& splits, u64 original) {
  if (splits.empty()) return;
  // By source, each source's in the order they were made (its successors').
  std::stable_sort(splits.begin(), splits.end(),
                   [](const split_edge& a, const split_edge& b) { return a.source->index < b.source->index; });
  auto** blocks = static_cast<ir_basic_block**>(function->blocks.data);
  std::vector<ir_basic_block*> order;
  order.reserve(function->blocks.count);
  u64 next_split = 0;
  for (u64 b = 0; b < original; ++b) {
    order.push_back(blocks[b]);
    for (; next_split < splits.size() && splits[next_split].source == blocks[b]; ++next_split)
      order.push_back(splits[next_split].through);
  }
  if (order.size() != function->blocks.count)
    internal_error("cfg_place_splits_after_sources", "%llu blocks placed of %llu",
                   static_cast<unsigned long long>(order.size()),
                   static_cast<unsigned long long>(function->blocks.count));
  for (u64 b = 0; b < order.size(); ++b) {
    blocks[b] = order[b];
    order[b]->index = static_cast<u32>(b);
  }
}

}  // namespace

// Splits every edge P->S where P has several successors, S several
// predecessors and S begins with a phi, through a new block that only
// branches to S. Splitting never makes a new critical edge, so one walk over
// the edges in block and successor order finds them all. The sources' side
// of each split is done as it is found; the joins' side (phis and
// predecessor lists) once per join at the end, so that a join of many
// predecessors is walked once rather than once per split edge. A split
// leaves a join's predecessor count as it was, so putting off the joins'
// side changes no decision of the walk.
comp_status optimizer_split_critical_edges_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  KX_TRY(optimizer_cfg_rebuild_on_entry(status, function));
  u64 counter = 0;
  const u64 original = function->blocks.count;
  std::vector<split_edge> splits;
  for (u64 b = 0; b < original; ++b) {
    ir_basic_block* p = cfg_block_at(function, b);
    if (!p || p->successors.count <= 1) continue;
    auto** successors = static_cast<ir_basic_block**>(p->successors.data);
    for (u64 k = 0; k < p->successors.count; ++k) {
      ir_basic_block* s = successors[k];
      if (!s || s->predecessors.count <= 1 || !optimizer_block_has_phi(s)) continue;
      string_view name;
      optimizer_make_split_block_name(&name, function->blocks.arena, p, s, counter++);
      // The new block holds one branch and joins one edge on each side.
      ir_basic_block* n = ir_function_create_block_sized(function, &name, 1, 1);
      if (!n) return comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_split_critical_edges_function");
      n->splits_edge = 1;
      KX_TRY(optimizer_append_branch_only_block(status, n, s));
      KX_TRY(optimizer_rewrite_terminator_target(status, p, s, n));
      successors[k] = n;
      KX_TRY(vector_push(status, &n->predecessors, &p));
      KX_TRY(vector_push(status, &n->successors, &s));
      splits.push_back(split_edge{s, p, n});
    }
  }
  cfg_redirect_joins(splits, original);
  cfg_place_splits_after_sources(function, splits, original);
  return comp_status_ok(status);
}

}  // namespace korvex
