/*
 * Runs the scalar replacement, value numbering and loop-invariant passes on small IR texts and
 * pins what they leave. A test parses its text into a fixture, run_pass applies one pass and
 * returns the dump, and the test compares that dump or looks for fragments in it. A removed
 * instruction stays in place as a nop, so the dump shows both what went and where it was. Where a
 * pass must refuse, the dump taken before it is the expected text.
 */
#include <gtest/gtest.h>

#include "ir_parse.h"
#include "ir_canonical.h"

namespace korvex::test {
namespace {

TEST(Sroa, SplitsStructureReachedAtConstantOffsets) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64
entry:
v1 = alloca ptr128
v2 = gep ptr v1, 0
v3 = gep ptr v1, 8
store v2, 1
store v3, 2
v4 = load i64 v2
v5 = load i64 v3
v6 = add i64 v4, v5
ret v6
)");
  // The highest id in the input is 6, so the pieces get the fresh ids 7 and 8. The three nops are
  // the old slot and its two geps; loads and stores that went through v2 and v3 now name the
  // pieces directly.
  EXPECT_EQ(run_pass(fx, optimizer_sroa_light_function),
            "function f\n  block entry\n    alloca -> 7\n    alloca -> 8\n    nop\n    nop\n    nop\n"
            "    store v7,1\n    store v8,2\n    load -> 4 v7\n    load -> 5 v8\n    add -> 6 v4,v5\n    ret v6\n");
  // mem2reg then promotes both pieces.
  std::string text = run_pass(fx, optimizer_mem2reg_function);
  // The second pass works on the module the first one left. The loads of v7 and v8 give way to the
  // stored 1 and 2, so the add reads constants.
  EXPECT_TRUE(ir_contains(text, "add -> 6 1,2\n")) << text;
}

// The markers of a split slot go with it (its pieces live as long as the
// function); those of a slot that stays whole stay.
TEST(Sroa, LifetimeMarkersOfASplitSlotGo) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64
entry:
v1 = alloca ptr128
v2 = alloca ptr128
lifetime.start v1
lifetime.start v2
v3 = gep ptr v1, 8
store v1, 1
store v3, 2
call $use, v2
v4 = load i64 v3
lifetime.end v1
lifetime.end v2
ret v4
)");
  // v1 is reached at offsets 0 and 8 and becomes v5 and v6. v2 is passed to a call, so its address
  // escapes and it keeps its alloca and both markers. The four nops are v1's alloca, its two
  // markers and the gep.
  EXPECT_EQ(run_pass(fx, optimizer_sroa_light_function),
            "function f\n  block entry\n    alloca -> 5\n    alloca -> 6\n    nop\n    alloca -> 2\n    nop\n"
            "    lifetime.start v2\n    nop\n    store v5,1\n    store v6,2\n    call use,v2\n    load -> 4 v6\n"
            "    nop\n    lifetime.end v2\n    ret v4\n");
}

TEST(Sroa, NestedGepsAndDirectAccess) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i32
entry:
v1 = alloca ptr128
v2 = gep ptr v1, 4
v3 = gep ptr v2, 4
store v1, 7:i32
store v3, 9:i32
v4 = load i32 v3
ret v4
)");
  // Offsets add up along the chain: v3 lies at 4 + 4 = 8, and the store straight to v1 is offset
  // 0. Offset 4 is a mere step on the way, not loaded or stored, so it gets no piece.
  EXPECT_EQ(run_pass(fx, optimizer_sroa_light_function),
            "function f\n  block entry\n    alloca -> 5\n    alloca -> 6\n    nop\n    nop\n    nop\n"
            "    store v5,7\n    store v6,9\n    load -> 4 v6\n    ret v4\n");
}

TEST(Sroa, SlotsThatMustStayWhole) {
  const char* bodies[] = {
      // variable offset
      "v2 = gep ptr v1, p0\nstore v2, 1\n",
      // address escapes to a call
      "v2 = gep ptr v1, 8\nstore v2, 1\ncall $use, v1\n",
      // address stored as a value
      "store @g, v1\n",
      // different widths at one offset
      "v2 = gep ptr v1, 0\nstore v2, 1:i32\nstore v2, 1:i16\n",
      // overlapping ranges: i64 at 0 and i32 at 4
      "store v1, 1\nv2 = gep ptr v1, 4\nstore v2, 1:i32\n",
      // a ptr store and an i64 load of other width? same width is fine, but
      // an access beyond the slot is not
      "v2 = gep ptr v1, 12\nstore v2, 1\n",
      // cast of the address
      "v2 = cast i64 v1\n",
  };
  for (const char* body : bodies) {
    ir_fixture fx;
    // The bodies share a 16-byte slot v1 and can use p0 as an offset unknown to the pass. In the
    // case at offset 12 the i64 store would cover bytes 12 to 19, past the end at 16.
    parse_ir(fx, std::string("func f void i64\nentry:\nv1 = alloca ptr128\n") + body + "ret\n");
    std::string before = ir_text(&fx.module);
    EXPECT_EQ(run_pass(fx, optimizer_sroa_light_function), before) << body;
  }
  // One store covers this 8-byte slot from end to end, so there is nothing to split and the alloca
  // keeps its id.
  ir_fixture small;
  parse_ir(small, "func f void\nentry:\nv1 = alloca ptr64\nstore v1, 1\nret\n");
  std::string before = ir_text(&small.module);
  EXPECT_EQ(run_pass(small, optimizer_sroa_light_function), before);
}

TEST(Gvn, ReusesDominatingExpressionsOnly) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 i64 bool
entry:
v1 = add i64 p0, p1
brcond p2, %a, %b
a:
v2 = mul i64 p0, p1
v3 = add i64 p1, p0
br %join
b:
br %join
join:
v4 = mul i64 p1, p0
v5 = add i64 p0, p1
v6 = sub i64 p1, p0
v7 = sub i64 p0, p1
v8 = add i64 v4, v5
ret v8
)");
  // v3 matches v1 with its operands swapped, since add commutes; sub does not, so v6 and v7 both
  // stay. v4 stays too: the mul in block a does not dominate join, which is also reached through
  // b. v5 goes because entry dominates join, and v8 reads v1 instead.
  EXPECT_EQ(run_pass(fx, optimizer_gvn_function),
            "function f\n  block entry\n    add -> 1 p0,p1\n    brcond p2,a,b\n  block a\n    mul -> 2 p0,p1\n"
            "    nop\n    br join\n  block b\n    br join\n  block join\n    mul -> 4 p1,p0\n    nop\n"
            "    sub -> 6 p1,p0\n    sub -> 7 p0,p1\n    add -> 8 v4,v1\n    ret v8\n");
}

// An expression stays available to every block its block dominates, also
// to one laid out after an unrelated block that computes the same thing.
TEST(Gvn, ReusesAcrossASiblingLaidOutBetween) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 i64 bool
entry:
brcond p2, %j, %s
j:
v2 = mul i64 p0, p1
br %k
s:
v3 = mul i64 p0, p1
ret v3
k:
v4 = mul i64 p0, p1
v5 = mul i64 p1, p0
v6 = add i64 v4, v5
ret v6
)");
  // Block k has j as its one predecessor, so v2 serves both v4 and the commuted v5. The mul in s
  // must neither replace v2 as the known value nor be removed, as j does not dominate s.
  EXPECT_EQ(run_pass(fx, optimizer_gvn_function),
            "function f\n  block entry\n    brcond p2,j,s\n  block j\n    mul -> 2 p0,p1\n    br k\n  block s\n"
            "    mul -> 3 p0,p1\n    ret v3\n  block k\n    nop\n    nop\n    add -> 6 v2,v2\n    ret v6\n");
}

TEST(Gvn, LoadsAreReusedOnlyWithoutInterveningWrites) {
  ir_fixture fx;
  parse_ir(fx, R"(func plain i64
entry:
v1 = load i64 @g
br %next
next:
v2 = load i64 @g
v3 = load i32 @g
v4 = add i64 v1, v2
ret v4
func withcall i64
entry:
v1 = load i64 @g
call $h
v2 = load i64 @g
ret v2
func loop i64 bool
entry:
v1 = load i64 @g
br %head
head:
v2 = load i64 @g
brcond p0, %body, %exit
body:
store @g, 5
br %head
exit:
ret v2
func sidearm i64 bool
entry:
v1 = load i64 @g
brcond p0, %w, %join
w:
store @g, 1
br %join
join:
v2 = load i64 @g
ret v2
)");
  // Four functions share the module, one per situation. In plain, v2 reuses v1 across a block
  // edge, but v3 reads the same address as i32 and stays.
  std::string text = run_pass(fx, optimizer_gvn_function);
  EXPECT_TRUE(ir_contains(text, "function plain\n  block entry\n    load -> 1 @g\n    br next\n  block next\n    nop\n"
                      "    load -> 3 @g\n    add -> 4 v1,v1\n"))
      << text;
  // The callee may write @g, so the load after the call is made again.
  EXPECT_TRUE(ir_contains(text, "    call h\n    load -> 2 @g\n")) << text;
  // Entry dominates head, but the back edge from body brings a store, so v1 is stale from the
  // second round on.
  EXPECT_TRUE(ir_contains(text, "  block head\n    load -> 2 @g\n")) << text;
  // Dominance alone is not enough for loads: entry dominates join, yet the path through w writes
  // @g.
  EXPECT_TRUE(ir_contains(text, "  block join\n    load -> 2 @g\n")) << text;
}

TEST(Licm, HoistsInvariantPureChainsAndSafeLoads) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64 i64
entry:
v1 = alloca i64
br %head
head:
v2 = phi i64 0, %entry, v7, %body
v3 = cmp_lt bool v2, p0
brcond v3, %body, %exit
body:
v4 = mul i64 p0, p1
v5 = add i64 v4, 3
v6 = div i64 p0, p1
v9 = load i64 v1
v10 = load i64 @g
v7 = add i64 v2, v5
br %head
exit:
ret v2
)");
  // The mul moves before the add that reads it. The loads may move because nothing in the loop
  // writes, and a slot or a global can be read even if the body does not run. The div stays: with
  // p1 zero it would trap in entry although the loop might not have reached it. v7 depends on the
  // phi and stays.
  EXPECT_EQ(run_pass(fx, optimizer_licm_function),
            "function f\n  block entry\n    alloca -> 1\n    mul -> 4 p0,p1\n    add -> 5 v4,3\n"
            "    load -> 9 v1\n    load -> 10 @g\n    br head\n"
            "  block head\n    phi -> 2 0,entry,v7,body\n    cmp_lt -> 3 v2,p0\n    brcond v3,body,exit\n"
            "  block body\n    nop\n    nop\n    div -> 6 p0,p1\n    nop\n    nop\n    add -> 7 v2,v5\n"
            "    br head\n  block exit\n    ret v2\n");
}

TEST(Licm, LoadsStayWhenAnyPathAroundTheLoopWrites) {
  ir_fixture fx;
  // Two back edges to one header; only the second passes a store.
  parse_ir(fx, R"(func f i64 bool i64
entry:
br %head
head:
v1 = load i64 @g
brcond p0, %head, %other
other:
store @g, p1
v2 = load i64 p1
br %head
)");
  // The path from head back to itself is free of writes, but the one through other stores to @g.
  // Both paths belong to one loop, so v1 must be loaded again each round.
  std::string before = ir_text(&fx.module);
  EXPECT_EQ(run_pass(fx, optimizer_licm_function), before);
}

TEST(Licm, NoPreheaderNoHoisting) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool i64
entry:
brcond p0, %a, %head
a:
br %head
head:
v1 = mul i64 p1, p1
brcond p0, %head, %exit
exit:
ret v1
)");
  // Both entry and a enter head from outside, so no single block runs just before the loop. The
  // pass leaves the invariant mul in place instead of making such a block.
  std::string before = ir_text(&fx.module);
  EXPECT_EQ(run_pass(fx, optimizer_licm_function), before);
}

TEST(Licm, SelfLoopWithPreheaderHoists) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool i64
entry:
br %spin
spin:
v1 = mul i64 p1, p1
brcond p0, %spin, %exit
exit:
ret v1
)");
  // The block is both header and source of the back edge. Its mul moves to entry, which dominates
  // exit, so the ret can still read v1.
  EXPECT_EQ(run_pass(fx, optimizer_licm_function),
            "function f\n  block entry\n    mul -> 1 p1,p1\n    br spin\n  block spin\n    nop\n"
            "    brcond p0,spin,exit\n  block exit\n    ret v1\n");
}

}  // namespace
}  // namespace korvex::test
