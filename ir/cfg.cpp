#include "ir/cfg.h"

#include <vector>

#include "ir/optimizer.h"

namespace korvex {

static bool cfg_ok(const comp_status& s) { return s.code == STATUS_OK; }

comp_status cfg_node_init(comp_status* status, cfg_node* node, arena* a, ir_basic_block* block) {
  if (!node) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "cfg_node_init");
  *node = cfg_node{};
  node->block = block;
  if (!cfg_ok(vector_init(status, &node->predecessors, a, sizeof(cfg_node*), 4)))
    return comp_status_fail(status, STATUS_NO_MEMORY, "cfg_node_init");
  if (!cfg_ok(vector_init(status, &node->successors, a, sizeof(cfg_node*), 4)))
    return comp_status_fail(status, STATUS_NO_MEMORY, "cfg_node_init");
  return comp_status_ok(status);
}

void cfg_dispose(cfg* graph) {
  if (!graph) return;
  for (u64 i = 0; i < graph->nodes.count; ++i) {
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, i);
    vector_dispose(&node->predecessors);
    vector_dispose(&node->successors);
  }
  vector_dispose(&graph->nodes);
  graph->function = nullptr;
  graph->arena = nullptr;
}

// Blocks know their position, so the node of a block is found directly;
// the pointer comparison guards against blocks of other functions.
u64 dom_block_index(const cfg* graph, const ir_basic_block* block) {
  if (!graph || !block) return UINT64_MAX;
  const cfg_node* node = vector_get<cfg_node>(&graph->nodes, block->index);
  if (node && node->block == block) return block->index;
  for (u64 i = 0; i < graph->nodes.count; ++i)
    if (vector_get<cfg_node>(&graph->nodes, i)->block == block) return i;
  return UINT64_MAX;
}

cfg_node* cfg_find_node(const cfg* graph, const ir_basic_block* block) {
  u64 index = dom_block_index(graph, block);
  if (index == UINT64_MAX) return nullptr;
  return const_cast<cfg_node*>(vector_get<cfg_node>(&graph->nodes, index));
}

u64 cfg_node_count(const cfg* graph) { return graph ? graph->nodes.count : 0; }

cfg_node* cfg_get_node(const cfg* graph, u64 index) {
  return graph ? const_cast<cfg_node*>(vector_get<cfg_node>(&graph->nodes, index)) : nullptr;
}

comp_status cfg_build(comp_status* status, cfg* graph, ir_function* function, arena* a) {
  if (!graph || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "cfg_build");
  *graph = cfg{};
  graph->function = function;
  graph->arena = a;
  u64 count = function->blocks.count;
  if (!cfg_ok(vector_init(status, &graph->nodes, a, sizeof(cfg_node), count ? count : 1))) {
    cfg_dispose(graph);
    return comp_status_fail(status, STATUS_NO_MEMORY, "cfg_build");
  }
  for (u64 i = 0; i < count; ++i) {
    cfg_node* node = static_cast<cfg_node*>(vector_push_uninitialized(&graph->nodes));
    if (!node || !cfg_ok(cfg_node_init(status, node, a, *vector_get<ir_basic_block*>(&function->blocks, i)))) {
      if (node) --graph->nodes.count;
      cfg_dispose(graph);
      return comp_status_fail(status, STATUS_NO_MEMORY, "cfg_build");
    }
  }
  for (u64 i = 0; i < count; ++i) {
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, i);
    if (!node->block) continue;
    for (u64 k = 0; k < node->block->successors.count; ++k) {
      cfg_node* succ = cfg_find_node(graph, *vector_get<ir_basic_block*>(&node->block->successors, k));
      if (!succ) continue;
      if (!cfg_ok(vector_push(status, &node->successors, &succ)) ||
          !cfg_ok(vector_push(status, &succ->predecessors, &node))) {
        cfg_dispose(graph);
        return comp_status_fail(status, STATUS_NO_MEMORY, "cfg_build");
      }
    }
  }
  return comp_status_ok(status);
}

// ---- dominance ------------------------------------------------------------

static ir_basic_block* dom_get_idom(const dominance_info* info, u64 index) {
  return *vector_get<ir_basic_block*>(&info->idoms, index);
}

static void dom_set_idom(dominance_info* info, u64 index, ir_basic_block* block) {
  ir_basic_block** slot = vector_get<ir_basic_block*>(&info->idoms, index);
  if (slot) *slot = block;
}

// Walks both fingers up the current tree until they meet. Fingers compare
// reverse-postorder numbers, which gives exact immediate dominators
// whatever the block order is.
static ir_basic_block* dom_intersect(const dominance_info* info, const cfg* graph, ir_basic_block* b1,
                                     ir_basic_block* b2) {
  u64 f1 = dom_block_index(graph, b1);
  u64 f2 = dom_block_index(graph, b2);
  const u32* rpo = static_cast<const u32*>(info->order.data);
  for (u64 guard = 0; f1 != f2 && f1 != UINT64_MAX && f2 != UINT64_MAX; ++guard) {
    if (guard > 4 * graph->nodes.count + 4) return nullptr;
    while (f1 != UINT64_MAX && f2 != UINT64_MAX && rpo[f1] > rpo[f2]) f1 = dom_block_index(graph, dom_get_idom(info, f1));
    while (f1 != UINT64_MAX && f2 != UINT64_MAX && rpo[f2] > rpo[f1]) f2 = dom_block_index(graph, dom_get_idom(info, f2));
  }
  if (f1 == UINT64_MAX || f2 == UINT64_MAX) return nullptr;
  return vector_get<cfg_node>(&graph->nodes, f1)->block;
}

void dominance_dispose(dominance_info* info) {
  if (!info) return;
  for (u64 i = 0; i < info->frontiers.count; ++i) vector_dispose(vector_get<vector>(&info->frontiers, i));
  vector_dispose(&info->frontiers);
  vector_dispose(&info->idoms);
  vector_dispose(&info->order);
  vector_dispose(&info->tree_in);
  vector_dispose(&info->tree_out);
  info->graph = nullptr;
}

// The immediate dominators and the tree numbering; frontiers stay empty.
static comp_status dominance_compute_tree(comp_status* status, dominance_info* info, cfg* graph, arena* a) {
  if (!info || !graph || graph->nodes.count == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "dominance_compute");
  *info = dominance_info{};
  info->graph = graph;
  const u64 n = graph->nodes.count;
  auto fail = [&]() {
    dominance_dispose(info);
    return comp_status_fail(status, STATUS_NO_MEMORY, "dominance_compute");
  };
  if (!cfg_ok(vector_init(status, &info->idoms, a, sizeof(ir_basic_block*), n)) ||
      !cfg_ok(vector_init(status, &info->frontiers, a, sizeof(vector), 0)) ||
      !cfg_ok(vector_init(status, &info->order, a, sizeof(u32), n)) ||
      !cfg_ok(vector_init(status, &info->tree_in, a, sizeof(u32), n)) ||
      !cfg_ok(vector_init(status, &info->tree_out, a, sizeof(u32), n)))
    return fail();
  for (u64 i = 0; i < n; ++i) {
    ir_basic_block* none = nullptr;
    if (!cfg_ok(vector_push(status, &info->idoms, &none))) return fail();
    u32 unreached = UINT32_MAX;
    if (!cfg_ok(vector_push(status, &info->order, &unreached)) ||
        !cfg_ok(vector_push(status, &info->tree_in, &unreached)) ||
        !cfg_ok(vector_push(status, &info->tree_out, &unreached)))
      return fail();
  }

  // Reverse postorder from the entry, by an explicit stack (deep graphs must
  // not exhaust the native stack).
  std::vector<u64> postorder;
  std::vector<u8> visited(n, 0);
  std::vector<std::pair<u64, u64>> stack;
  postorder.reserve(n);
  stack.push_back({0, 0});
  visited[0] = 1;
  while (!stack.empty()) {
    auto& [node_index, next] = stack.back();
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, node_index);
    if (next < node->successors.count) {
      cfg_node* succ = *vector_get<cfg_node*>(&node->successors, next++);
      u64 s = static_cast<u64>(succ - static_cast<cfg_node*>(graph->nodes.data));
      if (!visited[s]) {
        visited[s] = 1;
        stack.push_back({s, 0});
      }
    } else {
      postorder.push_back(node_index);
      stack.pop_back();
    }
  }
  u32* rpo = static_cast<u32*>(info->order.data);
  for (u64 i = 0; i < postorder.size(); ++i) rpo[postorder[postorder.size() - 1 - i]] = static_cast<u32>(i);

  ir_basic_block* entry = vector_get<cfg_node>(&graph->nodes, 0)->block;
  dom_set_idom(info, 0, entry);
  bool changed = true;
  while (changed) {
    changed = false;
    for (u64 r = 1; r < postorder.size(); ++r) {
      u64 i = postorder[postorder.size() - 1 - r];
      cfg_node* node = vector_get<cfg_node>(&graph->nodes, i);
      ir_basic_block* candidate = nullptr;
      for (u64 k = 0; k < node->predecessors.count; ++k) {
        cfg_node* pred = *vector_get<cfg_node*>(&node->predecessors, k);
        u64 p = dom_block_index(graph, pred->block);
        if (p == UINT64_MAX || !dom_get_idom(info, p)) continue;
        candidate = candidate ? dom_intersect(info, graph, pred->block, candidate) : pred->block;
      }
      if (candidate != dom_get_idom(info, i)) {
        dom_set_idom(info, i, candidate);
        changed = true;
      }
    }
  }

  // Entry and exit numbers on the dominator tree make a dominance test
  // constant time: a dominates b when b's interval lies inside a's.
  {
    std::vector<std::vector<u64>> children(n);
    for (u64 i = 1; i < n; ++i) {
      ir_basic_block* idom = dom_get_idom(info, i);
      u64 p = dom_block_index(graph, idom);
      if (idom && p != UINT64_MAX && p != i) children[p].push_back(i);
    }
    u32* in = static_cast<u32*>(info->tree_in.data);
    u32* out = static_cast<u32*>(info->tree_out.data);
    u32 clock = 0;
    std::vector<std::pair<u64, u64>> walk{{0, 0}};
    in[0] = clock++;
    while (!walk.empty()) {
      auto& [node_index, next] = walk.back();
      if (next < children[node_index].size()) {
        u64 child = children[node_index][next++];
        in[child] = clock++;
        walk.push_back({child, 0});
      } else {
        out[node_index] = clock++;
        walk.pop_back();
      }
    }
  }

  return comp_status_ok(status);
}

// Frontiers: for each join, walk from each predecessor up to the join's
// immediate dominator. A block meets the same join again only through
  // another predecessor of that join, so remembering the last join added to
  // each frontier replaces a search of the frontier: on a long chain of
  // fall-through cases the frontiers grow as long as the chain.
static comp_status dominance_compute_frontiers(comp_status* status, dominance_info* info, arena* a) {
  cfg* graph = info->graph;
  const u64 n = graph->nodes.count;
  auto fail = [&]() {
    dominance_dispose(info);
    return comp_status_fail(status, STATUS_NO_MEMORY, "dominance_compute");
  };
  if (!cfg_ok(vector_reserve(status, &info->frontiers, n))) return fail();
  for (u64 i = 0; i < n; ++i) {
    vector frontier{};
    if (!cfg_ok(vector_init(status, &frontier, a, sizeof(ir_basic_block*), 4))) return fail();
    if (!cfg_ok(vector_push(status, &info->frontiers, &frontier))) {
      vector_dispose(&frontier);
      return fail();
    }
  }
  std::vector<u64> last_join(n, UINT64_MAX);
  for (u64 j = 0; j < n; ++j) {
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, j);
    if (node->predecessors.count < 2) continue;
    ir_basic_block* idom = dom_get_idom(info, j);
    if (!idom) continue;
    for (u64 k = 0; k < node->predecessors.count; ++k) {
      cfg_node* runner = *vector_get<cfg_node*>(&node->predecessors, k);
      for (u64 guard = 0; runner && runner->block != idom && guard <= n; ++guard) {
        u64 r = dom_block_index(graph, runner->block);
        if (r == UINT64_MAX || !dom_get_idom(info, r)) break;
        vector* frontier = vector_get<vector>(&info->frontiers, r);
        if (last_join[r] != j) {
          last_join[r] = j;
          if (!cfg_ok(vector_push(status, frontier, &node->block))) return fail();
        }
        ir_basic_block* up = dom_get_idom(info, r);
        runner = (up == runner->block) ? nullptr : cfg_find_node(graph, up);
      }
    }
  }
  return comp_status_ok(status);
}

comp_status dominance_compute(comp_status* status, dominance_info* info, cfg* graph, arena* a) {
  if (!cfg_ok(dominance_compute_tree(status, info, graph, a))) return *status;
  return dominance_compute_frontiers(status, info, a);
}

bool dominance_dominates(const dominance_info* info, const ir_basic_block* a, const ir_basic_block* b) {
  if (!info || !info->graph || !a || !b) return false;
  if (a == b) return true;
  u64 ia = dom_block_index(info->graph, a);
  u64 ib = dom_block_index(info->graph, b);
  if (ia == UINT64_MAX || ib == UINT64_MAX) return false;
  const u32* in = static_cast<const u32*>(info->tree_in.data);
  const u32* out = static_cast<const u32*>(info->tree_out.data);
  if (in[ia] == UINT32_MAX || in[ib] == UINT32_MAX) return false;
  return in[ia] < in[ib] && out[ib] < out[ia];
}

ir_basic_block* dominance_idom(const dominance_info* info, const ir_basic_block* block) {
  if (!info || !info->graph || !block) return nullptr;
  u64 index = dom_block_index(info->graph, block);
  return index == UINT64_MAX ? nullptr : dom_get_idom(info, index);
}

vector* dominance_frontier_of(dominance_info* info, const ir_basic_block* block) {
  if (!info || !info->graph || !block) return nullptr;
  u64 index = dom_block_index(info->graph, block);
  return index == UINT64_MAX ? nullptr : vector_get<vector>(&info->frontiers, index);
}

static comp_status build_cfg_and_dom(comp_status* status, ir_function* function, cfg* graph, dominance_info* info,
                                     bool with_frontiers) {
  if (!function || !graph || !info)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_build_cfg_and_dom");
  *graph = cfg{};
  *info = dominance_info{};
  if (!cfg_ok(optimizer_cfg_rebuild(status, function))) return *status;
  if (!cfg_ok(cfg_build(status, graph, function, nullptr))) return *status;
  comp_status s = with_frontiers ? dominance_compute(status, info, graph, nullptr)
                                 : dominance_compute_tree(status, info, graph, nullptr);
  if (!cfg_ok(s)) {
    cfg_dispose(graph);
    return *status;
  }
  return comp_status_ok(status);
}

comp_status optimizer_build_cfg_and_dom(comp_status* status, ir_function* function, cfg* graph,
                                        dominance_info* info) {
  return build_cfg_and_dom(status, function, graph, info, true);
}

comp_status optimizer_build_cfg_and_dom_tree(comp_status* status, ir_function* function, cfg* graph,
                                             dominance_info* info) {
  return build_cfg_and_dom(status, function, graph, info, false);
}

}  // namespace korvex
