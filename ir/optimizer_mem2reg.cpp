// mem2reg: promotes scalar stack slots reached only by loads and stores to
// temps, with phis on iterated dominance frontiers and renaming over the
// dominator tree.
#include <algorithm>
#include <functional>
#include <vector>

#include "ir/cfg.h"
#include "ir/loop_forest.h"
#include "ir/optimizer.h"

namespace korvex {

namespace {

constexpr u32 kM2rNone = ~0u;

struct m2r_var {
  u32 slot_id;
  ir_type type;
  bool promotable;
  // The last block listed among its stores and among its loads read before
  // any store of the block: blocks are walked in order, so a block already
  // listed is the last one.
  ir_basic_block* last_def;
  ir_basic_block* last_use;
  u32 top;  // its current value: an entry of the renaming stack, or kM2rNone
};

// (variable, block) pairs of one kind, grouped by variable in the order
// they were found: the blocks of variable v are at[v] .. at[v + 1].
struct m2r_block_lists {
  std::vector<std::pair<u32, ir_basic_block*>> found;
  std::vector<u32> at;
  std::vector<ir_basic_block*> blocks;

  void group(u64 var_count) {
    at.assign(var_count + 1, 0);
    for (const auto& [v, b] : found) ++at[v + 1];
    for (u64 v = 0; v < var_count; ++v) at[v + 1] += at[v];
    blocks.resize(found.size());
    std::vector<u32> fill(at.begin(), at.end() - 1);
    for (const auto& [v, b] : found) blocks[fill[v]++] = b;
  }
};

// One value a variable holds during the renaming walk, with the entry of
// the value it hid.
struct m2r_stack_entry {
  ir_value value;
  u32 var;
  u32 below;
};

struct m2r_phi_site {
  u32 block;
  u32 var;
  u32 id;
};

ir_basic_block* m2r_block(ir_function* f, u64 i) { return *vector_get<ir_basic_block*>(&f->blocks, i); }

// Slot types that fit one register: every scalar kind, but not a memory
// block (a ptr type wider than 64 bits stands for an aggregate).
bool m2r_type_promotable(const ir_type* type) {
  return optimizer_ir_type_is_promotable_scalar(type) && type->bits <= 64;
}

ir_instruction* m2r_find_instruction_by_result(ir_basic_block* block, u32 id) {
  if (!block || id == 0) return nullptr;
  for (u64 i = 0; i < block->instructions.count; ++i) {
    ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
    if (ins->result_id == id) return ins;
  }
  return nullptr;
}

// The walks that find where variables live take, in most functions, a few
// steps per block and edge all told; past this many they take loops whole
// (below).
constexpr u64 kLiveWalkStepsPerEdge = 8;

// Where each variable lives on entry to a block, found back from its loads,
// one variable at a time, block by block. Once the walks have grown long
// (the counters of nested FOR loops each live through the whole nest inside
// their loop), a natural loop (its head dominating the blocks that jump back
// to it) holding no store of the variable lives whole as soon as the walk
// meets any of its blocks, since each of them reaches that one without a
// store: the walk marks the loop and goes on from its head, so a nest
// costs a step, not its blocks.
struct m2r_liveness {
  ir_function* function = nullptr;
  const dominance_info* dom = nullptr;
  u64 walked = 0, budget = 0;
  bool loops_looked_for = false;
  // The natural loops as a forest, with the numbers of a walk of the loop
  // tree by head: a loop holds another exactly when its numbers enclose the
  // other's. Without loops (or loops that do not nest) the walk goes block
  // by block.
  loop_forest forest;
  bool have_loops = false;
  std::vector<u32> enter, leave;
  // The variable being looked at, marked with its stamp: blocks where it
  // lives on entry (besides those in a whole loop), blocks that store it,
  // and heads of loops where it lives whole; and the entry numbers of the
  // innermost loops that hold its stores, in order.
  u64 stamp = 0;
  std::vector<u64> live_in, defined_in, whole;
  std::vector<u32> stored_loops;
  std::vector<ir_basic_block*> work;

  void init(ir_function* f, const dominance_info* tree);
  void find_loops();
  void find(ir_basic_block* const* stores, u64 store_count, ir_basic_block* const* loads, u64 load_count);
  bool loop_has_store(u32 head) const {
    auto at = std::lower_bound(stored_loops.begin(), stored_loops.end(), enter[head]);
    return at != stored_loops.end() && *at <= leave[head];
  }
  // The outermost loop around `block` with no store in it, or kLoopNone;
  // *covered when one of those lives whole already.
  u32 loop_without_store(u64 block, bool* covered) const {
    *covered = false;
    u32 found = kLoopNone;
    if (!have_loops) return found;
    for (u32 head = forest.loop_of[block]; head != kLoopNone && !loop_has_store(head); head = forest.parent[head]) {
      if (whole[head] == stamp) {
        *covered = true;
        return head;
      }
      found = head;
    }
    return found;
  }
  bool holds(u64 block) const {
    if (live_in[block] == stamp) return true;
    bool covered;
    (void)loop_without_store(block, &covered);
    return covered;
  }
};

// The graph of natural loops for loop_forest_find: heads deeper in the
// dominator tree first.
struct m2r_loops {
  ir_function* function;
  const dominance_info& dom;
  const std::vector<std::pair<u32, u32>>& heads;  // (walk number, head), deepest first
  u64 count() const { return heads.size(); }
  u64 head(u64 k) const { return heads[k].second; }
  bool reached(u64 b) const { return static_cast<const u32*>(dom.tree_in.data)[b] != UINT32_MAX; }
  bool dominates(u64 a, u64 b) const {
    const u32* in = static_cast<const u32*>(dom.tree_in.data);
    const u32* out = static_cast<const u32*>(dom.tree_out.data);
    return reached(a) && reached(b) && in[a] <= in[b] && out[b] <= out[a];
  }
  template <typename Visit>
  void for_each_latch(u64 k, Visit&& visit) const {
    const ir_basic_block* h = m2r_block(function, head(k));
    for (u64 i = 0; i < h->predecessors.count; ++i) {
      const u64 p = (*vector_get<ir_basic_block*>(&h->predecessors, i))->index;
      if (dominates(head(k), p)) visit(p);
    }
  }
  template <typename Visit>
  void for_each_predecessor(u64 b, Visit&& visit) const {
    const ir_basic_block* block = m2r_block(function, b);
    for (u64 i = 0; i < block->predecessors.count; ++i) visit((*vector_get<ir_basic_block*>(&block->predecessors, i))->index);
  }
};

void m2r_liveness::init(ir_function* f, const dominance_info* tree) {
  function = f;
  dom = tree;
  const u64 n = function->blocks.count;
  live_in.assign(n, 0);
  defined_in.assign(n, 0);
  u64 edges = 0;
  for (u64 b = 0; b < n; ++b) edges += m2r_block(function, b)->predecessors.count;
  budget = kLiveWalkStepsPerEdge * (n + edges);
}

void m2r_liveness::find_loops() {
  loops_looked_for = true;
  const u64 n = function->blocks.count;
  whole.assign(n, 0);
  std::vector<std::pair<u32, u32>> heads;
  const u32* in = static_cast<const u32*>(dom->tree_in.data);
  const m2r_loops graph{function, *dom, heads};
  for (u64 b = 0; b < n; ++b) {
    bool is_head = false;
    graph.for_each_predecessor(b, [&](u64 p) { is_head = is_head || graph.dominates(b, p); });
    if (is_head) heads.push_back({in[b], static_cast<u32>(b)});
  }
  if (heads.empty()) return;
  std::sort(heads.begin(), heads.end(), std::greater<>());
  if (!loop_forest_find(&forest, n, graph)) return;
  // The loop tree's walk numbers: children after their parent, in the
  // order of the heads.
  std::vector<u32> child_start(n + 1, 0), children(heads.size());
  for (const auto& [number, head] : heads)
    if (forest.parent[head] != kLoopNone) ++child_start[forest.parent[head] + 1];
  for (u64 b = 0; b < n; ++b) child_start[b + 1] += child_start[b];
  std::vector<u32> fill(child_start.begin(), child_start.end() - 1);
  for (const auto& [number, head] : heads)
    if (forest.parent[head] != kLoopNone) children[fill[forest.parent[head]]++] = head;
  enter.assign(n, 0);
  leave.assign(n, 0);
  u32 clock = 0;
  std::vector<std::pair<u32, u32>> walk;  // head, next child
  for (const auto& [number, root] : heads) {
    if (forest.parent[root] != kLoopNone) continue;
    enter[root] = clock++;
    walk.push_back({root, child_start[root]});
    while (!walk.empty()) {
      auto& [head, next] = walk.back();
      if (next < child_start[head + 1]) {
        const u32 child = children[next++];
        enter[child] = clock++;
        walk.push_back({child, child_start[child]});
      } else {
        leave[head] = clock++;
        walk.pop_back();
      }
    }
  }
  have_loops = true;
}

void m2r_liveness::find(ir_basic_block* const* stores, u64 store_count, ir_basic_block* const* loads,
                        u64 load_count) {
  if (walked > budget && !loops_looked_for) find_loops();
  ++stamp;
  stored_loops.clear();
  for (u64 d = 0; d < store_count; ++d) {
    const u64 b = stores[d]->index;
    defined_in[b] = stamp;
    if (have_loops && forest.loop_of[b] != kLoopNone) stored_loops.push_back(enter[forest.loop_of[b]]);
  }
  std::sort(stored_loops.begin(), stored_loops.end());
  work.assign(loads, loads + load_count);
  for (ir_basic_block* u : work) live_in[u->index] = stamp;
  while (!work.empty()) {
    ir_basic_block* x = work.back();
    work.pop_back();
    walked += 1 + x->predecessors.count;
    for (u64 k = 0; k < x->predecessors.count; ++k) {
      ir_basic_block* p = *vector_get<ir_basic_block*>(&x->predecessors, k);
      if (defined_in[p->index] == stamp || live_in[p->index] == stamp) continue;
      bool covered;
      const u32 loop = loop_without_store(p->index, &covered);
      if (covered) continue;
      if (loop != kLoopNone) {
        // The loop lives whole; the walk goes on before its head.
        whole[loop] = stamp;
        p = m2r_block(function, loop);
        if (live_in[p->index] == stamp) continue;
      }
      live_in[p->index] = stamp;
      work.push_back(p);
    }
  }
}

// The instructions that name a promoted slot as operand 0: its loads, its
// stores and its lifetime markers.
bool m2r_names_slot(const ir_instruction* ins) {
  return ins->opcode == IR_OP_LOAD || ins->opcode == IR_OP_STORE || ir_opcode_is_lifetime_marker(ins->opcode);
}

}  // namespace

comp_status optimizer_mem2reg_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  KX_TRY(optimizer_cfg_rebuild_on_entry(status, function));
  // A phi in the entry block would have no value for the function's own
  // start; leave functions that branch back to their entry alone.
  if (m2r_block(function, 0)->predecessors.count != 0) return *status;

  const u32 max = ir_function_max_result_id(function);
  KX_TRY(optimizer_check_id_range(status, max));
  std::vector<i32> var_of(static_cast<u64>(max) + 1, -1);
  std::vector<m2r_var> vars;

  // 1. Candidates and their uses.
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = m2r_block(function, b);
    for (u64 i = 0; block && i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      if (ins->opcode == IR_OP_ALLOCA && ins->result_id && m2r_type_promotable(&ins->result_type)) {
        var_of[ins->result_id] = static_cast<i32>(vars.size());
        vars.push_back(m2r_var{ins->result_id, ins->result_type, true, nullptr, nullptr, kM2rNone});
      }
    }
  }
  if (vars.empty()) return *status;
  m2r_block_lists defs, uses;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = m2r_block(function, b);
    for (u64 i = 0; block && i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      for (u64 k = 0; k < ins->operands.count; ++k) {
        const ir_operand* op = vector_get<ir_operand>(&ins->operands, k);
        if (op->kind != IR_OPERAND_VALUE || op->value.kind != IR_VALUE_TEMP || op->value.id > max) continue;
        i32 v = var_of[op->value.id];
        if (v < 0 || !vars[v].promotable) continue;
        m2r_var& var = vars[v];
        if (ir_instruction_is_volatile(ins)) {
          var.promotable = false;  // every access of a volatile object stays
        } else if (ins->opcode == IR_OP_LOAD && k == 0) {
          if (!ir_type_equal(&ins->result_type, &var.type)) var.promotable = false;
          if (var.last_def != block && var.last_use != block) {
            var.last_use = block;
            uses.found.push_back({static_cast<u32>(v), block});
          }
        } else if (ins->opcode == IR_OP_STORE && k == 0 && ins->operands.count >= 2) {
          const ir_operand* stored = vector_get<ir_operand>(&ins->operands, 1);
          if (stored->kind != IR_OPERAND_VALUE || !optimizer_value_can_coerce_to_type(&stored->value, &var.type)) {
            var.promotable = false;
          } else if (var.last_def != block) {
            var.last_def = block;
            defs.found.push_back({static_cast<u32>(v), block});
          }
        } else if (ir_opcode_is_lifetime_marker(ins->opcode)) {
          // Goes with the slot.
        } else {
          var.promotable = false;
        }
      }
    }
  }

  // 2. Phi placement on iterated dominance frontiers, and 3. the dominator
  // children for the renaming walk (phis change no edge, so one dominator
  // tree serves both).
  defs.group(vars.size());
  uses.group(vars.size());
  u32 next_id = max + 1;
  const u64 n = function->blocks.count;
  // The phis made, in the order made; then grouped by block (in that order
  // within a block) as block_phis[phi_at[b], phi_at[b + 1]).
  std::vector<m2r_phi_site> made;
  // The dominator children of block b, in block order, are
  // children[child_at[b], child_at[b + 1]).
  std::vector<ir_basic_block*> children;
  std::vector<u64> child_at(n + 1, 0);
  {
    cfg graph;
    dominance_info dom;
    // The edges were rebuilt on entry; nothing since has touched a branch.
    KX_TRY(optimizer_build_cfg_and_dom_tree_from_edges(status, function, &graph, &dom));
    std::vector<ir_basic_block*> parent(n, nullptr);
    for (u64 b = 1; b < n; ++b) {
      ir_basic_block* block = m2r_block(function, b);
      ir_basic_block* idom = dominance_idom(&dom, block);
      if (idom && idom != block) {
        parent[b] = idom;
        ++child_at[idom->index + 1];
      }
    }
    for (u64 b = 0; b < n; ++b) child_at[b + 1] += child_at[b];
    children.resize(child_at[n]);
    std::vector<u64> fill(child_at.begin(), child_at.end() - 1);
    for (u64 b = 1; b < n; ++b)
      if (parent[b]) children[fill[parent[b]->index]++] = m2r_block(function, b);
    dominance_phi_scratch scratch;
    std::vector<ir_basic_block*> phi_blocks;
    // Where each variable is live on entry: only there can a phi be read,
    // so a value that dies inside a region (a selector, a temporary) gets no
    // phis at the joins after it.
    m2r_liveness liveness;
    liveness.init(function, &dom);
    const dominance_live_in live{
        [](const void* context, u64 block) { return static_cast<const m2r_liveness*>(context)->holds(block); },
        &liveness};
    for (u64 v = 0; v < vars.size() && comp_status_is_ok(*status); ++v) {
      m2r_var& var = vars[v];
      ir_basic_block* const* def_blocks = defs.blocks.data() + defs.at[v];
      const u64 def_count = defs.at[v + 1] - defs.at[v];
      if (!var.promotable || def_count == 0) continue;
      liveness.find(def_blocks, def_count, uses.blocks.data() + uses.at[v], uses.at[v + 1] - uses.at[v]);
      if (!comp_status_is_ok(dominance_phi_blocks(status, &dom, def_blocks, def_count, &scratch, &phi_blocks, &live)))
        break;
      for (ir_basic_block* f : phi_blocks) {
        ir_instruction phi{};
        phi.opcode = IR_OP_PHI;
        phi.result_type = var.type;
        phi.result_id = next_id++;
        // A value and a block for each predecessor, in storage taken once,
        // beside the block's other operands.
        const u64 room = f->predecessors.count ? 2 * f->predecessors.count : 1;
        if (void* data = f->storage ? arena_alloc(f->storage, room * sizeof(ir_operand), alignof(ir_operand)) : nullptr)
          phi.operands = vector{data, sizeof(ir_operand), 0, room, f->storage};
        else if (!comp_status_is_ok(vector_init(status, &phi.operands, nullptr, sizeof(ir_operand), room)))
          break;
        if (!comp_status_is_ok(optimizer_block_insert_instruction_at(status, f, optimizer_phi_insert_index(f), &phi))) {
          ir_instruction_dispose(&phi);
          break;
        }
        made.push_back(m2r_phi_site{f->index, static_cast<u32>(v), phi.result_id});
      }
    }
    dominance_dispose(&dom);
    cfg_dispose(&graph);
    KX_TRY(*status);
  }

  std::vector<u32> phi_at(n + 1, 0);
  std::vector<m2r_phi_site> block_phis(made.size());
  for (const m2r_phi_site& site : made) ++phi_at[site.block + 1];
  for (u64 b = 0; b < n; ++b) phi_at[b + 1] += phi_at[b];
  {
    std::vector<u32> fill(phi_at.begin(), phi_at.end() - 1);
    for (const m2r_phi_site& site : made) block_phis[fill[site.block]++] = site;
  }

  // The renaming stack: each variable's values, newest on top, linked
  // through `below`; entries leave in the order they came.
  std::vector<m2r_stack_entry> stack;
  auto push_value = [&](u32 v, const ir_value& value) {
    stack.push_back(m2r_stack_entry{value, v, vars[v].top});
    vars[v].top = static_cast<u32>(stack.size() - 1);
  };
  auto top_value = [&](u32 v) -> const ir_value& { return stack[vars[v].top].value; };
  for (u64 v = 0; v < vars.size(); ++v)
    if (vars[v].promotable) push_value(static_cast<u32>(v), optimizer_zero_value_for_type(&vars[v].type));

  // 4. Renaming, depth first over the dominator tree with an explicit stack.
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 16));
  // Entries are made for loads, whose ids are at most `max`: the index by id
  // is sized once.
  try {
    map.first.assign(static_cast<u64>(max) + 1, 0);
  } catch (...) {
    optimizer_map_dispose(&map);
    return comp_status_fail(status, STATUS_NO_MEMORY, "optimizer_mem2reg_function");
  }
  // The values each entered block pushed are on top of the stack when the
  // walk leaves it.
  struct frame {
    ir_basic_block* block;
    bool entered;
    u64 pushed_from;  // size of `stack` when the block was entered
  };
  optimizer_replacement_walk renamed;
  renamed.visited.assign(next_id, 0);  // every id there is, the new phis' included
  std::vector<frame> walk;
  std::vector<u8> visited(n, 0);
  walk.push_back(frame{m2r_block(function, 0), false, 0});
  while (!walk.empty() && comp_status_is_ok(*status)) {
    frame& top = walk.back();
    if (top.entered) {
      for (u64 k = stack.size(); k-- > top.pushed_from;) vars[stack[k].var].top = stack[k].below;
      stack.resize(top.pushed_from);
      walk.pop_back();
      continue;
    }
    top.entered = true;
    top.pushed_from = stack.size();
    ir_basic_block* block = top.block;
    visited[block->index] = 1;
    for (u32 k = phi_at[block->index]; k < phi_at[block->index + 1]; ++k) {
      const m2r_phi_site& site = block_phis[k];
      ir_value t;
      ir_value_make_temp(&t, site.id, &vars[site.var].type);
      push_value(site.var, t);
    }
    for (u64 i = 0; i < block->instructions.count; ++i) {
      ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      renamed.visit(ins, &map);
      if (ins->opcode == IR_OP_ALLOCA && ins->result_id <= max && var_of[ins->result_id] >= 0 &&
          vars[var_of[ins->result_id]].promotable) {
        optimizer_make_nop(ins);
        continue;
      }
      if (!m2r_names_slot(ins) || ins->operands.count == 0) continue;
      const ir_operand* address = vector_get<ir_operand>(&ins->operands, 0);
      if (address->kind != IR_OPERAND_VALUE || address->value.kind != IR_VALUE_TEMP || address->value.id > max) continue;
      i32 v = var_of[address->value.id];
      if (v < 0 || !vars[v].promotable) continue;
      m2r_var& var = vars[v];
      if (ir_opcode_is_lifetime_marker(ins->opcode)) {
        optimizer_make_nop(ins);
      } else if (ins->opcode == IR_OP_LOAD) {
        const ir_value current = top_value(static_cast<u32>(v));
        u32 id = ins->result_id;
        optimizer_make_nop(ins);
        if (!comp_status_is_ok(optimizer_map_add(status, &map, id, &current))) break;
      } else if (ins->operands.count >= 2) {
        const ir_operand* stored = vector_get<ir_operand>(&ins->operands, 1);
        if (stored->kind != IR_OPERAND_VALUE) continue;
        ir_value value = optimizer_resolve_replacement_value(&map, stored->value);
        push_value(static_cast<u32>(v), optimizer_coerce_value_to_type(&value, &var.type));
        optimizer_make_nop(ins);
      }
    }
    if (!comp_status_is_ok(*status)) break;
    for (u64 k = 0; k < block->successors.count && comp_status_is_ok(*status); ++k) {
      ir_basic_block* s = *vector_get<ir_basic_block*>(&block->successors, k);
      for (u32 q = phi_at[s->index]; q < phi_at[s->index + 1]; ++q) {
        const u32 v = block_phis[q].var;
        ir_instruction* phi = m2r_find_instruction_by_result(s, block_phis[q].id);
        if (!phi) {
          (void)comp_status_fail(status, STATUS_FRONTEND, "mem2reg missing inserted phi");  // the walk stops on it
          break;
        }
        ir_value incoming = top_value(v);
        if (!comp_status_is_ok(ir_instruction_add_value_operand(status, phi, &incoming)) ||
            !comp_status_is_ok(ir_instruction_add_block_operand(status, phi, block))) {
          break;
        }
        // A block already entered (a loop header) is not walked again.
        if (visited[s->index]) renamed.revisit(phi);
      }
    }
    for (u64 k = child_at[block->index + 1]; k-- > child_at[block->index];)
      walk.push_back(frame{children[k], false, 0});
  }

  if (comp_status_is_ok(*status)) {
    // Blocks no path reaches were not renamed: their accesses of promoted
    // slots read the type's zero and write nothing, so no use is left
    // naming a slot that no longer exists. Phis get a zero pair for each
    // such predecessor, one pair per predecessor as the verifier expects.
    for (u64 b = 0; b < n && comp_status_is_ok(*status); ++b) {
      ir_basic_block* block = m2r_block(function, b);
      if (visited[b]) continue;
      for (u64 i = 0; i < block->instructions.count; ++i) {
        ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
        renamed.visit(ins, &map);
        if (ins->opcode == IR_OP_ALLOCA && ins->result_id <= max && var_of[ins->result_id] >= 0 &&
            vars[var_of[ins->result_id]].promotable) {
          optimizer_make_nop(ins);
          continue;
        }
        if (!m2r_names_slot(ins) || ins->operands.count == 0) continue;
        const ir_operand* address = vector_get<ir_operand>(&ins->operands, 0);
        if (address->kind != IR_OPERAND_VALUE || address->value.kind != IR_VALUE_TEMP || address->value.id > max)
          continue;
        i32 v = var_of[address->value.id];
        if (v < 0 || !vars[v].promotable) continue;
        if (ins->opcode == IR_OP_LOAD) {
          ir_value zero = optimizer_zero_value_for_type(&vars[v].type);
          u32 id = ins->result_id;
          optimizer_make_nop(ins);
          if (!comp_status_is_ok(optimizer_map_add(status, &map, id, &zero))) break;
        } else {
          optimizer_make_nop(ins);
        }
      }
      for (u64 k = 0; k < block->successors.count && comp_status_is_ok(*status); ++k) {
        ir_basic_block* s = *vector_get<ir_basic_block*>(&block->successors, k);
        for (u32 q = phi_at[s->index]; q < phi_at[s->index + 1]; ++q) {
          ir_instruction* phi = m2r_find_instruction_by_result(s, block_phis[q].id);
          ir_value zero = optimizer_zero_value_for_type(&vars[block_phis[q].var].type);
          if (!phi || !comp_status_is_ok(ir_instruction_add_value_operand(status, phi, &zero)) ||
              !comp_status_is_ok(ir_instruction_add_block_operand(status, phi, block))) {
            break;
          }
        }
      }
    }
  }
  // Values that reached a phi before their own load was renamed (a loop
  // back edge) are resolved here, in two rounds for chains.
  if (comp_status_is_ok(*status)) renamed.finish(&map, 2);
  optimizer_map_dispose(&map);
  return *status;
}

}  // namespace korvex
