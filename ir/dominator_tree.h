// Immediate dominators of a graph given by its edge lists, and the numbers
// of a walk of the dominator tree; shared by the optimizer's dominance
// (ir/cfg.cpp) and instruction selection's, which keep their edges apart.
#pragma once

#include <vector>

#include "support/types.h"

namespace korvex {

inline constexpr u32 kDominatorNone = UINT32_MAX;  // no immediate dominator: the node was never reached

// Fills idom[v] for the nodes 0 .. count - 1 of `graph`, node 0 being the
// entry: the node index of v's immediate dominator, 0 for the entry itself,
// kDominatorNone for a node the entry never reaches. The graph answers
// successor_count(v), successor(v, k), predecessor_count(v) and
// predecessor(v, k) with node indices. `scratch` is working room, kept by
// the caller from call to call.
//
// Lengauer and Tarjan's algorithm (with path compression), in time near
// linear in the graph whatever its shape: long chains of joins, as in a long
// else-if chain, a switch whose cases fall through or a dispatch of return
// points, cost no more than short ones. Vertices are numbered 1..count in
// depth-first preorder; 0 is none. Every walk is iterative, so deep graphs
// cannot exhaust the native stack.
template <typename Graph>
void dominator_tree_find_idoms(const Graph& graph, u32 count, u32* idom_of, std::vector<u32>& scratch) {
  for (u32 v = 0; v < count; ++v) idom_of[v] = kDominatorNone;
  if (count == 0) return;
  // One block of scratch for all per-vertex arrays and both walks' stacks,
  // kept by the caller: this runs several times per function, mostly on
  // small functions.
  const u64 n = count;
  scratch.assign(n + 8 * (n + 1) + 3 * n, 0);
  u32* number = scratch.data();  // preorder number of each node, 0 = unreached
  u32* vertex = number + n;      // node of each number
  u32* parent = vertex + (n + 1);
  u32* semi = parent + (n + 1);
  u32* idom = semi + (n + 1);
  u32* ancestor = idom + (n + 1);
  u32* label = ancestor + (n + 1);
  u32* bucket_head = label + (n + 1);        // first vertex whose semidominator is v, + 1; 0 = none
  u32* bucket_next = bucket_head + (n + 1);  // the next vertex of the same bucket, + 1
  u32* stack = bucket_next + (n + 1);        // the depth-first walk: node and its next successor, in pairs
  u32* path = stack + 2 * n;                 // a path being compressed
  u32 numbered = 0;
  {
    u64 top = 0;
    number[0] = ++numbered;
    vertex[numbered] = 0;
    stack[0] = 0, stack[1] = 0, top = 1;
    while (top) {
      u32* frame = stack + 2 * (top - 1);
      const u32 node = frame[0];
      if (frame[1] >= graph.successor_count(node)) {
        --top;
        continue;
      }
      const u64 s = graph.successor(node, frame[1]++);
      if (number[s]) continue;
      number[s] = ++numbered;
      vertex[numbered] = static_cast<u32>(s);
      parent[numbered] = number[node];
      stack[2 * top] = static_cast<u32>(s), stack[2 * top + 1] = 0, ++top;
    }
  }
  for (u32 v = 1; v <= numbered; ++v) semi[v] = label[v] = v;
  // The vertex of least semidominator number on the compressed path from v
  // up to the root of its tree in the forest.
  auto eval = [&](u32 v) -> u32 {
    if (ancestor[v] == 0) return v;
    u64 length = 0;
    for (u32 u = v; ancestor[ancestor[u]] != 0; u = ancestor[u]) path[length++] = u;
    for (u64 k = length; k-- > 0;) {
      u32 u = path[k];
      if (semi[label[ancestor[u]]] < semi[label[u]]) label[u] = label[ancestor[u]];
      ancestor[u] = ancestor[ancestor[u]];
    }
    return label[v];
  };
  for (u32 w = numbered; w >= 2; --w) {
    const u64 node = vertex[w];
    for (u64 k = 0, preds = graph.predecessor_count(node); k < preds; ++k) {
      u32 v = number[graph.predecessor(node, k)];
      if (v == 0) continue;  // unreached
      u32 u = eval(v);
      if (semi[u] < semi[w]) semi[w] = semi[u];
    }
    bucket_next[w] = bucket_head[semi[w]];
    bucket_head[semi[w]] = w + 1;
    ancestor[w] = parent[w];
    for (u32 entry = bucket_head[parent[w]]; entry != 0; entry = bucket_next[entry - 1]) {
      u32 v = entry - 1;
      u32 u = eval(v);
      idom[v] = semi[u] < semi[v] ? u : parent[w];
    }
    bucket_head[parent[w]] = 0;
  }
  for (u32 w = 2; w <= numbered; ++w)
    if (idom[w] != semi[w]) idom[w] = idom[idom[w]];
  idom_of[0] = 0;
  for (u32 w = 2; w <= numbered; ++w) idom_of[vertex[w]] = vertex[idom[w]];
}

// The dominator tree of `count` nodes from their immediate dominators
// (as dominator_tree_find_idoms gives them): the children of node v,
// grouped by parent in node order, are children[first[v] .. first[v + 1]);
// `first` has count + 1 entries. A walk from the entry gives each reached
// node its depth (0 for the entry) and entry and exit numbers: a dominates
// b exactly when in[a] <= in[b] and out[b] <= out[a]. Unreached nodes keep
// kDominatorNone in all three. `scratch` is working room, as above.
inline void dominator_tree_number(const u32* idom, u32 count, u32* first, u32* children, u32* in, u32* out,
                                  u32* depth, std::vector<u32>& scratch) {
  for (u32 v = 0; v <= count; ++v) first[v] = 0;
  for (u32 v = 1; v < count; ++v)
    if (idom[v] != kDominatorNone && idom[v] != v) ++first[idom[v] + 1];
  for (u32 v = 0; v < count; ++v) first[v + 1] += first[v];
  scratch.resize(3 * u64{count});
  u32* filled = scratch.data();
  for (u32 v = 0; v < count; ++v) filled[v] = first[v];
  for (u32 v = 1; v < count; ++v)
    if (idom[v] != kDominatorNone && idom[v] != v) children[filled[idom[v]]++] = v;
  for (u32 v = 0; v < count; ++v) in[v] = out[v] = depth[v] = kDominatorNone;
  if (count == 0) return;
  u32* walk = filled + count;  // node and its next child, in pairs
  u64 top = 0;
  u32 clock = 0;
  walk[0] = 0, walk[1] = first[0], top = 1;
  in[0] = clock++;
  depth[0] = 0;
  while (top) {
    u32* frame = walk + 2 * (top - 1);
    const u32 node = frame[0];
    if (frame[1] < first[node + 1]) {
      const u32 child = children[frame[1]++];
      in[child] = clock++;
      depth[child] = depth[node] + 1;
      walk[2 * top] = child, walk[2 * top + 1] = first[child], ++top;
    } else {
      out[node] = clock++;
      --top;
    }
  }
}

}  // namespace korvex
