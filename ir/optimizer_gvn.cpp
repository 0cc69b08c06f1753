// gvn-conservative: replaces a pure instruction by an earlier dominating one
// that computes the same expression, and a load by an earlier dominating
// load of the same address when no memory write can come between them.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "ir/cfg.h"
#include "ir/optimizer.h"
#include "ir/optimizer_expr.h"

namespace korvex {

namespace {

ir_basic_block* gvn_block(ir_function* f, u64 i) { return *vector_get<ir_basic_block*>(&f->blocks, i); }

struct gvn_site {
  ir_basic_block* block;
  u64 block_index;  // the block's position in the function
  u64 position;
  u32 id;
  ir_type type;
};

struct gvn_load {
  ir_basic_block* block;
  u64 position;
  u32 id;
  ir_type type;
  ir_operand address;
};

// Answers "can a memory write lie on some path from the end of block A to
// the start of block B without passing A again?". Passing A re-executes
// the earlier load, but B may be passed several times (a loop around B that
// avoids A), and then all of B counts. A dominates B here, so every block
// that reaches B without passing A is reached from A: the blocks found by
// walking back from B and stopping at A are exactly the ones in between.
// Results are kept per block pair.
struct gvn_write_paths {
  ir_function* function;
  std::vector<u8> block_writes;
  bool any_write;
  std::map<std::pair<u64, u64>, bool> cache;

  bool between(ir_basic_block* a, ir_basic_block* b) {
    if (!any_write) return false;
    auto key = std::make_pair<u64, u64>(a->index, b->index);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    std::vector<u8> seen(function->blocks.count, 0);
    std::vector<ir_basic_block*> work;
    bool result = false;
    for (u64 k = 0; k < b->predecessors.count; ++k) work.push_back(*vector_get<ir_basic_block*>(&b->predecessors, k));
    while (!work.empty() && !result) {
      ir_basic_block* x = work.back();
      work.pop_back();
      if (x == a || seen[x->index]) continue;
      seen[x->index] = 1;
      result = block_writes[x->index] != 0;
      for (u64 k = 0; k < x->predecessors.count; ++k) work.push_back(*vector_get<ir_basic_block*>(&x->predecessors, k));
    }
    cache.emplace(key, result);
    return result;
  }
};

bool gvn_block_range_writes(ir_basic_block* block, u64 from, u64 to) {
  for (u64 i = from; i < to && i < block->instructions.count; ++i)
    if (optimizer_opcode_may_write_memory(vector_get<ir_instruction>(&block->instructions, i)->opcode)) return true;
  return false;
}

// For each block (by index), the largest block index in its dominator
// subtree: once the walk in block order is past it, nothing computed in the
// block can dominate what is still to come.
std::vector<u64> gvn_subtree_last(const dominance_info* dom, u64 count) {
  std::vector<u64> last(count);
  for (u64 i = 0; i < count; ++i) last[i] = i;
  const u32* in = static_cast<const u32*>(dom->tree_in.data);
  const u32* first = static_cast<const u32*>(dom->tree_first.data);
  const u32* children = static_cast<const u32*>(dom->tree_children.data);
  if (!in || !first || dom->tree_in.count < count) return last;
  // Children enter the tree after their parent: in falling entry order
  // every child is done before its parent takes its maximum.
  u64 numbers = 0;
  for (u64 i = 0; i < count; ++i)
    if (in[i] != UINT32_MAX) numbers = std::max<u64>(numbers, u64{in[i]} + 1);
  std::vector<u64> by_entry(numbers, UINT64_MAX);
  for (u64 i = 0; i < count; ++i)
    if (in[i] != UINT32_MAX) by_entry[in[i]] = i;
  for (u64 e = numbers; e-- > 0;) {
    u64 node = by_entry[e];
    if (node == UINT64_MAX) continue;
    for (u32 k = first[node]; k < first[node + 1]; ++k) last[node] = std::max(last[node], last[children[k]]);
  }
  return last;
}

}  // namespace

bool optimizer_instruction_dominates_position(const dominance_info* dom, const ir_basic_block* a, u64 i,
                                              const ir_basic_block* b, u64 j) {
  if (!a || !b) return false;
  if (a == b) return i < j;
  return dominance_dominates(dom, a, b);
}

comp_status optimizer_gvn_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  cfg graph;
  dominance_info dom;
  KX_TRY(function->edges_current ? optimizer_build_cfg_and_dom_tree_from_edges(status, function, &graph, &dom)
                                 : optimizer_build_cfg_and_dom_tree(status, function, &graph, &dom));
  optimizer_replacement_map map;
  if (!comp_status_is_ok(optimizer_map_init(status, &map, 16))) {
    dominance_dispose(&dom);
    cfg_dispose(&graph);
    return *status;
  }
  gvn_write_paths paths{function, std::vector<u8>(function->blocks.count, 0), false, {}};
  for (u64 b = 0; b < function->blocks.count; ++b) {
    paths.block_writes[b] = gvn_block_range_writes(gvn_block(function, b), 0, UINT64_MAX);
    paths.any_write |= paths.block_writes[b] != 0;
  }

  std::vector<u64> subtree_last;
  try {
    subtree_last = gvn_subtree_last(&dom, function->blocks.count);
  } catch (...) {
    // The walk below stops on the failed status, and the tables are freed after it.
    (void)comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_gvn_function");
  }
  optimizer_replacement_walk walk;
  std::unordered_multimap<u64, gvn_site> expressions;
  std::vector<gvn_load> loads;
  for (u64 b = 0; b < function->blocks.count && comp_status_is_ok(*status); ++b) {
    ir_basic_block* block = gvn_block(function, b);
    for (u64 p = 0; p < block->instructions.count && comp_status_is_ok(*status); ++p) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, p);
      walk.visit(ins, &map);
      if (ins->opcode == IR_OP_LOAD) {
        // A volatile load reads memory again each time.
        if (ins->result_id == 0 || ins->operands.count < 1 || ir_instruction_is_volatile(ins)) continue;
        const ir_operand* address = vector_get<ir_operand>(&ins->operands, 0);
        if (address->kind != IR_OPERAND_VALUE) continue;
        bool replaced = false;
        for (u64 k = loads.size(); k-- > 0;) {
          const gvn_load& e = loads[k];
          if (!ir_type_equal(&e.type, &ins->result_type) || !optimizer_operand_equal(&e.address, address)) continue;
          if (!optimizer_instruction_dominates_position(&dom, e.block, e.position, block, p)) continue;
          // No write between the two on any path: after E in its block, in
          // the blocks between, and before I in its block.
          bool write = e.block == block ? gvn_block_range_writes(block, e.position + 1, p)
                                        : gvn_block_range_writes(e.block, e.position + 1, UINT64_MAX) ||
                                              gvn_block_range_writes(block, 0, p) || paths.between(e.block, block);
          if (write) continue;
          ir_value earlier;
          ir_value_make_temp(&earlier, e.id, &e.type);
          u32 id = ins->result_id;
          if (!comp_status_is_ok(optimizer_map_add(status, &map, id, &earlier))) break;  // the pass stops
          optimizer_make_nop(ins);
          replaced = true;
          break;
        }
        if (!replaced) loads.push_back(gvn_load{block, p, ins->result_id, ins->result_type, *address});
        continue;
      }
      if (optimizer_opcode_may_write_memory(ins->opcode)) loads.clear();
      if (!optimizer_cse_is_candidate(ins)) continue;
      u64 h = optimizer_expression_hash(ins);
      const gvn_site* found = nullptr;
      auto range = expressions.equal_range(h);
      for (auto it = range.first; it != range.second && !found;) {
        const gvn_site& j = it->second;
        // Past its block's dominator subtree an expression can match nothing
        // more; dropping it keeps sibling blocks from piling up in a bucket.
        if (subtree_last[j.block_index] < b) {
          it = expressions.erase(it);
          continue;
        }
        ++it;
        const ir_instruction* other = vector_get<ir_instruction>(&j.block->instructions, j.position);
        if (!other || other->result_id != j.id || !optimizer_instr_same_expression(other, ins)) continue;
        if (optimizer_instruction_dominates_position(&dom, j.block, j.position, block, p)) found = &j;
      }
      if (!found) {
        expressions.emplace(h, gvn_site{block, b, p, ins->result_id, ins->result_type});
        continue;
      }
      ir_value earlier;
      ir_value_make_temp(&earlier, found->id, &found->type);
      if (!comp_status_is_ok(optimizer_map_add(status, &map, ins->result_id, &earlier))) break;
      optimizer_make_nop(ins);
    }
  }
  // Chains (a replaced value that itself was replaced) resolve fully.
  if (comp_status_is_ok(*status)) walk.finish(&map, 1);
  optimizer_map_dispose(&map);
  dominance_dispose(&dom);
  cfg_dispose(&graph);
  return *status;
}

}  // namespace korvex
