#include "ir/cfg.h"

#include <algorithm>
#include <vector>

#include "ir/dominator_tree.h"
#include "ir/optimizer.h"
#include "support/small_heap.h"

namespace korvex {

void cfg_dispose(cfg* graph) {
  if (!graph) return;
  for (u64 i = 0; i < graph->nodes.count; ++i) {
    cfg_node* node = vector_get<cfg_node>(&graph->nodes, i);
    if (graph->edge_storage) {
      node->predecessors = vector{};
      node->successors = vector{};
      continue;
    }
    vector_dispose(&node->predecessors);
    vector_dispose(&node->successors);
  }
  vector_dispose(&graph->nodes);
  if (graph->edge_storage) small_heap_free(graph->edge_storage, graph->edge_storage_count * sizeof(cfg_node*));
  graph->edge_storage = nullptr;
  graph->edge_storage_count = 0;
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

// The edges are counted first, so that every node's two lists are exact
// slices of one block instead of two heap vectors per node.
comp_status cfg_build(comp_status* status, cfg* graph, ir_function* function, arena* a) {
  if (!graph || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "cfg_build");
  *graph = cfg{};
  graph->function = function;
  graph->arena = a;
  const u64 count = function->blocks.count;
  if (!comp_status_is_ok(vector_init(status, &graph->nodes, a, sizeof(cfg_node), count ? count : 1))) {
    cfg_dispose(graph);
    return *status;
  }
  graph->nodes.count = count;
  auto* nodes = static_cast<cfg_node*>(graph->nodes.data);
  for (u64 i = 0; i < count; ++i) {
    nodes[i] = cfg_node{};
    nodes[i].block = *vector_get<ir_basic_block*>(&function->blocks, i);
  }
  // Calls `each(from, to)` for every edge between two nodes of the graph, in
  // the order of the blocks and of their successors.
  auto for_each_edge = [&](auto&& each) {
    for (u64 i = 0; i < count; ++i) {
      const ir_basic_block* block = nodes[i].block;
      if (!block) continue;
      for (u64 k = 0; k < block->successors.count; ++k) {
        u64 to = dom_block_index(graph, *vector_get<ir_basic_block*>(&block->successors, k));
        if (to != UINT64_MAX) each(i, to);
      }
    }
  };
  // First the count of each node's successors and predecessors.
  std::vector<u64> counts(2 * count, 0);
  u64* in_count = counts.data();
  u64* out_count = in_count + count;
  u64 edges = 0;
  for_each_edge([&](u64 from, u64 to) {
    ++out_count[from];
    ++in_count[to];
    ++edges;
  });
  if (edges) {
    graph->edge_storage = static_cast<cfg_node**>(small_heap_alloc(2 * edges * sizeof(cfg_node*)));
    if (!graph->edge_storage) {
      cfg_dispose(graph);
      return comp_status_fail(status, STATUS_NO_MEMORY, "cfg_build");
    }
    graph->edge_storage_count = 2 * edges;
  }
  cfg_node** slot = graph->edge_storage;
  auto view = [&](vector* list, u64 capacity) {
    *list = vector{slot, sizeof(cfg_node*), 0, capacity, nullptr};
    slot += capacity;
  };
  for (u64 i = 0; i < count; ++i) {
    view(&nodes[i].predecessors, in_count[i]);
    view(&nodes[i].successors, out_count[i]);
  }
  // Then the lists.
  for_each_edge([nodes](u64 from, u64 to) {
    cfg_node* from_node = &nodes[from];
    cfg_node* to_node = &nodes[to];
    static_cast<cfg_node**>(from_node->successors.data)[from_node->successors.count++] = to_node;
    static_cast<cfg_node**>(to_node->predecessors.data)[to_node->predecessors.count++] = from_node;
  });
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
  vector_dispose(&info->tree_depth);
  vector_dispose(&info->tree_children);
  vector_dispose(&info->tree_first);
  info->graph = nullptr;
}

// The immediate dominators and the tree numbering; frontiers stay empty.
static comp_status dominance_compute_tree(comp_status* status, dominance_info* info, cfg* graph, arena* a) {
  if (!info || !graph || graph->nodes.count == 0)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "dominance_compute");
  *info = dominance_info{};
  info->graph = graph;
  const u64 n = graph->nodes.count;
  // A failed step's status goes up as it is; what was built goes.
  auto fail = [&]() {
    dominance_dispose(info);
    return *status;
  };
  if (!comp_status_is_ok(vector_init(status, &info->idoms, a, sizeof(ir_basic_block*), n)) ||
      !comp_status_is_ok(vector_init(status, &info->frontiers, a, sizeof(vector), 0)) ||
      !comp_status_is_ok(vector_init(status, &info->tree_in, a, sizeof(u32), n)) ||
      !comp_status_is_ok(vector_init(status, &info->tree_out, a, sizeof(u32), n)) ||
      !comp_status_is_ok(vector_init(status, &info->tree_depth, a, sizeof(u32), n)) ||
      !comp_status_is_ok(vector_init(status, &info->tree_children, a, sizeof(u32), n)) ||
      !comp_status_is_ok(vector_init(status, &info->tree_first, a, sizeof(u32), n + 1)))
    return fail();
  info->tree_children.count = n;
  info->tree_first.count = n + 1;
  // Every node starts unreached: no dominator (the numbering below marks
  // the tree numbers of unreached nodes).
  info->idoms.count = info->tree_in.count = info->tree_out.count = info->tree_depth.count = n;
  std::fill_n(static_cast<ir_basic_block**>(info->idoms.data), n, nullptr);

  // The graph's edges as node indices, for the shared dominator search.
  struct node_edges {
    const cfg_node* nodes;
    u64 successor_count(u64 v) const { return nodes[v].successors.count; }
    u64 successor(u64 v, u64 k) const { return static_cast<cfg_node* const*>(nodes[v].successors.data)[k] - nodes; }
    u64 predecessor_count(u64 v) const { return nodes[v].predecessors.count; }
    u64 predecessor(u64 v, u64 k) const {
      return static_cast<cfg_node* const*>(nodes[v].predecessors.data)[k] - nodes;
    }
  };
  const auto* nodes = static_cast<const cfg_node*>(graph->nodes.data);
  std::vector<u32> idom(n), scratch;
  dominator_tree_find_idoms(node_edges{nodes}, static_cast<u32>(n), idom.data(), scratch);
  for (u64 v = 0; v < n; ++v)
    if (idom[v] != kDominatorNone) dom_set_idom(info, v, nodes[idom[v]].block);

  // Entry and exit numbers on the dominator tree make a dominance test
  // constant time: a dominates b when b's interval lies inside a's. The
  // children (grouped by parent) and depths are kept for phi placement.
  dominator_tree_number(idom.data(), static_cast<u32>(n), static_cast<u32*>(info->tree_first.data),
                        static_cast<u32*>(info->tree_children.data), static_cast<u32*>(info->tree_in.data),
                        static_cast<u32*>(info->tree_out.data), static_cast<u32*>(info->tree_depth.data), scratch);
  info->tree_children.count = static_cast<u32*>(info->tree_first.data)[n];

  return comp_status_ok(status);
}

// Frontiers: for each join, walk from each predecessor up to the join's
// immediate dominator. A block meets the same join again only through
// another predecessor of that join, so remembering the last join added to
// each frontier replaces a search of the frontier. On a long chain of
// fall-through cases the frontiers themselves grow with the square of the
// chain, which is why phi placement does not use them.
static comp_status dominance_compute_frontiers(comp_status* status, dominance_info* info, arena* a) {
  cfg* graph = info->graph;
  const u64 n = graph->nodes.count;
  // A failed step's status goes up as it is; what was built goes.
  auto fail = [&]() {
    dominance_dispose(info);
    return *status;
  };
  if (!comp_status_is_ok(vector_reserve(status, &info->frontiers, n))) return fail();
  for (u64 i = 0; i < n; ++i) {
    vector frontier{};
    if (!comp_status_is_ok(vector_init(status, &frontier, a, sizeof(ir_basic_block*), 4))) return fail();
    if (!comp_status_is_ok(vector_push(status, &info->frontiers, &frontier))) {
      vector_dispose(&frontier);
      return fail();
    }
  }
  std::vector<u64> last_join(n, UINT64_MAX);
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
        // An earlier predecessor's walk that came this way went on up to
        // the join's immediate dominator: this one can stop.
        if (last_join[r] == j) break;
        last_join[r] = j;
        vector* frontier = vector_get<vector>(&info->frontiers, r);
        if (!comp_status_is_ok(vector_push(status, frontier, &node->block))) return fail();
        ir_basic_block* up = dom_get_idom(info, r);
        runner = (up == runner->block) ? nullptr : cfg_find_node(graph, up);
      }
    }
  }
  return comp_status_ok(status);
}

comp_status dominance_compute(comp_status* status, dominance_info* info, cfg* graph, arena* a) {
  KX_TRY(dominance_compute_tree(status, info, graph, a));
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

// scratch->low for the tree: each reached node's own jumps, then its
// subtree's, children (later in the walk) before parents.
static void dominance_find_low(const dominance_info* info, dominance_phi_scratch* scratch) {
  const cfg* graph = info->graph;
  const u64 n = graph->nodes.count;
  const u32* depth = static_cast<const u32*>(info->tree_depth.data);
  const u32* in = static_cast<const u32*>(info->tree_in.data);
  const auto* nodes = static_cast<const cfg_node*>(graph->nodes.data);
  scratch->low.assign(n, UINT32_MAX);
  scratch->low_of = info;
  std::vector<u32> by_entry(2 * n, UINT32_MAX);  // node by its entry number
  for (u64 v = 0; v < n; ++v)
    if (in[v] != UINT32_MAX) by_entry[in[v]] = static_cast<u32>(v);
  for (u64 k = 2 * n; k-- > 0;) {
    const u32 v = by_entry[k];
    if (v == UINT32_MAX) continue;
    u32& low = scratch->low[v];
    const cfg_node* node = &nodes[v];
    for (u64 e = 0; e < node->successors.count; ++e) {
      const u64 y = static_cast<u64>(*vector_get<cfg_node*>(&node->successors, e) - nodes);
      if (dom_get_idom(info, y) == node->block && y != 0) continue;  // a tree edge
      if (depth[y] < low) low = depth[y];
    }
    const u64 up = v == 0 ? UINT64_MAX : dom_block_index(graph, dom_get_idom(info, v));
    if (up != UINT64_MAX && low < scratch->low[up]) scratch->low[up] = low;
  }
}

// The iterated frontier by a walk of the dominator tree: from each defining
// block, taken deepest first, the subtree below it is searched for edges
// that leave it to a block no deeper than the root; those blocks need a
// phi and define in their turn. Each block is searched at most once per
// call, and a subtree none of whose edges reach that high, or (pruned
// form) where the value is dead, is passed over, so a call costs about the
// part of the graph below the definitions where the value lives and whose
// jumps lead out of it.
comp_status dominance_phi_blocks(comp_status* status, const dominance_info* info, ir_basic_block* const* defs,
                                 u64 def_count, dominance_phi_scratch* scratch, std::vector<ir_basic_block*>* out,
                                 const dominance_live_in* live) {
  if (!info || !info->graph || !scratch || !out || (def_count && !defs))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "dominance_phi_blocks");
  out->clear();
  const cfg* graph = info->graph;
  const u64 n = graph->nodes.count;
  if (scratch->visited.size() < n || ++scratch->stamp == 0) {
    scratch->visited.assign(n, 0);
    scratch->placed.assign(n, 0);
    scratch->defining.assign(n, 0);
    scratch->stamp = 1;
  }
  if (scratch->low_of != info || scratch->low.size() != n) dominance_find_low(info, scratch);
  const u32 stamp = scratch->stamp;
  const u32* depth = static_cast<const u32*>(info->tree_depth.data);
  const u32* first = static_cast<const u32*>(info->tree_first.data);
  const u32* children = static_cast<const u32*>(info->tree_children.data);
  std::vector<std::pair<u32, u32>>& roots = scratch->roots;  // (depth, node), a heap deepest first
  roots.clear();
  for (u64 k = 0; k < def_count; ++k) {
    u64 i = dom_block_index(graph, defs[k]);
    if (i == UINT64_MAX || depth[i] == UINT32_MAX || scratch->defining[i] == stamp) continue;
    scratch->defining[i] = stamp;
    roots.push_back({depth[i], static_cast<u32>(i)});
  }
  std::make_heap(roots.begin(), roots.end());
  std::vector<u32>& work = scratch->work;
  while (!roots.empty()) {
    std::pop_heap(roots.begin(), roots.end());
    const auto [root_depth, root] = roots.back();
    roots.pop_back();
    work.assign(1, root);
    scratch->visited[root] = stamp;
    while (!work.empty()) {
      const u32 x = work.back();
      work.pop_back();
      const cfg_node* node = vector_get<cfg_node>(&graph->nodes, x);
      for (u64 k = 0; k < node->successors.count; ++k) {
        const cfg_node* succ = *vector_get<cfg_node*>(&node->successors, k);
        const u64 y = static_cast<u64>(succ - static_cast<const cfg_node*>(graph->nodes.data));
        if (dom_get_idom(info, y) == node->block && y != 0) continue;  // a tree edge
        if (depth[y] > root_depth || scratch->placed[y] == stamp) continue;
        if (live && !live->holds(live->context, y)) continue;  // never read there
        scratch->placed[y] = stamp;
        out->push_back(succ->block);
        if (scratch->defining[y] != stamp) {
          roots.push_back({depth[y], static_cast<u32>(y)});
          std::push_heap(roots.begin(), roots.end());
        }
      }
      for (u32 c = first[x]; c < first[x + 1]; ++c) {
        const u32 child = children[c];
        if (scratch->visited[child] == stamp || scratch->low[child] > root_depth) continue;
        // Where the value is dead on entry, every path from the child to a
        // read passes a store first: any join below that needs a phi is
        // found from that store's own search, which ran earlier as the
        // store lies deeper (a store in the child itself left it visited).
        if (live && !live->holds(live->context, child)) continue;
        scratch->visited[child] = stamp;
        work.push_back(child);
      }
    }
  }
  std::sort(out->begin(), out->end(),
            [](const ir_basic_block* l, const ir_basic_block* r) { return l->index < r->index; });
  return comp_status_ok(status);
}

static comp_status build_cfg_and_dom(comp_status* status, ir_function* function, cfg* graph, dominance_info* info,
                                     bool with_frontiers, bool rebuild_edges = true) {
  if (!function || !graph || !info)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "optimizer_build_cfg_and_dom");
  *graph = cfg{};
  *info = dominance_info{};
  if (rebuild_edges) KX_TRY(optimizer_cfg_rebuild(status, function));
  KX_TRY(cfg_build(status, graph, function, nullptr));
  comp_status s = with_frontiers ? dominance_compute(status, info, graph, nullptr)
                                 : dominance_compute_tree(status, info, graph, nullptr);
  if (!comp_status_is_ok(s)) {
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

comp_status optimizer_build_cfg_and_dom_tree_from_edges(comp_status* status, ir_function* function, cfg* graph,
                                                        dominance_info* info) {
  return build_cfg_and_dom(status, function, graph, info, false, false);
}

}  // namespace korvex
