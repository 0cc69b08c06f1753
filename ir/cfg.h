// A function's control-flow graph (one node per block, in block order) and
// its dominator tree with dominance frontiers. Built, queried and disposed
// within one pass; neither follows later changes to the IR.
#pragma once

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
};

struct dominance_info {
  korvex::cfg* graph;
  vector idoms;      // ir_basic_block*, by node index; null = unreached
  vector frontiers;  // vector of ir_basic_block*, by node index
  vector tree_in;    // u32 dominator-tree entry number by node index (internal)
  vector tree_out;   // u32 dominator-tree exit number by node index (internal)
};

comp_status cfg_build(comp_status* status, cfg* graph, ir_function* function, arena* a);
comp_status cfg_node_init(comp_status* status, cfg_node* node, arena* a, ir_basic_block* block);
cfg_node* cfg_find_node(const cfg* graph, const ir_basic_block* block);
u64 cfg_node_count(const cfg* graph);
cfg_node* cfg_get_node(const cfg* graph, u64 index);
void cfg_dispose(cfg* graph);

comp_status dominance_compute(comp_status* status, dominance_info* info, cfg* graph, arena* a);
bool dominance_dominates(const dominance_info* info, const ir_basic_block* a, const ir_basic_block* b);
ir_basic_block* dominance_idom(const dominance_info* info, const ir_basic_block* block);
vector* dominance_frontier_of(dominance_info* info, const ir_basic_block* block);
void dominance_dispose(dominance_info* info);
// Node index of the block, or UINT64_MAX when no node has it.
u64 dom_block_index(const cfg* graph, const ir_basic_block* block);

// Rebuilds the IR edges, then builds graph and tree; on failure nothing stays built.
comp_status optimizer_build_cfg_and_dom(comp_status* status, ir_function* function, cfg* graph,
                                        dominance_info* info);

}  // namespace korvex
