#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ir_parse.h"
#include "ir_canonical.h"

namespace korvex::test {
namespace {

TEST(Mem2Reg, IfElseJoinGetsOnePhi) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
v1 = alloca i64
brcond p0, %a, %b
a:
store v1, 10
br %join
b:
store v1, 20
br %join
join:
v2 = load i64 v1
ret v2
)");
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function),
            "function f\n  block entry\n    nop\n    brcond p0,a,b\n  block a\n    nop\n    br join\n"
            "  block b\n    nop\n    br join\n  block join\n    phi -> 3 10,a,20,b\n    nop\n    ret v3\n");
}

TEST(Mem2Reg, LoopCounterPhiTakesPreheaderValueFirst) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64
entry:
v1 = alloca i64
store v1, 0
br %head
head:
v2 = load i64 v1
v3 = cmp_lt bool v2, p0
brcond v3, %body, %exit
body:
v4 = load i64 v1
v5 = add i64 v4, 1
store v1, v5
br %head
exit:
v6 = load i64 v1
ret v6
)");
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function),
            "function f\n  block entry\n    nop\n    nop\n    br head\n"
            "  block head\n    phi -> 7 0,entry,v5,body\n    nop\n    cmp_lt -> 3 v7,p0\n    brcond v3,body,exit\n"
            "  block body\n    nop\n    add -> 5 v7,1\n    nop\n    br head\n"
            "  block exit\n    nop\n    ret v7\n");
}

// Two loops, one inside the other. The outer counter lives through the
// inner loop, which never stores it: no phi for it there. A sum stored only
// in the inner loop and read after both gets a phi at each head; a value
// read only before the loops gets none.
TEST(Mem2Reg, NestedLoopsGetPhisOnlyWhereStoresMeetReads) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i64
entry:
v1 = alloca i64
v2 = alloca i64
v3 = alloca i64
v4 = alloca i64
store v1, 0
store v3, 0
store v4, 5
v5 = load i64 v4
br %outer
outer:
v6 = load i64 v1
v7 = cmp_lt bool v6, p0
brcond v7, %init, %exit
init:
store v2, 0
br %inner
inner:
v8 = load i64 v2
v9 = cmp_lt bool v8, 3
brcond v9, %body, %step
body:
v10 = load i64 v3
v11 = add i64 v10, v8
store v3, v11
v12 = add i64 v8, 1
store v2, v12
br %inner
step:
v13 = load i64 v1
v14 = add i64 v13, 1
store v1, v14
br %outer
exit:
v15 = load i64 v3
v16 = add i64 v15, v5
ret v16
)");
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function),
            "function f\n  block entry\n    nop\n    nop\n    nop\n    nop\n    nop\n    nop\n    nop\n    nop\n"
            "    br outer\n"
            "  block outer\n    phi -> 17 0,entry,v14,step\n    phi -> 19 0,entry,v20,step\n    nop\n"
            "    cmp_lt -> 7 v17,p0\n    brcond v7,init,exit\n"
            "  block init\n    nop\n    br inner\n"
            "  block inner\n    phi -> 18 0,init,v12,body\n    phi -> 20 v19,init,v11,body\n    nop\n"
            "    cmp_lt -> 9 v18,3\n    brcond v9,body,step\n"
            "  block body\n    nop\n    add -> 11 v20,v18\n    nop\n    add -> 12 v18,1\n    nop\n    br inner\n"
            "  block step\n    nop\n    add -> 14 v17,1\n    nop\n    br outer\n"
            "  block exit\n    nop\n    add -> 16 v19,5\n    ret v16\n");
}

// A nest of 200 loops, each with a counter of its own, and a sum stored
// in the innermost body and read after the nest: each head gets a phi for
// its own counter and one for the sum, and no counter gets a phi at the
// heads inside its loop, where it is neither stored nor read. The nest is
// deep enough that the walks for where variables live take loops whole
// from then on: after it, a value stored on one side of a branch reaches
// the join only out of a loop that never stores it (a break), and still
// gets its phi there.
TEST(Mem2Reg, DeepNestGetsOnePhiPerCounterAndOnePerHeadForTheSum) {
  const int depth = 200;
  const std::string late = "v" + std::to_string(2 + depth);  // stored before the branch and on one side
  std::string text = "func f i64 i64\nentry:\nv1 = alloca i64\n";
  for (int k = 0; k <= depth; ++k) text += "v" + std::to_string(2 + k) + " = alloca i64\n";
  text += "store v1, 0\nstore " + late + ", 0\nbr %init0\n";
  int id = 3 + depth;
  auto counter = [](int k) { return "v" + std::to_string(2 + k); };
  for (int k = 0; k < depth; ++k) {
    const std::string n = std::to_string(k), inner = k + 1 < depth ? "init" + std::to_string(k + 1) : "body";
    const std::string loaded = "v" + std::to_string(id++), test = "v" + std::to_string(id++);
    text += "init" + n + ":\nstore " + counter(k) + ", 0\nbr %head" + n + "\n";
    text += "head" + n + ":\n" + loaded + " = load i64 " + counter(k) + "\n" + test + " = cmp_lt bool " + loaded +
            ", p0\nbrcond " + test + ", %" + inner + ", %" + (k ? "step" + std::to_string(k - 1) : "exit") + "\n";
  }
  const std::string sum = "v" + std::to_string(id++), more = "v" + std::to_string(id++);
  text += "body:\n" + sum + " = load i64 v1\n" + more + " = add i64 " + sum + ", 1\nstore v1, " + more + "\n";
  text += "br %step" + std::to_string(depth - 1) + "\n";
  for (int k = depth - 1; k >= 0; --k) {
    const std::string n = std::to_string(k), loaded = "v" + std::to_string(id++), next = "v" + std::to_string(id++);
    text += "step" + n + ":\n" + loaded + " = load i64 " + counter(k) + "\n" + next + " = add i64 " + loaded +
            ", 1\nstore " + counter(k) + ", " + next + "\nbr %head" + n + "\n";
  }
  const std::string total = "v" + std::to_string(id++), read = "v" + std::to_string(id++);
  text += "exit:\n" + total + " = load i64 v1\nbrcond p0, %stores, %join\n";
  text += "stores:\nstore " + late + ", 7\nbr %loop\n";
  text += "loop:\nbrcond p0, %leave, %done\nleave:\nbrcond p0, %join, %latch\nlatch:\nbr %loop\ndone:\nret 0\n";
  text += "join:\n" + read + " = load i64 " + late + "\nv" + std::to_string(id) + " = add i64 " + read + ", " + total +
          "\nret v" + std::to_string(id) + "\n";
  ir_fixture fx;
  parse_ir(fx, text);
  std::istringstream out(run_pass(fx, optimizer_mem2reg_function));
  std::string line, block;
  std::map<std::string, int> phis;
  for (int k = 0; k < depth; ++k) phis["head" + std::to_string(k)] = 0;
  int at_join = 0, others = 0;
  while (std::getline(out, line)) {
    if (line.rfind("  block ", 0) == 0) block = line.substr(8);
    if (line.find("phi ->") == std::string::npos) continue;
    if (phis.count(block)) ++phis[block]; else if (block == "join") ++at_join; else ++others;
  }
  for (const auto& [head, count] : phis) EXPECT_EQ(count, 2) << head;
  EXPECT_EQ(at_join, 1);
  EXPECT_EQ(others, 0);
}

TEST(Mem2Reg, ReadBeforeWriteGivesZeroOfTheSlotType) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i32
entry:
v1 = alloca i32
v2 = alloca f64
v3 = load i32 v1
v4 = load f64 v2
v5 = alloca i8
store v5, 300
v6 = load i8 v5
ret v3
)");
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function),
            "function f\n  block entry\n    nop\n    nop\n    nop\n    nop\n    nop\n    nop\n    nop\n    ret 0\n");
}

TEST(Mem2Reg, StoredConstantIsNarrowedToTheSlot) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i8
entry:
v1 = alloca i8
store v1, 300
v2 = load i8 v1
ret v2
)");
  EXPECT_NE(run_pass(fx, optimizer_mem2reg_function).find("ret 44\n"), std::string::npos);
}

TEST(Mem2Reg, EscapingOrMistypedSlotsStayInMemory) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 i32
entry:
v1 = alloca i64
call $use, v1
store v1, 1
v2 = alloca i64
store @p, v2
v3 = alloca i64
v4 = gep ptr v3, 0
v5 = alloca i64
store v5, p0
v6 = alloca i64
v7 = load i32 v6
v8 = alloca ptr192
store v8, 0
ret 0
)");
  std::string before = ir_text(&fx.module);
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function), before);
}

// A constant narrower than its slot writes only its own bytes (a store
// through a cast pointer, `*(char *)&x = 1`), and a floating constant of the
// other width writes other bits: such a slot keeps its memory, while a
// constant covering the whole slot is still promoted.
TEST(Mem2Reg, ConstantsNotCoveringTheSlotKeepItInMemory) {
  struct narrow_case {
    const char* slot;
    const char* stored;
    bool promoted;
  };
  const narrow_case cases[] = {
      {"i32", "1:i8", false},     {"i16", "0:i8", false},     {"i64", "5:i32", false},
      {"ptr", "0:i32", false},    {"f64", "1.5:f32", false},  {"f32", "1.5:f64", false},
      {"i32", "1:bool", false},   {"i32", "70000:i64", true}, {"i8", "1:i32", true},
      {"u32", "-1:i32", true},    {"bool", "1:i32", true},    {"bool", "2:i32", false},
      {"f64", "1.5:f64", true},
  };
  for (const narrow_case& c : cases) {
    ir_fixture fx;
    parse_ir(fx, std::string("func f ") + c.slot + "\nentry:\nv1 = alloca " + c.slot + "\nstore v1, " + c.stored + "\nv2 = load " + c.slot + " v1\nret v2\n");
    std::string after = run_pass(fx, optimizer_mem2reg_function);
    EXPECT_EQ(after.find("alloca") == std::string::npos, c.promoted) << c.slot << " <- " << c.stored << "\n" << after;
  }
}

// A promoted slot's lifetime markers go with it; those of a slot whose
// address escapes stay, in reachable and unreachable blocks alike.
TEST(Mem2Reg, LifetimeMarkersGoWithThePromotedSlotOnly) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
v1 = alloca i64
v2 = alloca ptr128
lifetime.start v1
lifetime.start v2
store v1, 5
call $use, v2
v3 = load i64 v1
lifetime.end v1
lifetime.end v2
ret v3
dead:
lifetime.start v1
lifetime.end v2
ret 0
)");
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function),
            "function f\n  block entry\n    nop\n    alloca -> 2\n    nop\n    lifetime.start v2\n    nop\n"
            "    call use,v2\n    nop\n    nop\n    lifetime.end v2\n    ret 5\n"
            "  block dead\n    nop\n    lifetime.end v2\n    ret 0\n");
}

TEST(Mem2Reg, UnreachableBlocksNeverLeaveDanglingUses) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
v1 = alloca i64
store v1, 1
br %join
dead:
store v1, 5
v2 = load i64 v1
br %join
join:
v3 = load i64 v1
ret v3
)");
  std::string text = run_pass(fx, optimizer_mem2reg_function);
  EXPECT_IR_EQ(text,
            "function f\n  block entry\n    nop\n    nop\n    br join\n  block dead\n    nop\n    nop\n    br join\n"
            "  block join\n    nop\n    ret 1\n");
}

TEST(Mem2Reg, PhiGetsZeroPairFromUnreachablePredecessor) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
v1 = alloca i64
brcond p0, %a, %b
a:
store v1, 2
br %join
b:
store v1, 3
br %join
dead:
store v1, 5
br %join
join:
v3 = load i64 v1
ret v3
)");
  EXPECT_TRUE(ir_contains(run_pass(fx, optimizer_mem2reg_function), "phi -> 4 2,a,3,b,0,dead\n"));
}

TEST(Mem2Reg, FunctionBranchingBackToEntryIsLeftAlone) {
  ir_fixture fx;
  parse_ir(fx, R"(func f i64 bool
entry:
v1 = alloca i64
store v1, 1
brcond p0, %entry, %out
out:
v2 = load i64 v1
ret v2
)");
  std::string before = ir_text(&fx.module);
  EXPECT_EQ(run_pass(fx, optimizer_mem2reg_function), before);
}

// A function that calls a routine returning twice keeps its slots through
// the whole -O3 pipeline: when control comes back to the call, the code
// after it must read what the slots hold then. Other functions lose them.
TEST(Optimizer, ReturnsTwiceCallerKeepsItsSlots) {
  const struct {
    const char* callee;
    bool kept;
  } cases[] = {{"bestof_try_enter", true}, {"setjmp", true}, {"_setjmp", true}, {"bestof_strlen", false}};
  for (const auto& c : cases) {
    ir_fixture fx;
    parse_ir(fx, std::string("func f i64\nentry:\nv1 = alloca i64\nstore v1, 1\nv2 = call i64 $") + c.callee +
                     "\nstore v1, 2\nv3 = load i64 v1\nv4 = add i64 v3, v2\nret v4\n");
    pass_manager pm;
    optimizer opt;
    ASSERT_EQ(pass_manager_init(&fx.status, &pm, &fx.a).code, 0u);
    ASSERT_EQ(optimizer_init(&fx.status, &opt, &pm, 3).code, 0u);
    ASSERT_EQ(optimizer_build_default(&fx.status, &opt).code, 0u);
    ASSERT_EQ(optimizer_run(&fx.status, &opt, &fx.module).code, 0u);
    std::string text = ir_text(&fx.module);
    EXPECT_EQ(text.find("alloca") != std::string::npos, c.kept) << c.callee << "\n" << text;
    pass_manager_dispose(&pm);
  }
}

// The volatile accesses of a function, each with the block it stands in.
std::vector<std::string> volatile_accesses(const std::string& text) {
  std::vector<std::string> found;
  std::string block;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  block ", 0) == 0) block = line.substr(8);
    if (line.find(".volatile") != std::string::npos) found.push_back(block + ":" + line);
  }
  return found;
}

// Every volatile access stays, in its block and order, through the whole
// pipeline of each level: the slot is not promoted, the repeated stores
// are not dropped, the repeated loads not merged, the unused one not
// removed, and the loop's load not hoisted.
TEST(Optimizer, VolatileAccessesStayAtEveryLevel) {
  const char* source = R"(func f i64
entry:
v1 = alloca i64
store.volatile v1, 1
store.volatile v1, 2
v2 = load.volatile i64 v1
v3 = load.volatile i64 v1
v4 = load.volatile i64 @g
br %loop
loop:
v5 = load.volatile i64 @g
brcond v5, %exit, %loop
exit:
v6 = add i64 v2, v3
ret v6
)";
  for (u32 level = 1; level <= 3; ++level) {
    ir_fixture fx;
    parse_ir(fx, source);
    const std::vector<std::string> before = volatile_accesses(ir_text(&fx.module));
    ASSERT_EQ(before.size(), 6u);
    pass_manager pm;
    optimizer opt;
    ASSERT_EQ(pass_manager_init(&fx.status, &pm, &fx.a).code, 0u);
    pass_manager_set_verify_ir_after_each_pass(&pm, 1);
    ASSERT_EQ(optimizer_init(&fx.status, &opt, &pm, level).code, 0u);
    ASSERT_EQ(optimizer_build_default(&fx.status, &opt).code, 0u);
    ASSERT_EQ(optimizer_run(&fx.status, &opt, &fx.module).code, 0u);
    std::string text = ir_text(&fx.module);
    EXPECT_EQ(volatile_accesses(text), before) << "-O" << level << "\n" << text;
    EXPECT_NE(text.find("alloca"), std::string::npos) << text;
    pass_manager_dispose(&pm);
  }
}

}  // namespace
}  // namespace korvex::test
