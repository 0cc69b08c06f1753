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

void dominance_dispose(dominance_info* info) {
  if (!info) return;
  for (u64 i = 0; i < info->frontiers.count; ++i) vector_dispose(vector_get<vector>(&info->frontiers, i));
  vector_dispose(&info->frontiers);
  vector_dispose(&info->idoms);
  vector_dispose(&info->tree_in);
  vector_dispose(&info->tree_out);
  info->graph = nullptr;
}

comp_status dominance_compute(comp_status* status, dominance_info* info, cfg* graph, arena* a) {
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
      !cfg_ok(vector_init(status, &info->frontiers, a, sizeof(vector), n)) ||
      !cfg_ok(vector_init(status, &info->tree_in, a, sizeof(u32), n)) ||
      !cfg_ok(vector_init(status, &info->tree_out, a, sizeof(u32), n)))
    return fail();
  for (u64 i = 0; i < n; ++i) {
    ir_basic_block* none = nullptr;
    vector frontier{};
    if (!cfg_ok(vector_push(status, &info->idoms, &none))) return fail();
    if (!cfg_ok(vector_init(status, &frontier, a, sizeof(ir_basic_block*), 4))) return fail();
    if (!cfg_ok(vector_push(status, &info->frontiers, &frontier))) {
      vector_dispose(&frontier);
      return fail();
    }
    u32 unreached = UINT32_MAX;
    if (!cfg_ok(vector_push(status, &info->tree_in, &unreached)) ||
        !cfg_ok(vector_push(status, &info->tree_out, &unreached)))
      return fail();
  }

  // Immediate dominators by Lengauer and Tarjan's algorithm (with path
  // compression), in time near linear in the graph whatever its shape: long
  // chains of joins, as in a long else-if chain or a switch whose cases
  // fall through, cost no more than short ones. Vertices are numbered
  // 1..count in depth-first preorder; 0 is none. Every walk is iterative,
  // so deep graphs cannot exhaust the native stack.
  std::vector<u32> number(n, 0);   // preorder number of each node, 0 = unreached
  std::vector<u64> vertex(n + 1);  // node of each number
  std::vector<u32> parent(n + 1, 0), semi(n + 1, 0), idom(n + 1, 0), ancestor(n + 1, 0), label(n + 1, 0);
  u32 count = 0;
  {
    std::vector<std::pair<u64, u64>> stack;
    number[0] = ++count;
    vertex[count] = 0;
    stack.push_back({0, 0});
    while (!stack.empty()) {
      auto& [node_index, next] = stack.back();
      cfg_node* node = vector_get<cfg_node>(&graph->nodes, node_index);
      if (next >= node->successors.count) {
        stack.pop_back();
        continue;
      }
      cfg_node* succ = *vector_get<cfg_node*>(&node->successors, next++);
      u64 s = static_cast<u64>(succ - static_cast<cfg_node*>(graph->nodes.data));
      if (number[s]) continue;
      number[s] = ++count;
      vertex[count] = s;
      parent[count] = number[node_index];
      stack.push_back({s, 0});
    }
  }
  for (u32 v = 1; v <= count; ++v) semi[v] = label[v] = v;
  // The vertex of least semidominator number on the compressed path from v
  // up to the root of its tree in the forest.
  std::vector<u32> path;
  auto eval = [&](u32 v) -> u32 {
    if (ancestor[v] == 0) return v;
    path.clear();
    for (u32 u = v; ancestor[ancestor[u]] != 0; u = ancestor[u]) path.push_back(u);
    for (u64 k = path.size(); k-- > 0;) {
      u32 u = path[k];
      if (semi[label[ancestor[u]]] < semi[label[u]]) label[u] = label[ancestor[u]];
      ancestor[u] = ancestor[ancestor[u]];
    }
    return label[v];
  };
  std::vector<std::vector<u32>> bucket(count + 1);
  for (u32 w = count; w >= 2; --w) {
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, vertex[w]);
    for (u64 k = 0; k < node->predecessors.count; ++k) {
      cfg_node* pred = *vector_get<cfg_node*>(&node->predecessors, k);
      u32 v = number[static_cast<u64>(pred - static_cast<cfg_node*>(graph->nodes.data))];
      if (v == 0) continue;  // unreached
      u32 u = eval(v);
      if (semi[u] < semi[w]) semi[w] = semi[u];
    }
    bucket[semi[w]].push_back(w);
    ancestor[w] = parent[w];
    for (u32 v : bucket[parent[w]]) {
      u32 u = eval(v);
      idom[v] = semi[u] < semi[v] ? u : parent[w];
    }
    bucket[parent[w]].clear();
  }
  for (u32 w = 2; w <= count; ++w)
    if (idom[w] != semi[w]) idom[w] = idom[idom[w]];

  ir_basic_block* entry = vector_get<cfg_node>(&graph->nodes, 0)->block;
  dom_set_idom(info, 0, entry);
  for (u32 w = 2; w <= count; ++w)
    dom_set_idom(info, vertex[w], vector_get<cfg_node>(&graph->nodes, vertex[idom[w]])->block);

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

  // Frontiers: for each join, walk from each predecessor up to the join's
  // immediate dominator.
  for (u64 j = 0; j < n; ++j) {
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, j);
    // The entry is also reached from the function's start, so one
    // predecessor makes it a join.
    if (node->predecessors.count < (j == 0 ? 1u : 2u)) continue;
    ir_basic_block* idom = dom_get_idom(info, j);
    if (!idom) continue;
    for (u64 k = 0; k < node->predecessors.count; ++k) {
      cfg_node* runner = *vector_get<cfg_node*>(&node->predecessors, k);
      for (u64 guard = 0; runner && runner->block != idom && guard <= n; ++guard) {
        u64 r = dom_block_index(graph, runner->block);
        if (r == UINT64_MAX || !dom_get_idom(info, r)) break;
        // Joins are taken one at a time, so the join is already in this
        // frontier exactly when it was the last one added; then an earlier
        // predecessor's walk came this way and went on up to the join's
        // immediate dominator, and this walk can stop.
        vector* frontier = vector_get<vector>(&info->frontiers, r);
        if (frontier->count != 0 && *vector_get<ir_basic_block*>(frontier, frontier->count - 1) == node->block)
          break;
        if (!cfg_ok(vector_push(status, frontier, &node->block))) return fail();
        ir_basic_block* up = dom_get_idom(info, r);
        runner = (up == runner->block) ? nullptr : cfg_find_node(graph, up);
      }
    }
  }
  return comp_status_ok(status);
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

comp_status optimizer_build_cfg_and_dom(comp_status* status, ir_function* function, cfg* graph,
                                        dominance_info* info) {
  if (!function || !graph || !info)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_build_cfg_and_dom");
  *graph = cfg{};
  *info = dominance_info{};
  if (!cfg_ok(optimizer_cfg_rebuild(status, function))) return *status;
  if (!cfg_ok(cfg_build(status, graph, function, nullptr))) return *status;
  if (!cfg_ok(dominance_compute(status, info, graph, nullptr))) {
    cfg_dispose(graph);
    return *status;
  }
  return comp_status_ok(status);
}

}  // namespace korvex
