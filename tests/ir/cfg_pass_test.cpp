/*
 * Checks the pass that simplifies a function's control flow graph and the pass that splits
 * critical edges, meaning edges from a block with several successors into one with several
 * predecessors. Tests parse IR text into a fixture, run a pass and look at the printed text.
 * Passes change the fixture's module in place, so a later look at its blocks, or a second run,
 * sees the result of the run before.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ir_parse.h"
#include "ir_canonical.h"

namespace korvex::test {
namespace {

// Condition 1 takes the first target, so %b loses its only predecessor and goes, and the phi keeps
// just the pair v1,a.
TEST(CfgSimplify, FoldsConstantBranchDeletesDeadArmAndRenumbers) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64
entry:
brcond 1:bool, %a, %b
a:
v1 = add i64 1, 2
br %join
b:
v2 = add i64 3, 4
br %join
join:
v3 = phi i64 v1, %a, v2, %b
v4 = add i64 v3, 1
ret v4
)");
  std::string text = run_pass(fx, optimizer_cfg_simplify_function);
  EXPECT_IR_EQ(text,
            "function f\n  block entry\n    br a\n  block a\n    add -> 1 1,2\n    br join\n"
            "  block join\n    phi -> 3 v1,a\n    add -> 4 v3,1\n    ret v4\n");
  ir_function* f = ir_module_function_at(&fx.module, 0);
  // With %b gone, %join moves from position 3 to 2, and its stored index has to follow.
  EXPECT_EQ(ir_function_block_at(f, 2)->index, 2u);
}

// The condition is a temporary rather than a literal, so both arms must survive even though the
// compare has two equal constants.
TEST(CfgSimplify, ComparisonConditionIsLeftAlone) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64
entry:
v1 = cmp_eq bool 1, 1
brcond v1, %a, %b
a:
ret 1
b:
ret 2
)");
  EXPECT_NE(run_pass(fx, optimizer_cfg_simplify_function).find("brcond v1,a,b"), std::string::npos);
}

// In tophi, %a can go because %b has no phi, but %b must stay: sending entry straight to %c would
// give the phi two values, 1 and 2, for one predecessor. In selfloop, %spin forwards to itself, so
// there is no final target to redirect to.
TEST(CfgSimplify, RemovesForwardingChainsButNotIntoPhiBlocks) {
  ir_fixture fx;
  parse_ir(fx, R"(func chain void
entry:
br %a
a:
br %b
b:
br %c
c:
ret
func tophi i64 bool
entry:
brcond p0, %a, %c
a:
br %b
b:
br %c
c:
v1 = phi i64 1, %b, 2, %entry
ret v1
func selfloop void
entry:
br %spin
spin:
br %spin
)");
  EXPECT_EQ(run_pass(fx, optimizer_cfg_simplify_function),
            "function chain\n  block entry\n    br c\n  block c\n    ret\n"
            "function tophi\n  block entry\n    brcond p0,b,c\n  block b\n    br c\n"
            "  block c\n    phi -> 1 1,b,2,entry\n    ret v1\n"
            "function selfloop\n  block entry\n    br spin\n  block spin\n    br spin\n");
}

// No branch reaches %dead, so it goes with its phi pair. That also removes the definition of v5,
// and the remaining use in v2 becomes 0 rather than naming a missing temporary.
TEST(CfgSimplify, UnreachableBlockNamedByPhiGoesWithItsPair) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
brcond p0, %a, %join
dead:
v5 = add i64 9, 9
br %join
a:
br %join
join:
v1 = phi i64 1, %entry, 2, %a, v5, %dead
v2 = add i64 v1, v5
ret v2
)");
  EXPECT_EQ(run_pass(fx, optimizer_cfg_simplify_function),
            "function f\n  block entry\n    brcond p0,a,join\n  block a\n    br join\n"
            "  block join\n    phi -> 1 1,entry,2,a\n    add -> 2 v1,0\n    ret v2\n");
}

TEST(CfgSimplify, DeclarationsAndLongChainsAreFine) {
  ir_fixture fx;
  std::string text = "func decl void\nfunc long void\nentry:\nbr %b1\n";
  for (int i = 1; i < 20000; ++i) text += "b" + std::to_string(i) + ":\nbr %b" + std::to_string(i + 1) + "\n";
  text += "b20000:\nret\n";
  parse_ir(fx, text);
  EXPECT_EQ(run_pass(fx, optimizer_cfg_simplify_function),
            "function decl\nfunction long\n  block entry\n    br b20000\n  block b20000\n    ret\n");
}

// P and X each have two successors and S has three predecessors, so P to S and X to S are split. Q
// has a single successor, and Y has no phi, so their edges stay. The phi must name the new blocks,
// as they are now the predecessors of S.
TEST(CriticalEdgeSplit, SplitsOnlyEdgesIntoPhiBlocks) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
P:
brcond p0, %S, %X
X:
brcond p0, %S, %Y
Q:
br %S
S:
v1 = phi i64 1, %P, 2, %X, 3, %Q
ret v1
Y:
ret 0
)");
  std::string text = run_pass(fx, optimizer_split_critical_edges_function);
  // Each new block stands just behind its source.
  EXPECT_IR_EQ(text,
            "function f\n  block P\n    brcond p0,crit_P_to_S_0,X\n  block crit_P_to_S_0\n    br S\n"
            "  block X\n    brcond p0,crit_X_to_S_1,Y\n  block crit_X_to_S_1\n    br S\n"
            "  block Q\n    br S\n  block S\n    phi -> 1 1,crit_P_to_S_0,2,crit_X_to_S_1,3,Q\n    ret v1\n"
            "  block Y\n    ret 0\n");
  ir_function* f = ir_module_function_at(&fx.module, 0);
  for (u64 b = 0; b < ir_function_block_count(f); ++b) EXPECT_EQ(ir_function_block_at(f, b)->index, b);
  EXPECT_EQ(ir_block_predecessor_count(ir_function_block_at(f, 3)), 1u);
  // A second run finds nothing more to split.
  EXPECT_EQ(run_pass(fx, optimizer_split_critical_edges_function), text);
}

// The edge lists of every block, by block name, in list order.
std::map<std::string, std::vector<std::string>> edge_lists(ir_function* f) {
  // Keys are the block name plus " from" for predecessors or " to" for successors. A block without
  // such edges gets no key, and comparing two maps also compares the order within each list.
  std::map<std::string, std::vector<std::string>> lists;
  auto name = [](const ir_basic_block* b) { return std::string(b->name.data, b->name.length); };
  for (u64 b = 0; b < ir_function_block_count(f); ++b) {
    const ir_basic_block* block = ir_function_block_at(f, b);
    for (u64 k = 0; k < block->predecessors.count; ++k)
      lists[name(block) + " from"].push_back(name(*vector_get<ir_basic_block*>(&block->predecessors, k)));
    for (u64 k = 0; k < block->successors.count; ++k)
      lists[name(block) + " to"].push_back(name(*vector_get<ir_basic_block*>(&block->successors, k)));
  }
  return lists;
}

// Two joins of many split edges each, and a loop whose own back edge is
// split: every phi takes its value through the new block of its edge, and
// the edge lists are what a rebuild from the branches makes.
TEST(CriticalEdgeSplit, JoinsOfManySplitEdgesMatchARebuild) {
  const int sources = 300;
  std::string text = "func f i64 bool\nentry:\nbrcond p0, %L, %b0\n";
  std::string s_phi = "v1 = phi i64", t_phi = "v2 = phi i64";
  for (int i = 0; i < sources; ++i) {
    const std::string b = "b" + std::to_string(i);
    text += b + ":\nbrcond p0, %S, %T\n";
    s_phi += " " + std::to_string(i) + ", %" + b + ",";
    t_phi += " " + std::to_string(-i) + ", %" + b + ",";
  }
  text += "L:\nv3 = phi i64 0, %entry, 1, %L\nbrcond p0, %L, %S\n";
  text += "S:\n" + s_phi + " v3, %L\nret v1\n";
  text += "T:\n" + t_phi.substr(0, t_phi.size() - 1) + "\nret v2\n";
  ir_fixture fx;
  parse_ir(fx, text);
  const std::string split = run_pass(fx, optimizer_split_critical_edges_function);
  ir_function* f = ir_module_function_at(&fx.module, 0);
  // The originals are the 300 sources plus entry, L, S and T. Each source adds two split blocks,
  // and entry to L, L to L and L to S add three, giving 907. Split numbers follow block order:
  // entry takes 0, b0 takes 1 and 2, b1 takes 3 and 4, and L ends with 601 and 602.
  EXPECT_EQ(ir_function_block_count(f), static_cast<u64>(sources + 4 + 2 * sources + 3));
  EXPECT_NE(split.find("phi -> 1 0,crit_b0_to_S_1,1,crit_b1_to_S_3,"), std::string::npos) << split;
  EXPECT_NE(split.find("phi -> 2 0,crit_b0_to_T_2,-1,crit_b1_to_T_4,"), std::string::npos) << split;
  EXPECT_NE(split.find("v3,crit_L_to_S_602\n"), std::string::npos) << split;
  EXPECT_NE(split.find("phi -> 3 0,crit_entry_to_L_0,1,crit_L_to_L_601\n"), std::string::npos) << split;
  const auto kept = edge_lists(f);
  comp_status s;
  EXPECT_OK(optimizer_cfg_rebuild(&s, f));
  EXPECT_EQ(edge_lists(f), kept);
}

// P to S is critical by shape, with two successors at one end and two predecessors at the other,
// but S has no phi that needs a separate edge.
TEST(CriticalEdgeSplit, EdgeIntoBlockWithoutPhiStays) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
P:
brcond p0, %S, %X
X:
br %S
S:
ret 0
)");
  EXPECT_EQ(run_pass(fx, optimizer_split_critical_edges_function).find("crit_"), std::string::npos);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// Unlike a dead arm, %join stays reachable through %a. Only the edge from entry goes, and the phi
// remains with its single pair.
TEST(CfgSimplify, FoldedBranchDropsThePhiPairOfTheDeadEdge) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
brcond 0:bool, %join, %a
a:
v1 = add i64 1, 1
br %join
join:
v2 = phi i64 7, %entry, v1, %a
ret v2
)");
  EXPECT_EQ(run_pass(fx, optimizer_cfg_simplify_function),
            "function f\n  block entry\n    br a\n  block a\n    add -> 1 1,1\n    br join\n"
            "  block join\n    phi -> 2 v1,a\n    ret v2\n");
}

}  // namespace
}  // namespace korvex::test
