#include <gtest/gtest.h>

#include "ir_parse.h"
#include "ir_canonical.h"

namespace korvex::test {
namespace {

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
  EXPECT_EQ(ir_function_block_at(f, 2)->index, 2u);
}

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
  EXPECT_IR_EQ(text,
            "function f\n  block P\n    brcond p0,crit_P_to_S_0,X\n  block X\n    brcond p0,crit_X_to_S_1,Y\n"
            "  block Q\n    br S\n  block S\n    phi -> 1 1,crit_P_to_S_0,2,crit_X_to_S_1,3,Q\n    ret v1\n"
            "  block Y\n    ret 0\n  block crit_P_to_S_0\n    br S\n  block crit_X_to_S_1\n    br S\n");
  ir_function* f = ir_module_function_at(&fx.module, 0);
  EXPECT_EQ(ir_function_block_at(f, 5)->index, 5u);
  EXPECT_EQ(ir_block_predecessor_count(ir_function_block_at(f, 5)), 1u);
  // A second run finds nothing more to split.
  EXPECT_EQ(run_pass(fx, optimizer_split_critical_edges_function), text);
}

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
