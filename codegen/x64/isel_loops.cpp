// The dominators and loops of a function as selection sees them: which
// blocks lie in loops and how deep, and the dominance tests that the loop
// nest (isel_invariants.cpp) and value bounds ask.
#include <algorithm>
#include <functional>
#include <span>

#include "codegen/x64/isel_internal.h"
#include "ir/dominator_tree.h"
#include "ir/loop_forest.h"

namespace korvex {

void isel_number_dominators(isel_function_state* state) {
  auto& s = state->scratch;
  if (s.dominators_numbered) return;
  s.dominators_numbered = true;
  std::vector<u32>& idom = state->immediate_dominator;
  const u64 n = idom.size();
  if (n == 0) return;
  s.dominator_first.resize(n + 1);
  s.dominator_children.resize(n);
  s.dominator_in.resize(n);
  s.dominator_out.resize(n);
  s.dominator_depth.resize(n);
  // The entry stands as its own dominator while the tree is numbered.
  idom[0] = 0;
  dominator_tree_number(idom.data(), static_cast<u32>(n), s.dominator_first.data(), s.dominator_children.data(),
                        s.dominator_in.data(), s.dominator_out.data(), s.dominator_depth.data(), s.dominator_work);
  idom[0] = UINT32_MAX;
}

bool isel_block_dominates(const isel_function_state* state, u64 a, u64 b) {
  const auto& s = state->scratch;
  if (s.dominator_in[a] == kDominatorNone || s.dominator_in[b] == kDominatorNone) return false;
  return s.dominator_in[a] <= s.dominator_in[b] && s.dominator_out[b] <= s.dominator_out[a];
}

namespace {

// The predecessors of each block, those of block b being
// list[start[b] .. start[b + 1]), in the order of the jumps that reach it.
struct block_predecessors {
  std::vector<u64>& start;
  std::vector<u64>& list;
  std::span<const u64> of(u64 b) const { return {list.data() + start[b], list.data() + start[b + 1]}; }
};

// The jumps of the function in both directions, as the dominator search
// reads a graph.
struct block_edges {
  const std::vector<u64>& successor_start;
  const std::vector<u64>& successors;
  const block_predecessors& predecessors;
  u64 successor_count(u64 b) const { return successor_start[b + 1] - successor_start[b]; }
  u64 successor(u64 b, u64 k) const { return successors[successor_start[b] + k]; }
  u64 predecessor_count(u64 b) const { return predecessors.of(b).size(); }
  u64 predecessor(u64 b, u64 k) const { return predecessors.of(b)[k]; }
};

// Most functions' dominators are found in two cheap passes by intersecting
// the dominators of each block's predecessors; on a long chain of blocks
// that all jump to one (a dispatch of return points) each intersection
// climbs the chain, so past this many steps per edge the search starts again
// with the one whose time does not depend on the shape.
constexpr u64 kDominatorStepsPerEdge = 8;

// The walks that count the loops holding each block (below) take, in most
// functions, a few steps per edge; past this many the loops are found as a
// forest, in one step per block.
constexpr u64 kLoopWalkStepsPerEdge = 8;

// The immediate dominator of each block reached from the entry;
// UINT32_MAX for the entry and for blocks never reached.
void mark_dominators(const block_edges& edges, const std::vector<u64>& order, const std::vector<u64>& rank,
                     isel_function_state* state) {
  std::vector<u32>& idom = state->immediate_dominator;
  const u64 n = rank.size();
  state->scratch.dominators_numbered = false;
  idom.assign(n, UINT32_MAX);
  if (order.empty()) return;
  // Intersection in selection order (reverse postorder) until nothing
  // changes.
  u64 steps = 0;
  const u64 budget = kDominatorStepsPerEdge * (n + edges.successors.size());
  u64 entry = order[0];
  idom[entry] = static_cast<u32>(entry);
  auto intersect = [&](u64 a, u64 b) {
    while (a != b) {
      while (rank[a] > rank[b]) a = idom[a], ++steps;
      while (rank[b] > rank[a]) b = idom[b], ++steps;
    }
    return a;
  };
  for (bool changed = true; changed && steps <= budget;) {
    changed = false;
    for (u64 r = 1; r < order.size() && steps <= budget; ++r) {
      u64 b = order[r], found = UINT64_MAX;
      for (u64 p : edges.predecessors.of(b))
        if (idom[p] != UINT32_MAX && steps <= budget) found = found == UINT64_MAX ? p : intersect(p, found);
      if (found != UINT64_MAX && idom[b] != found) {
        idom[b] = static_cast<u32>(found);
        changed = true;
      }
    }
  }
  if (steps > budget) dominator_tree_find_idoms(edges, static_cast<u32>(n), idom.data(), state->scratch.dominator_work);
  idom[entry] = UINT32_MAX;
}

// Each loop found by a walk of its own, as a loop is defined: the blocks that
// reach one of its closing jumps without passing its head. A block in k
// loops is walked k times, so deep nests cost the square of their depth:
// false, with the counts unfinished, once the walks have taken `budget`
// steps.
bool count_loops_by_walks(const block_predecessors& predecessors, u64 n, u64 budget, isel_function_state* state) {
  const std::vector<std::pair<u64, u64>>& back_edges = state->scratch.back_edges;
  std::vector<u64>& stamp = state->scratch.stamp;
  std::vector<u64>& work = state->scratch.work;
  stamp.assign(n, 0);
  u64 steps = 0;
  for (u64 e = 0; e < back_edges.size();) {
    u64 head = back_edges[e].first, mark = e + 1;
    stamp[head] = mark;
    ++state->loop_depth[head];
    work.clear();
    for (; e < back_edges.size() && back_edges[e].first == head; ++e) work.push_back(back_edges[e].second);
    while (!work.empty()) {
      u64 b = work.back();
      work.pop_back();
      if (stamp[b] == mark) continue;
      stamp[b] = mark;
      ++state->loop_depth[b];
      steps += 1 + predecessors.of(b).size();
      if (steps > budget) return false;
      for (u64 p : predecessors.of(b))
        if (stamp[p] != mark) work.push_back(p);
    }
  }
  return true;
}

// The loops' depths estimated in one step per block and jump, for a graph
// whose loops are too many to walk one by one and are no forest: a loop
// entered in its middle may hold most blocks before its head as well, so
// that the walks cost the square of the function. Here a loop spans the
// blocks from its head to its last latch in the selection order. The depth
// only weighs costs (spill weights, where a value is extended, which
// addresses fold), so an estimate keeps the code right; blocks never
// reached stay outside every loop.
void count_loops_by_spans(const std::vector<u64>& order, isel_function_state* state) {
  auto& s = state->scratch;
  const std::vector<std::pair<u64, u64>>& back_edges = s.back_edges;  // sorted by head
  const std::vector<u64>& rank = s.rank;
  auto reached = [&](u64 b) { return rank[b] < order.size() && order[rank[b]] == b; };
  std::vector<i32>& change = s.loop_depth_change;
  change.assign(order.size() + 1, 0);
  for (u64 e = 0; e < back_edges.size();) {
    const u64 head = back_edges[e].first;
    u64 last = rank[head];
    bool counted = false;
    for (; e < back_edges.size() && back_edges[e].first == head; ++e) {
      const u64 latch = back_edges[e].second;
      if (!reached(head) || !reached(latch)) continue;
      last = std::max(last, rank[latch]);
      counted = true;
    }
    if (!counted) continue;
    ++change[rank[head]];
    --change[last + 1];
  }
  i32 depth = 0;
  for (u64 r = 0; r < order.size(); ++r) {
    depth += change[r];
    state->loop_depth[order[r]] = static_cast<u32>(depth);
  }
}

// The heads latest in the selection order first: a loop inside another
// has its head after that one's.
struct selection_loops {
  const std::vector<std::pair<u64, u64>>& heads;
  const std::vector<std::pair<u64, u64>>& back_edges;
  const block_predecessors& predecessors;
  const isel_function_state* state;
  u64 count() const { return heads.size(); }
  u64 head(u64 k) const { return back_edges[heads[k].second].first; }
  template <typename Visit>
  void for_each_latch(u64 k, Visit&& visit) const {
    for (u64 e = heads[k].second; e < back_edges.size() && back_edges[e].first == head(k); ++e)
      visit(back_edges[e].second);
  }
  template <typename Visit>
  void for_each_predecessor(u64 b, Visit&& visit) const {
    for (u64 p : predecessors.of(b)) visit(p);
  }
  bool dominates(u64 a, u64 b) const { return isel_block_dominates(state, a, b); }
  bool reached(u64 b) const { return state->scratch.dominator_in[b] != kDominatorNone; }
};

// The same loops as a forest, in one step per block (ir/loop_forest.h):
// false when the function's loops are not of the kind it takes. Otherwise
// scratch.loops tells each block's innermost loop and each loop's parent.
bool find_loop_forest(const block_predecessors& predecessors, u64 n, isel_function_state* state) {
  auto& s = state->scratch;
  const std::vector<std::pair<u64, u64>>& back_edges = s.back_edges;
  if (back_edges.empty()) return true;
  isel_number_dominators(state);
  std::vector<std::pair<u64, u64>>& heads = s.loop_heads;  // rank, first back edge
  heads.clear();
  for (u64 e = 0; e < back_edges.size(); ++e)
    if (e == 0 || back_edges[e].first != back_edges[e - 1].first) heads.push_back({s.rank[back_edges[e].first], e});
  std::sort(heads.begin(), heads.end(), std::greater<>());
  loop_forest& forest = s.loops;
  if (!loop_forest_find(&forest, n, selection_loops{heads, back_edges, predecessors, state})) return false;
  // Depths, outer loops (earlier heads) first.
  std::vector<u32>& depth_of = s.loop_head_depth;
  depth_of.resize(n);
  for (u64 k = heads.size(); k-- > 0;) {
    const u64 head = back_edges[heads[k].second].first;
    const u32 parent = forest.parent[head];
    depth_of[head] = parent == kLoopNone ? 1 : depth_of[parent] + 1;
  }
  for (u64 b = 0; b < n; ++b)
    if (forest.loop_of[b] != kLoopNone) state->loop_depth[b] = depth_of[forest.loop_of[b]];
  return true;
}

}  // namespace

// Marks the blocks that lie in a loop and counts the loops holding each. A
// jump to a block no later in the selection order closes a loop at that
// block; the loop is every block that reaches one of its closing jumps
// without passing the block itself.
void isel_mark_loop_blocks(ir_function* function, const std::vector<u64>& order, isel_function_state* state) {
  u64 n = ir_function_block_count(function);
  std::vector<u64>& rank = state->scratch.rank;
  rank.assign(n, 0);
  for (u64 r = 0; r < order.size(); ++r) rank[order[r]] = r;
  // Each jump of each block's terminator, in block and operand order.
  const std::vector<u64>& successor_start = state->scratch.successor_start;
  const std::vector<u64>& successors = state->scratch.successor_list;
  block_predecessors predecessors{state->scratch.predecessor_start, state->scratch.predecessor_list};
  predecessors.start.assign(n + 1, 0);
  for (u64 target : successors) ++predecessors.start[target + 1];
  for (u64 b = 0; b < n; ++b) predecessors.start[b + 1] += predecessors.start[b];
  predecessors.list.resize(predecessors.start[n]);
  std::vector<u64>& fill = state->scratch.fill;
  fill.assign(predecessors.start.begin(), predecessors.start.end() - 1);
  // A jump to a block no later in the order closes a loop at that block.
  std::vector<std::pair<u64, u64>>& back_edges = state->scratch.back_edges;  // head, latch
  back_edges.clear();
  for (u64 b = 0; b < n; ++b) {
    for (u64 e = successor_start[b]; e < successor_start[b + 1]; ++e) {
      u64 target = successors[e];
      predecessors.list[fill[target]++] = b;
      if (rank[target] <= rank[b]) back_edges.push_back({target, b});
    }
  }
  mark_dominators(block_edges{successor_start, successors, predecessors}, order, rank, state);
  state->block_in_loop.assign(n, 0);
  state->loop_depth.assign(n, 0);
  // Each head once; its loop is the same blocks whichever latch the walk
  // starts from. Deep nests are found as a forest instead.
  std::sort(back_edges.begin(), back_edges.end());
  state->scratch.loop_forest = false;
  state->scratch.loops_estimated = false;
  const u64 budget = state->loops_as_forest ? 0 : kLoopWalkStepsPerEdge * (n + successors.size());
  if (!count_loops_by_walks(predecessors, n, budget, state)) {
    state->loop_depth.assign(n, 0);
    state->scratch.loop_forest = find_loop_forest(predecessors, n, state);
    state->scratch.loops_estimated = !state->scratch.loop_forest;
    if (state->scratch.loops_estimated) count_loops_by_spans(order, state);
  }
  for (u64 b = 0; b < n; ++b) state->block_in_loop[b] = state->loop_depth[b] > 0;
  // The entry block is entered from outside as well: it never has a sole
  // predecessor.
  state->sole_predecessor.assign(n, UINT32_MAX);
  for (u64 b = 1; b < n; ++b)
    if (predecessors.of(b).size() == 1) state->sole_predecessor[b] = static_cast<u32>(predecessors.of(b)[0]);
}

}  // namespace korvex
