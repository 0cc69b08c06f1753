// A function's control-flow graph (one node per block, in block order) and
// its dominator tree with dominance frontiers. Built, queried and disposed
// within one pass; neither follows later changes to the IR.
#pragma once

#include <utility>
#include <vector>

#include "ir/ir.h"

namespace korvex {

struct cfg_node {
  ir_basic_block* block;
  vector predecessors;  // cfg_node*
  vector successors;    // cfg_node*
};

struct cfg {
  ir_function* function;
  vector nodes;  // cfg_node by value; node i stands for block i
  korvex::arena* arena;
  // cfg_build's edge lists of every node, in one heap block of this many
  // entries: the nodes' vectors view slices of it and never grow.
  cfg_node** edge_storage;
  u64 edge_storage_count;
};

struct dominance_info {
  korvex::cfg* graph;
  vector idoms;      // ir_basic_block*, by node index; null = unreached
  vector frontiers;  // vector of ir_basic_block*, by node index
  vector tree_in;    // u32 dominator-tree entry number by node index (internal)
  vector tree_out;   // u32 dominator-tree exit number by node index (internal)
  vector tree_depth;     // u32 depth in the dominator tree by node index; UINT32_MAX = unreached
  vector tree_children;  // u32 node indices, the children of each node together
  vector tree_first;     // u32 start of each node's children in tree_children (count + 1 entries)
};

// Scratch space of dominance_phi_blocks, kept between the calls made for
// one function so that no call clears arrays as large as the function.
struct dominance_phi_scratch {
  std::vector<u32> visited, placed, defining;  // the call's stamp where set
  u32 stamp = 0;
  // By node: the least dominator-tree depth that a jump from the node's
  // subtree reaches, other than to a child of its own source (UINT32_MAX for
  // none); a search for phis passes over subtrees that reach no higher than
  // the definition. Made on the first call for the tree `low_of`.
  std::vector<u32> low;
  const dominance_info* low_of = nullptr;
  std::vector<std::pair<u32, u32>> roots;  // the walk's own lists, kept for their storage
  std::vector<u32> work;
};

comp_status cfg_build(comp_status* status, cfg* graph, ir_function* function, arena* a);
cfg_node* cfg_find_node(const cfg* graph, const ir_basic_block* block);
u64 cfg_node_count(const cfg* graph);
cfg_node* cfg_get_node(const cfg* graph, u64 index);
void cfg_dispose(cfg* graph);

comp_status dominance_compute(comp_status* status, dominance_info* info, cfg* graph, arena* a);
bool dominance_dominates(const dominance_info* info, const ir_basic_block* a, const ir_basic_block* b);
ir_basic_block* dominance_idom(const dominance_info* info, const ir_basic_block* block);
vector* dominance_frontier_of(dominance_info* info, const ir_basic_block* block);
void dominance_dispose(dominance_info* info);
// Whether a value is live on entry to a node (by index): read there or
// later before any store.
struct dominance_live_in {
  bool (*holds)(const void* context, u64 node);
  const void* context;
};
// The blocks that need a phi for a value stored in the `defs` blocks (their
// iterated dominance frontier), in block order, in time near linear in the
// part of the function below the definitions. Frontiers are not needed.
// With `live`, only blocks where the value is live on entry may get a phi
// (pruned form: the value is read there).
comp_status dominance_phi_blocks(comp_status* status, const dominance_info* info, ir_basic_block* const* defs,
                                 u64 def_count, dominance_phi_scratch* scratch, std::vector<ir_basic_block*>* out,
                                 const dominance_live_in* live = nullptr);
// Node index of the block, or UINT64_MAX when no node has it.
u64 dom_block_index(const cfg* graph, const ir_basic_block* block);

// The same without dominance frontiers, for passes that only ask about
// dominance: on long chains of joins the frontiers alone grow with the
// square of the function.
comp_status optimizer_build_cfg_and_dom_tree(comp_status* status, ir_function* function, cfg* graph,
                                             dominance_info* info);
// The same from the IR edges as they stand, for a caller that has just
// rebuilt them and changed no branch since.
comp_status optimizer_build_cfg_and_dom_tree_from_edges(comp_status* status, ir_function* function, cfg* graph,
                                                        dominance_info* info);
// Rebuilds the IR edges, then builds graph and tree; on failure nothing stays built.
comp_status optimizer_build_cfg_and_dom(comp_status* status, ir_function* function, cfg* graph,
                                        dominance_info* info);

}  // namespace korvex
