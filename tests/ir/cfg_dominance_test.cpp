/*
 * Exercises control-flow graph building, dominators, dominance frontiers and phi placement, then
 * the optimizer's replacement map, instruction insertion and constant coercion. Most dominance
 * tests feed IR text to a fixture that parses it, builds the graph and dominance data once, and
 * then looks blocks up by name. Small hand-written graphs pin down single rules, a randomized test
 * compares results with slow reference calculations written out in place, and very long chains
 * check depth and running time. The utility tests at the end need no graph: they work on values,
 * types and one small parsed function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ir/cfg.h"
#include "ir_parse.h"
#include "ir_canonical.h"
#include "test_status.h"

namespace korvex::test {
namespace {

// Holds the parsed module together with the graph and dominance data computed from it. The block
// pointers that b() hands out come from the function inside fx, so they are usable only while the
// fixture lives.
struct dom_fixture {
  ir_fixture fx;
  ir_function* f = nullptr;
  cfg graph{};
  dominance_info dom{};
  // Only the first function in the text is analysed. Passing false for frontiers picks the entry
  // point that builds just the dominator tree. The check is an EXPECT because gtest's ASSERT
  // macros return from the function and cannot be used in a constructor, so a failure here does
  // not stop the test body.
  explicit dom_fixture(const std::string& text, bool frontiers = true) {
    parse_ir(fx, text);
    f = ir_module_function_at(&fx.module, 0);
    comp_status s;
    EXPECT_EQ((frontiers ? optimizer_build_cfg_and_dom : optimizer_build_cfg_and_dom_tree)(&s, f, &graph, &dom).code,
              0u);
  }
  // The results go in reverse order of construction, dominance before the graph it was computed
  // from. Both go before fx, since members are destroyed only after this body has run.
  ~dom_fixture() {
    dominance_dispose(&dom);
    cfg_dispose(&graph);
  }
  ir_basic_block* b(const char* name) {
    string_view n = sv(name);
    return ir_function_find_block_by_name(f, &n);
  }
  // Joins the names in stored order with a space after each, so a frontier holding only m reads "m
  // ". A null vector and an empty one both give "".
  std::string frontier(const char* name) {
    vector* fr = dominance_frontier_of(&dom, b(name));
    std::string out;
    for (u64 i = 0; fr && i < fr->count; ++i) {
      const ir_basic_block* x = *vector_get<ir_basic_block*>(fr, i);
      out += std::string(x->name.data, x->name.length) + " ";
    }
    return out;
  }
};

TEST(Dominance, SingleBlockAndNoBlocks) {
  dom_fixture d("func f void\nentry:\nret\n");
  EXPECT_EQ(cfg_node_count(&d.graph), 1u);
  EXPECT_EQ(dominance_idom(&d.dom, d.b("entry")), d.b("entry"));
  EXPECT_EQ(d.frontier("entry"), "");
  ir_fixture fx;
  ir_function* decl = fx.function("decl", ir_type_void());
  cfg graph;
  dominance_info dom;
  comp_status s;
  // A function without blocks still builds, into a graph of zero nodes, but dominance has no entry
  // to start from: it reports code 2 and puts its own name in the status message.
  EXPECT_EQ(cfg_build(&s, &graph, decl, nullptr).code, 0u);
  EXPECT_EQ(cfg_node_count(&graph), 0u);
  EXPECT_EQ(dominance_compute(&s, &dom, &graph, nullptr).code, 2u);
  EXPECT_EQ(std::string(s.message.data), "dominance_compute");
  cfg_dispose(&graph);
}

TEST(Dominance, DiamondAndSameTargetBranch) {
  dom_fixture d(R"(func f void bool
entry:
brcond p0, %b1, %b2
b1:
br %m
b2:
brcond p0, %m, %m
m:
ret
)");
  // m can be reached through b1 or through b2, so neither dominates it and its immediate dominator
  // is entry. That also puts m in the frontier of both, while entry strictly dominates m and has
  // an empty frontier.
  EXPECT_EQ(dominance_idom(&d.dom, d.b("m")), d.b("entry"));
  EXPECT_EQ(d.frontier("b1"), "m ");
  EXPECT_EQ(d.frontier("b2"), "m ");
  EXPECT_EQ(d.frontier("entry"), "");
  EXPECT_EQ(ir_block_successor_count(d.b("b2")), 1u);  // rebuilt edges are not duplicated
  EXPECT_TRUE(dominance_dominates(&d.dom, d.b("entry"), d.b("m")));
  EXPECT_FALSE(dominance_dominates(&d.dom, d.b("b1"), d.b("m")));
  EXPECT_TRUE(dominance_dominates(&d.dom, d.b("m"), d.b("m")));
}

TEST(Dominance, LoopEnteredFromALaterBlockIsExact) {
  // Control runs entry, E, H, but E is listed after H and L. Visiting blocks in listing order
  // would reach H before E, the predecessor that decides its dominator.
  dom_fixture d(R"(func f void bool
entry:
br %E
H:
brcond p0, %L, %X
L:
br %H
E:
br %H
X:
ret
)");
  EXPECT_EQ(dominance_idom(&d.dom, d.b("H")), d.b("E"));
  EXPECT_EQ(dominance_idom(&d.dom, d.b("L")), d.b("H"));
  // L branches to H without dominating it, so H is in its frontier. E also branches to H but
  // strictly dominates it, which leaves E's frontier empty.
  EXPECT_EQ(d.frontier("L"), "H ");
  EXPECT_EQ(d.frontier("E"), "");
  EXPECT_TRUE(dominance_dominates(&d.dom, d.b("E"), d.b("X")));
}

TEST(Dominance, UnreachableBlockAndBranchesBackToEntry) {
  dom_fixture d(R"(func f void bool
entry:
brcond p0, %a, %b
a:
br %entry
b:
brcond p0, %entry, %out
out:
ret
dead:
br %out
)");
  // No path from entry leads to dead, so it has no immediate dominator and entry does not dominate
  // it. A block still dominates itself, reachable or not.
  EXPECT_EQ(dominance_idom(&d.dom, d.b("dead")), nullptr);
  EXPECT_FALSE(dominance_dominates(&d.dom, d.b("entry"), d.b("dead")));
  EXPECT_TRUE(dominance_dominates(&d.dom, d.b("dead"), d.b("dead")));
  EXPECT_EQ(d.frontier("a"), "entry ");
  EXPECT_EQ(d.frontier("b"), "entry ");
  EXPECT_EQ(d.frontier("entry"), "");  // the walk stops at the entry itself
  // Indices follow the listing: entry 0, a 1, b 2, out 3. A null block maps to UINT64_MAX, which
  // no real index can equal.
  EXPECT_EQ(dom_block_index(&d.graph, d.b("out")), 3u);
  EXPECT_EQ(dom_block_index(&d.graph, nullptr), UINT64_MAX);
}

TEST(Dominance, DeepChainsNeedNoDeepRecursion) {
  // Builds entry, b1, ..., b20000 in a single line, so the dominator tree is 20000 levels deep and
  // a recursive walk would need a stack frame for each level.
  std::string text = "func f void\nentry:\nbr %b1\n";
  for (int i = 1; i < 20000; ++i) text += "b" + std::to_string(i) + ":\nbr %b" + std::to_string(i + 1) + "\n";
  text += "b20000:\nret\n";
  dom_fixture d(text);
  EXPECT_TRUE(dominance_dominates(&d.dom, d.b("b7"), d.b("b20000")));
  EXPECT_EQ(dominance_idom(&d.dom, d.b("b20000")), d.b("b19999"));
}

// Dominators and frontiers by their definitions, on random graphs with
// loops, unreachable blocks and branches back to the entry: a block's
// dominators are the blocks on every path from the entry to it.
TEST(Dominance, MatchesTheDefinitionOnRandomGraphs) {
  // The fixed seed makes every run test the same graphs. Unsigned overflow wraps by definition,
  // and the shift drops the low bits, which have short periods in a generator modulo a power of
  // two. The lambda changes seed by reference, so graphs and later block sets draw from one
  // stream; adding a draw anywhere changes everything after it.
  u64 seed = 12345;
  auto next = [&](u64 bound) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % bound;
  };
  for (int round = 0; round < 200; ++round) {
    const u64 n = 2 + next(14);
    std::vector<std::vector<u64>> succ(n);
    std::string text = "func f void bool\n";
    for (u64 i = 0; i < n; ++i) {
      text += "b" + std::to_string(i) + ":\n";
      // Kind 0 returns, kind 1 branches and the rest branch on a condition. The last block never
      // returns: kind 0 there falls through to the conditional case. Both targets may be the same
      // block, which leaves a duplicate in succ; the loops below only set flags or intersect sets,
      // so duplicates do no harm.
      u64 kind = next(4);
      if (kind == 0 && i + 1 < n) {
        text += "ret\n";
      } else if (kind == 1) {
        u64 t = next(n);
        succ[i] = {t};
        text += "br %b" + std::to_string(t) + "\n";
      } else {
        u64 t = next(n), e = next(n);
        succ[i] = {t, e};
        text += "brcond p0, %b" + std::to_string(t) + ", %b" + std::to_string(e) + "\n";
      }
    }
    // Dominator sets by the iterative data-flow definition.
    std::vector<u8> reached(n, 0);
    std::vector<u64> work{0};
    reached[0] = 1;
    while (!work.empty()) {
      u64 b = work.back();
      work.pop_back();
      for (u64 t : succ[b])
        if (!reached[t]) reached[t] = 1, work.push_back(t);
    }
    // dom[b][k] is nonzero when k dominates b. All sets but the entry's start full and only
    // shrink, so the loop ends at the largest solution. Starting empty would go wrong on loops: a
    // back edge from a block not yet computed would wipe out real dominators.
    std::vector<std::vector<u8>> dom(n, std::vector<u8>(n, 1));
    dom[0].assign(n, 0);
    dom[0][0] = 1;
    for (bool changed = true; changed;) {
      changed = false;
      for (u64 b = 1; b < n; ++b) {
        if (!reached[b]) continue;
        // Intersects the sets of the reached predecessors, then adds the block itself. A reached
        // block other than the entry has at least one such predecessor, so the full starting set
        // is always narrowed by a real one.
        std::vector<u8> meet(n, 1);
        for (u64 p = 0; p < n; ++p)
          for (u64 t : succ[p])
            if (t == b && reached[p])
              for (u64 k = 0; k < n; ++k) meet[k] &= dom[p][k];
        meet[b] = 1;
        if (meet != dom[b]) dom[b] = meet, changed = true;
      }
    }
    SCOPED_TRACE(text);
    dom_fixture d(text);
    auto block = [&](u64 i) { return d.b(("b" + std::to_string(i)).c_str()); };
    std::vector<std::vector<u64>> df(n);  // frontiers by the definition
    for (u64 b = 0; b < n; ++b) {
      if (!reached[b]) {
        EXPECT_EQ(dominance_idom(&d.dom, block(b)), nullptr);
        continue;
      }
      // The immediate dominator: the strict dominator every other strict
      // dominator dominates.
      u64 idom = b;
      for (u64 c = 0; c < n; ++c) {
        if (c == b || !dom[b][c]) continue;
        bool lowest = true;
        for (u64 o = 0; o < n; ++o)
          if (o != b && o != c && dom[b][o] && !dom[c][o]) lowest = false;
        if (lowest) idom = c;
      }
      EXPECT_EQ(dominance_idom(&d.dom, block(b)), block(idom)) << "b" << b;
      for (u64 a = 0; a < n; ++a) {
        if (reached[a]) {
          EXPECT_EQ(dominance_dominates(&d.dom, block(a), block(b)), dom[b][a] != 0);
        }
      }
      // The frontier: blocks y with a predecessor that b dominates, where
      // b does not strictly dominate y; but the entry is not in its own
      // frontier (walks stop there).
      std::string expected;
      for (u64 y = 0; y < n; ++y) {
        bool in = false;
        for (u64 p = 0; p < n; ++p)
          for (u64 t : succ[p])
            if (t == y && reached[p] && dom[p][b] && !(dom[y][b] && y != b)) in = true;
        if (!in || !reached[y]) continue;
        // df keeps the entry in its own frontier although the expected text leaves it out. The phi
        // check below needs it: when b0 stores the value and a branch leads back to b0, a phi is
        // expected there.
        df[b].push_back(y);
        if (b != 0 || y != 0) expected += "b" + std::to_string(y) + " ";
      }
      std::string got = d.frontier(("b" + std::to_string(b)).c_str());
      // Names are split and sorted so that the order within a frontier does not matter. The loop
      // relies on the trailing space after every name; without it find would return npos, and at
      // would wrap to 0 and never end.
      std::vector<std::string> a_words, b_words;
      for (std::string* w : {&expected, &got}) {
        std::vector<std::string>& out = w == &expected ? a_words : b_words;
        size_t at = 0;
        while (at < w->size()) {
          size_t space = w->find(' ', at);
          out.push_back(w->substr(at, space - at));
          at = space + 1;
        }
        std::sort(out.begin(), out.end());
      }
      EXPECT_EQ(a_words, b_words) << "frontier of b" << b;
    }
    // Phi blocks for a few sets of defining blocks: the iterated frontier.
    dominance_phi_scratch scratch;
    for (int set = 0; set < 8; ++set) {
      std::vector<ir_basic_block*> defs;
      std::vector<u8> wanted(n, 0);
      std::vector<u64> work;
      for (u64 b = 0; b < n; ++b)
        if (next(3) == 0) {
          // Unreachable blocks are passed in as definitions but not put on the work list, so the
          // expected result gets no phi on their account.
          defs.push_back(block(b));
          if (reached[b]) work.push_back(b);
        }
      // A block that receives a phi defines the value too, so its own frontier must be followed as
      // well. listed is kept apart from wanted because a defining block is listed from the start
      // yet may still need a phi.
      std::vector<u8> listed(n, 0);
      for (u64 b : work) listed[b] = 1;
      while (!work.empty()) {
        u64 x = work.back();
        work.pop_back();
        for (u64 y : df[x]) {
          wanted[y] = 1;
          if (!listed[y]) listed[y] = 1, work.push_back(y);
        }
      }
      std::vector<ir_basic_block*> expected_blocks, got;
      for (u64 y = 0; y < n; ++y)
        if (wanted[y]) expected_blocks.push_back(block(y));
      comp_status s;
      ASSERT_EQ(dominance_phi_blocks(&s, &d.dom, defs.data(), defs.size(), &scratch, &got).code, 0u);
      // The comparison includes order, so the blocks must come back in listing order. The pruned
      // call below reuses got, so the function must replace its contents rather than append.
      EXPECT_EQ(got, expected_blocks) << "set " << set;
      // Pruned: a few blocks read the value before any store of their own;
      // it lives on entry to them and, back through every path, up to the
      // blocks that store it. Only those of the frontier where it lives get
      // a phi.
      std::vector<u64> live_in(n, 0);
      std::vector<u8> stores(n, 0);
      for (ir_basic_block* def : defs) stores[def->index] = 1;
      // A block picked here may also store the value, since it reads before its own store. The
      // backward walk stops at storing blocks, so a later read does not make the value live on
      // entry to them.
      for (u64 b = 0; b < n; ++b)
        if (next(4) == 0) live_in[b] = 1, work.push_back(b);
      while (!work.empty()) {
        u64 x = work.back();
        work.pop_back();
        for (u64 p = 0; p < n; ++p)
          for (u64 t : succ[p])
            if (t == x && !stores[p] && !live_in[p]) live_in[p] = 1, work.push_back(p);
      }
      std::vector<ir_basic_block*> pruned;
      for (u64 y = 0; y < n; ++y)
        if (wanted[y] && live_in[y]) pruned.push_back(block(y));
      // The callback is a plain function pointer, so the lambda captures nothing and gets live_in
      // through the context pointer. The cast must match the vector's exact type, and node is the
      // block's index.
      const dominance_live_in live{
          [](const void* context, u64 node) { return (*static_cast<const std::vector<u64>*>(context))[node] != 0; },
          &live_in};
      ASSERT_EQ(dominance_phi_blocks(&s, &d.dom, defs.data(), defs.size(), &scratch, &got, &live).code, 0u);
      EXPECT_EQ(got, pruned) << "pruned set " << set;
    }
  }
}



// A long else-if chain and a switch whose cases fall through: one join
// with a predecessor at every depth of the dominator tree. Both used to
// take time growing with the square of the chain, and their frontiers
// still do, so phi placement works without them.
TEST(Dominance, LongChainsOfJoinsAreFast) {
  const int n = 20000;
  std::string chain = "func f void bool\nentry:\nbr %c0\n";
  for (int i = 0; i < n; ++i) {
    std::string c = std::to_string(i);
    // Each c block goes to its t block or to the next c, the last one to join, and every t goes to
    // join. join therefore has 20001 predecessors.
    chain += "c" + c + ":\nbrcond p0, %t" + c + ", %" + (i + 1 < n ? "c" + std::to_string(i + 1) : "join") + "\n";
    chain += "t" + c + ":\nbr %join\n";
  }
  chain += "join:\nret\n";
  std::string fall = "func g void bool\nentry:\nbr %s0\n";
  for (int i = 0; i < n; ++i) {
    std::string c = std::to_string(i), next = i + 1 < n ? "s" + std::to_string(i + 1) : "out";
    // Here each k block after the first is a join, entered from its own s block and from the k
    // before it.
    fall += "s" + c + ":\nbrcond p0, %k" + c + ", %" + next + "\n";
    fall += "k" + c + ":\nbr %" + (i + 1 < n ? "k" + std::to_string(i + 1) : "out") + "\n";
  }
  fall += "out:\nret\n";
  for (const std::string* text : {&chain, &fall}) {
    // The clock starts before the fixture, so the limit covers parsing and graph building as well
    // as phi placement.
    auto start = std::chrono::steady_clock::now();
    dom_fixture d(*text, false);
    // A value stored in every block of the chain.
    std::vector<ir_basic_block*> defs, phis;
    for (u64 i = 0; i < d.f->blocks.count; ++i) defs.push_back(*vector_get<ir_basic_block*>(&d.f->blocks, i));
    dominance_phi_scratch scratch;
    comp_status s;
    EXPECT_EQ(dominance_phi_blocks(&s, &d.dom, defs.data(), defs.size(), &scratch, &phis).code, 0u);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Generous for sanitizer builds on a loaded two-core machine; the square
    // of the chain takes many minutes.
    EXPECT_LT(seconds, 60.0);
    EXPECT_EQ(cfg_node_count(&d.graph), static_cast<u64>(2 * n + 2));
  }
  dom_fixture d(chain);
  // c0 branches to t0 or c1 and both lead to join, so no later block is on every path; c0 is the
  // closest one that is.
  EXPECT_EQ(dominance_idom(&d.dom, d.b("join")), d.b("c0"));
  EXPECT_EQ(d.frontier("t19999"), "join ");
  EXPECT_EQ(d.frontier("c5"), "join ");
  ir_basic_block* t5 = d.b("t5");
  std::vector<ir_basic_block*> phis;
  dominance_phi_scratch scratch;
  comp_status s;
  // The frontier of t5 is join, and join returns, so its own frontier is empty and the iteration
  // ends with a single phi.
  EXPECT_EQ(dominance_phi_blocks(&s, &d.dom, &t5, 1, &scratch, &phis).code, 0u);
  EXPECT_EQ(phis, std::vector<ir_basic_block*>{d.b("join")});
}

TEST(OptimizerUtilities, ReplacementChainsAndInsertion) {
  optimizer_replacement_map map;
  comp_status s;
  ASSERT_OK(optimizer_map_init(&s, &map, 4));
  ir_type i64 = ir_type_i64();
  ir_value t3, t4, t5, seven = ci(7);
  ir_value_make_temp(&t3, 3, &i64);
  ir_value_make_temp(&t4, 4, &i64);
  ir_value_make_temp(&t5, 5, &i64);
  ASSERT_OK(optimizer_map_add(&s, &map, 3, &t5));
  ASSERT_OK(optimizer_map_add(&s, &map, 5, &seven));
  // Resolving follows the chain to its end: temp 3 maps to temp 5, which maps to the constant 7.
  ir_value resolved = optimizer_resolve_replacement_value(&map, t3);
  EXPECT_EQ(resolved.kind, IR_VALUE_CONST_INT);
  EXPECT_EQ(ir_value_const_int(&resolved), 7);
  optimizer_replacement_map cycle;
  ASSERT_OK(optimizer_map_init(&s, &cycle, 4));
  ASSERT_OK(optimizer_map_add(&s, &cycle, 3, &t4));
  ASSERT_OK(optimizer_map_add(&s, &cycle, 4, &t3));
  // Temps 3 and 4 map to each other, so the lookup has to notice the cycle instead of looping; it
  // gives back temp 3, where it began.
  EXPECT_EQ(optimizer_resolve_replacement_value(&cycle, t3).id, 3u);

  ir_fixture fx;
  parse_ir(fx, "func f i64 i64\nentry:\nv3 = add i64 p0, 1\nv9 = add i64 v3, p3:i64\nret v9\n");
  ir_function* f = ir_module_function_at(&fx.module, 0);
  // The use of v3 becomes v5 and not 7, although the map also holds an entry for 5. The result id
  // 3 of the first add stays, because only uses are rewritten.
  optimizer_replace_uses_in_function(f, &map);
  // One step, and parameters are never taken for temps of the same number.
  EXPECT_IR_EQ(ir_text(&fx.module), "function f\n  block entry\n    add -> 3 p0,1\n    add -> 9 v5,p3\n    ret v9\n");

  ir_basic_block* b = ir_function_block_at(f, 0);
  ir_instruction phi;
  ir_instruction_make(&phi, IR_OP_PHI, &i64, nullptr);
  phi.result_id = 20;
  EXPECT_EQ(optimizer_block_insert_instruction_at(&s, b, 0, &phi).code, 0u);
  // With the phi at position 0, the next phi would go to index 1, ahead of the first add.
  EXPECT_EQ(optimizer_phi_insert_index(b), 1u);
  ir_instruction extra;
  ir_instruction_make(&extra, IR_OP_NOP, nullptr, nullptr);
  // The block holds four instructions by now, so index 99 is rejected with code 2. The test then
  // disposes extra itself, as it never entered the block.
  EXPECT_EQ(optimizer_block_insert_instruction_at(&s, b, 99, &extra).code, 2u);
  ir_instruction_dispose(&extra);
  EXPECT_EQ(ir_function_max_result_id(f), 20u);
  optimizer_map_dispose(&map);
  optimizer_map_dispose(&cycle);
}

TEST(OptimizerUtilities, ZeroValuesAndCoercion) {
  ir_type p0 = ir_type_make(IR_TYPE_PTR, 0, 0);
  ir_value z = optimizer_zero_value_for_type(&p0);
  // The pointer type is made with 0 bits, yet its zero value has a 64-bit type.
  EXPECT_EQ(z.type.bits, 64u);
  ir_type f32 = ir_type_f32();
  EXPECT_EQ(optimizer_zero_value_for_type(&f32).kind, IR_VALUE_CONST_FLOAT);
  ir_type i8 = ir_type_i8();
  ir_value big = ci(300);
  ir_value narrowed = optimizer_coerce_value_to_type(&big, &i8);
  // 300 does not fit in eight bits; keeping the low eight gives 300 - 256 = 44, and the value
  // takes the new type.
  EXPECT_EQ(ir_value_const_int(&narrowed), 44);
  EXPECT_TRUE(ir_type_equal(&narrowed.type, &i8));
  ir_type u8 = ir_type_make(IR_TYPE_I8, 8, 0);
  // The same eight set bits read as 255 in this type and as -1 in the signed i8, so normalizing
  // depends on more than the width.
  EXPECT_EQ(optimizer_normalize_int(&u8, -1), 255);
  EXPECT_EQ(optimizer_normalize_int(&i8, 255), -1);
  ir_type b = ir_type_bool();
  EXPECT_EQ(optimizer_normalize_int(&b, 3), 1);
  ir_value temp;
  ir_type i64 = ir_type_i64();
  ir_value_make_temp(&temp, 1, &i64);
  // A constant can be rewritten at another width on the spot, but a temp's value is known only at
  // run time, so an i64 temp is refused as an i8.
  EXPECT_FALSE(optimizer_value_can_coerce_to_type(&temp, &i8));
  EXPECT_TRUE(optimizer_value_can_coerce_to_type(&big, &i8));
}

}  // namespace
}  // namespace korvex::test
