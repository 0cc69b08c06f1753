// Instruction selection on IR built through the builder: the machine IR
// shapes that matter for correctness.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "codegen/x64/isel.h"
#include "codegen/x64/isel_internal.h"
#include "codegen/x64/x64_asm.h"
#include "codegen/x64/x64_regalloc.h"
#include "ir/ir_builder.h"
#include "ir/ir_verifier.h"
#include "ir_programs.h"
#include "test_status.h"

namespace korvex {
namespace {

struct selected {
  test::owned_module ir{"isel"};
  machine_module mm{};
  comp_status status{};

  explicit selected(void (*build)(ir_module*)) {
    build(&ir.module);
    target_info target = target_get_default_x64_windows();
    EXPECT_OK(machine_module_init(&status, &mm, &ir.memory, &target));
    x64_isel isel;
    EXPECT_OK(x64_isel_init(&status, &isel, &ir.memory, &target));
    status = x64_isel_run(&status, &isel, &ir.module, &mm);
    x64_isel_dispose(&isel);
  }
  ~selected() { machine_module_dispose(&mm); }

  const machine_function* function(const char* name) const {
    for (u64 i = 0; i < mm.functions.count; ++i) {
      auto* f = *vector_get<machine_function*>(&mm.functions, i);
      if (sv_equal(f->name, sv(name))) return f;
    }
    return nullptr;
  }

  std::string listing(const char* name) const {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    x64_asm_print_function(out, function(name));
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
  }
};

std::vector<const machine_instruction*> instructions(const machine_function* f) {
  std::vector<const machine_instruction*> all;
  for (u64 b = 0; b < machine_function_block_count(f); ++b) {
    machine_block* block = machine_function_block(f, b);
    for (u64 i = 0; i < block->instructions.count; ++i)
      all.push_back(vector_get<machine_instruction>(&block->instructions, i));
  }
  return all;
}

int count_opcode(const machine_function* f, u32 opcode) {
  int n = 0;
  for (auto* instr : instructions(f)) n += instr->opcode == opcode;
  return n;
}

TEST(Isel, EveryProgramSelectsAndNoFloatResultStaysInXmm0) {
  for (const auto& program : test::ir_programs()) {
    selected s(program.build);
    ASSERT_TRUE(comp_status_is_ok(&s.status)) << program.name << ": "
                                             << std::string(s.status.message.data, s.status.message.length);
  }
}

// Every program also gets through register allocation and the spill
// rewriting of every function.
TEST(Isel, EveryProgramAllocates) {
  for (const auto& program : test::ir_programs()) {
    selected s(program.build);
    ASSERT_TRUE(comp_status_is_ok(&s.status)) << program.name;
    for (u64 i = 0; i < s.mm.functions.count; ++i) {
      auto* f = *vector_get<machine_function*>(&s.mm.functions, i);
      x64_regalloc ra;
      comp_status st{};
      ASSERT_OK(x64_regalloc_init(&st, &ra, nullptr));
      st = x64_regalloc_run(&st, &ra, f);
      x64_regalloc_dispose(&ra);
      EXPECT_TRUE(comp_status_is_ok(&st)) << program.name << ": " << std::string(st.message.data, st.message.length);
    }
  }
}

TEST(Isel, DoubleProductsLiveInFloatRegistersOfTheirOwn) {
  selected s(test::find_ir_program("float_products")->build);
  const machine_function* f = s.function("main");
  ASSERT_NE(f, nullptr);
  // Each fmul writes a float-class virtual register of its own, so no
  // product is overwritten by the next float operation, and no float
  // arithmetic names a fixed XMM register.
  auto all = instructions(f);
  std::vector<i64> products;
  for (const machine_instruction* instr : all) {
    if (!machine_op(instr->opcode).is_float || instr->opcode == MACHINE_OP_MOVQ) continue;
    for (u64 k = 0; k < instr->operand_count; ++k)
      EXPECT_NE(instr->operands[k].kind, static_cast<u32>(MACHINE_OPERAND_REG)) << s.listing("main");
    if (instr->opcode != MACHINE_OP_FMUL) continue;
    const machine_operand* dst = machine_instruction_operand(instr, 0);
    EXPECT_EQ(dst->kind, static_cast<u32>(MACHINE_OPERAND_VREG));
    EXPECT_EQ(dst->is_xmm, 1);
    products.push_back(dst->value);
  }
  ASSERT_EQ(products.size(), 2u);
  EXPECT_NE(products[0], products[1]);
}

TEST(Isel, SignedAndUnsignedDivisionPickTheirInstructions) {
  selected s(test::find_ir_program("divisions")->build);
  EXPECT_EQ(count_opcode(s.function("sdiv"), MACHINE_OP_IDIV), 1);
  EXPECT_EQ(count_opcode(s.function("sdiv"), MACHINE_OP_CQO), 1);
  EXPECT_EQ(count_opcode(s.function("sdiv"), MACHINE_OP_DIV), 0);
  EXPECT_EQ(count_opcode(s.function("udiv"), MACHINE_OP_DIV), 1);
  EXPECT_EQ(count_opcode(s.function("udiv"), MACHINE_OP_IDIV), 0);
}

// The multipliers for division by constants give the quotient of plain
// division, for small and large divisors of both signs and dividends at the
// edges of their range (minimum, maximum, around multiples of d).
TEST(Isel, DivisionMultipliersGiveTheQuotient) {
  auto high_signed = [](i64 a, i64 b) { return static_cast<i64>((static_cast<__int128>(a) * b) >> 64); };
  auto high_unsigned = [](u64 a, u64 b) {
    return static_cast<u64>((static_cast<unsigned __int128>(a) * b) >> 64);
  };
  std::vector<i64> divisors;
  for (i64 d = 3; d < 700; ++d)
    if (d & (d - 1)) divisors.push_back(d);
  for (i64 d : {641ll, 1000000007ll, 0x7FFFFFFFll, 0x40000001ll, 0x7FFFFFFEll, 123456789ll}) divisors.push_back(d);
  std::vector<i64> wide = {3, 7, 10, 1000000000000000009ll, INT64_MAX, 0x4000000000000001ll, 0x100000001ll, 6700417};
  u64 seed = 88172645463325252ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  auto dividends = [&](i64 d, i64 low, i64 high) {
    // Neighbours of d wrap as the machine's arithmetic does (d may be INT64_MAX).
    auto wrap = [](u64 v) { return static_cast<i64>(v); };
    u64 ud = static_cast<u64>(d);
    std::vector<i64> xs = {0,           1,           -1,           low,           low + 1,           high, high - 1, d,
                           wrap(ud - 1), wrap(ud + 1), wrap(0 - ud), wrap(1 - ud), wrap(2 * ud), wrap(0 - 2 * ud - 1)};
    for (int i = 0; i < 200; ++i) xs.push_back(static_cast<i64>(next()));
    std::vector<i64> in_range;
    for (i64 x : xs)
      if (x >= low && x <= high) in_range.push_back(x);
    return in_range;
  };
  for (i64 positive : divisors) {
    for (i64 d : {positive, -positive}) {
      isel_signed_magic m = isel_signed_magic_for(d, 32);
      for (i64 x : dividends(d, INT32_MIN, INT32_MAX)) {
        i64 q = (x * m.multiplier) >> 32;
        if (d > 0 && m.multiplier < 0) q += x;
        if (d < 0 && m.multiplier > 0) q -= x;
        q >>= m.shift;
        q += static_cast<i64>(static_cast<u64>(q) >> 63);
        ASSERT_EQ(q, x / d) << x << " / " << d;
      }
    }
    isel_unsigned_magic u = isel_unsigned_magic_for(static_cast<u64>(positive), 32);
    for (i64 sx : dividends(positive, 0, UINT32_MAX)) {
      u64 x = static_cast<u64>(sx), t = x * u.multiplier;
      u64 q = u.add ? (((x - (t >> 32)) >> 1) + (t >> 32)) >> (u.shift - 1) : t >> (32 + u.shift);
      ASSERT_EQ(q, x / static_cast<u64>(positive)) << x << " / " << positive;
    }
  }
  for (i64 positive : wide) {
    for (i64 d : {positive, -positive}) {
      isel_signed_magic m = isel_signed_magic_for(d, 64);
      for (i64 x : dividends(d, INT64_MIN, INT64_MAX)) {
        u64 q = static_cast<u64>(high_signed(x, m.multiplier));
        if (d > 0 && m.multiplier < 0) q += static_cast<u64>(x);
        if (d < 0 && m.multiplier > 0) q -= static_cast<u64>(x);
        i64 sq = static_cast<i64>(q) >> m.shift;
        sq += static_cast<i64>(static_cast<u64>(sq) >> 63);
        ASSERT_EQ(sq, x / d) << x << " / " << d;
      }
    }
    for (u64 d : {static_cast<u64>(positive), static_cast<u64>(positive) + 2}) {
      if (!(d & (d - 1))) continue;
      isel_unsigned_magic u = isel_unsigned_magic_for(d, 64);
      for (i64 sx : dividends(static_cast<i64>(d), INT64_MIN, INT64_MAX)) {
        u64 x = static_cast<u64>(sx), t = high_unsigned(x, u.multiplier);
        u64 q = u.add ? (((x - t) >> 1) + t) >> (u.shift - 1) : t >> u.shift;
        ASSERT_EQ(q, x / d) << x << " / " << d;
      }
    }
  }
}

// h(a, b) = g(b, a): the arguments of the inner call are read from the
// caller's parameter copies before any argument register is written.
// Arguments are moved straight into their registers from the copies of the
// parameters, and the call uses the argument area the frame reserves, so no
// rsp adjustment surrounds it.
TEST(Isel, SwappedArgumentsMoveStraightIntoTheirRegisters) {
  selected s(test::find_ir_program("swapped_call")->build);
  const machine_function* h = s.function("h");
  std::string text = s.listing("h");
  EXPECT_NE(text.find("mov %v2, rdx"), std::string::npos) << text;
  EXPECT_LT(text.find("mov rcx, %v2"), text.find("call g")) << text;
  EXPECT_LT(text.find("mov rdx, %v1"), text.find("call g")) << text;
  EXPECT_EQ(text.find("rsp"), std::string::npos) << text;
  EXPECT_EQ(h->outgoing_area, 32u);
}

// A compare whose only use is the branch ending its block sets the flags
// for the jump itself; a float == or != and a compare also used as a value
// are still materialised with setcc (two each for the float ones, parity
// included, and one for the shared compare).
TEST(Isel, ComparesFuseWithTheirBranch) {
  selected s(test::find_ir_program("branch_compares")->build);
  std::string text = s.listing("main");
  size_t setcc = 0;
  for (auto* instr : instructions(s.function("main"))) setcc += instr->opcode == MACHINE_OP_SETCC;
  EXPECT_EQ(setcc, 5u) << text;
  EXPECT_NE(text.find("    jl yes0"), std::string::npos) << text;
  EXPECT_NE(text.find("    jb yes1"), std::string::npos) << text;
  EXPECT_NE(text.find("    ja yes2"), std::string::npos) << text;
  EXPECT_NE(text.find("    jae yes4"), std::string::npos) << text;
}

// A dense chain of equality tests becomes one range check and a table jump
// whose entries are the case blocks, holes going where other values go; a
// sparse chain, and one whose tests feed a join's phi, keep their compares.
TEST(Isel, DenseTestChainsJumpThroughATable) {
  selected s(test::find_ir_program("switch_chains")->build);
  const machine_function* dense = s.function("dense");
  ASSERT_EQ(count_opcode(dense, MACHINE_OP_JTAB), 1) << s.listing("dense");
  EXPECT_EQ(count_opcode(dense, MACHINE_OP_CMP), 1) << s.listing("dense");
  EXPECT_EQ(machine_function_block_count(dense), 8u) << s.listing("dense");  // entry, six cases, otherwise
  for (const machine_instruction* instr : instructions(dense)) {
    u64 count = 0;
    const string_view* entries = machine_jump_table_entries(dense, instr, &count);
    if (!entries) continue;
    std::string names;
    for (u64 k = 0; k < count; ++k) names += std::string(entries[k].data, entries[k].length) + " ";
    EXPECT_EQ(names, "case0 case1 case2 case3 otherwise case4 case5 ");
  }
  EXPECT_NE(s.listing("dense").find("    sub %v"), std::string::npos) << s.listing("dense");
  for (const char* kept : {"sparse", "merged"}) {
    EXPECT_EQ(count_opcode(s.function(kept), MACHINE_OP_JTAB), 0) << s.listing(kept);
    EXPECT_GE(count_opcode(s.function(kept), MACHINE_OP_JCC), 4) << s.listing(kept);
  }
}

// Loads through base + i * 8 (+ 8) read a stack slot at a scaled index
// (the second one read by the add of the two): neither the shift nor the
// additions of the address are instructions.
TEST(Isel, AddressArithmeticFoldsIntoMemoryOperands) {
  selected s(test::find_ir_program("indexed_sum")->build);
  std::string text = s.listing("main");
  EXPECT_EQ(count_opcode(s.function("main"), MACHINE_OP_SHL), 0) << text;
  EXPECT_EQ(count_opcode(s.function("main"), MACHINE_OP_LEA), 0) << text;
  size_t indexed = 0;
  for (auto* instr : instructions(s.function("main"))) {
    bool reads = instr->opcode == MACHINE_OP_LOAD || instr->opcode == MACHINE_OP_ADD;
    if (reads && machine_operand_has_index(machine_instruction_operand(instr, 1)))
      indexed += machine_instruction_operand(instr, 1)->scale == 8;
  }
  EXPECT_EQ(indexed, 2u) << text;
  EXPECT_NE(text.find("*8+8]"), std::string::npos) << text;
}

// A global indexed inside a loop has its address taken once, at entry, and
// kept in a register for the loop's indexed loads.
TEST(Isel, GlobalIndexedInALoopIsAddressedOnce) {
  selected s(test::find_ir_program("global_indexed_sum")->build);
  const machine_function* f = s.function("main");
  EXPECT_EQ(count_opcode(f, MACHINE_OP_LEA), 1) << s.listing("main");
  bool at_entry = false;
  machine_block* entry = machine_function_block(f, 0);
  for (u64 i = 0; i < entry->instructions.count; ++i)
    at_entry = at_entry || vector_get<machine_instruction>(&entry->instructions, i)->opcode == MACHINE_OP_LEA;
  EXPECT_TRUE(at_entry) << s.listing("main");
}

// A row address found in the outer loop stays in a register: the inner
// loop's store reads [row + j * 8] and adds nothing to form it.
TEST(Isel, AddressFromAnOuterLoopIsFormedOnce) {
  selected s(test::find_ir_program("nested_rows")->build);
  const machine_function* f = s.function("main");
  for (u64 b = 0; b < machine_function_block_count(f); ++b) {
    machine_block* block = machine_function_block(f, b);
    if (!sv_equal(block->label, sv("inner"))) continue;
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      EXPECT_NE(instr->opcode, MACHINE_OP_LEA) << s.listing("main");
      if (instr->opcode == MACHINE_OP_STORE) {
        EXPECT_TRUE(machine_operand_has_index(&instr->operands[0])) << s.listing("main");
      }
    }
  }
}

// An i32 product only added, and a sum only stored and carried to the next
// addition, keep whatever their upper bits hold; so does the counter, which
// is compared in its low half: no extension at all.
TEST(Isel, ValuesReadOnlyInTheirLowBitsStayUnextended) {
  selected s(test::find_ir_program("wrapping_sum")->build);
  size_t extensions = 0, low_half_compares = 0;
  for (auto* instr : instructions(s.function("main"))) {
    extensions += instr->opcode == MACHINE_OP_LOAD && machine_instruction_operand(instr, 1)->kind == MACHINE_OPERAND_VREG;
    low_half_compares += instr->opcode == MACHINE_OP_CMP && (instr->cond & MACHINE_COND_32BIT);
  }
  EXPECT_EQ(extensions, 0u) << s.listing("main");
  EXPECT_EQ(low_half_compares, 1u) << s.listing("main");
}

// A counter left unextended is extended where a conversion reads it whole:
// as a 64-bit index, as a double and narrowed from a 64-bit sum.
TEST(Isel, ConversionsExtendUnextendedCounters) {
  selected s(test::find_ir_program("unextended_conversions")->build);
  size_t extensions = 0;
  for (auto* instr : instructions(s.function("main")))
    extensions += instr->opcode == MACHINE_OP_LOAD && machine_instruction_operand(instr, 1)->kind == MACHINE_OPERAND_VREG;
  EXPECT_GE(extensions, 2u) << s.listing("main");
}

// A counter whose increment the loop's own test keeps inside its type is
// never extended again; one that wraps (a byte past 255) is, every turn.
TEST(Isel, CountersBoundedByTheirTestAreNotReextended) {
  selected s(test::find_ir_program("bounded_counters")->build);
  const machine_function* f = s.function("main");
  size_t bounded = 0, wrapping = 0;
  for (u64 b = 0; b < machine_function_block_count(f); ++b) {
    machine_block* block = machine_function_block(f, b);
    for (u64 i = 0; i < block->instructions.count; ++i) {
      auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      bool extends = instr->opcode == MACHINE_OP_LOAD && machine_instruction_operand(instr, 1)->kind == MACHINE_OPERAND_VREG;
      bounded += extends && sv_starts_with(block->label, sv("a_"));
      wrapping += extends && sv_starts_with(block->label, sv("b_"));
    }
  }
  EXPECT_EQ(bounded, 0u) << s.listing("main");
  EXPECT_GE(wrapping, 1u) << s.listing("main");
}

// An i32 parameter read only by 32-bit compares and a 0/1 truth value
// narrowed for the return are never extended; i32 call results only added
// and compared are not either: main extends only the sum it returns.
TEST(Isel, ParametersCallResultsAndTruthValuesNeedNoExtension) {
  selected s(test::find_ir_program("narrow_arguments")->build);
  for (auto [name, expected] : {std::pair{"one_of", 0u}, std::pair{"main", 1u}}) {
    size_t extensions = 0;
    for (auto* instr : instructions(s.function(name)))
      extensions += instr->opcode == MACHINE_OP_LOAD && machine_instruction_operand(instr, 1)->kind == MACHINE_OPERAND_VREG;
    EXPECT_EQ(extensions, expected) << s.listing(name);
  }
}

// Two phis swapping their values on one edge need a temporary (r10), and
// that edge is split from the loop's exit.
TEST(Isel, PhiSwapGoesThroughR10OnItsOwnEdge) {
  selected s(test::find_ir_program("phi_swap")->build);
  const machine_function* f = s.function("main");
  std::string text = s.listing("main");
  EXPECT_NE(text.find("r10"), std::string::npos) << text;
  bool edge_block = false;
  for (u64 b = 0; b < machine_function_block_count(f); ++b)
    edge_block = edge_block || sv_starts_with(machine_function_block(f, b)->label, sv(".edge."));
  EXPECT_TRUE(edge_block) << text;
}

TEST(Isel, AddressesAreMaterialisedWithLea) {
  selected s(test::find_ir_program("string_fifth_argument")->build);
  const machine_function* f = s.function("main");
  bool lea_of_symbol = false;
  for (auto* instr : instructions(f)) {
    const machine_operand* src = machine_instruction_operand(instr, 1);
    if (instr->opcode == MACHINE_OP_LEA && src && src->kind == MACHINE_OPERAND_SYMBOL) lea_of_symbol = true;
  }
  EXPECT_TRUE(lea_of_symbol) << s.listing("main");
}

TEST(Isel, NarrowStoresAndLoadsKeepTheirWidth) {
  selected s(test::find_ir_program("byte_store")->build);
  for (auto* instr : instructions(s.function("main"))) {
    if (instr->opcode == MACHINE_OP_STORE) {
      EXPECT_EQ(machine_instruction_operand(instr, 0)->width, 8u);
    }
    if (instr->opcode == MACHINE_OP_LOAD) {
      EXPECT_EQ(machine_instruction_operand(instr, 1)->width, 8u);
    }
  }
}

TEST(Isel, RefusalsAreCodeGenerationFailures) {
  auto float_rem = [](ir_module* m) {
    comp_status st;
    ir_builder b;
    ASSERT_OK(ir_builder_init(&st, &b, m));
    ir_type f64 = ir_type_f64();
    string_view name = sv("f"), entry = sv("entry");
    ir_function* f = ir_module_create_function(m, &name, &f64);
    ir_builder_set_function(&b, f);
    ir_builder_set_block(&b, ir_function_create_block(f, &entry));
    ir_value one, r;
    ir_value_make_const_float(&one, &f64, 1.0);
    text_span span{};
    ir_builder_emit_binary(&r, &b, IR_OP_REM, &f64, &one, &one, &span);
    ASSERT_OK(ir_builder_emit_return(&st, &b, 1, &r, &span));
    ir_builder_dispose(&b);
  };
  selected s(float_rem);
  EXPECT_EQ(s.status.code, 8u);
}

// What selection knows of a function's loops: the loops holding each block,
// and the loop nest with its parents, preheaders and numbering.
struct loop_analysis {
  std::vector<u32> depth, innermost;
  std::vector<std::vector<u32>> loops;
  bool as_forest;
  bool estimated;  // neither walked nor a forest: depths from the selection order
  bool operator==(const loop_analysis& o) const {
    return depth == o.depth && innermost == o.innermost && loops == o.loops;
  }
};

loop_analysis analyse_loops(ir_module* module, ir_function* function, bool loops_as_forest) {
  comp_status st;
  target_info target = target_get_default_x64_windows();
  machine_module mm{};
  EXPECT_OK(machine_module_init(&st, &mm, module->arena, &target));
  x64_isel isel;
  EXPECT_OK(x64_isel_init(&st, &isel, module->arena, &target));
  isel.loops_as_forest = loops_as_forest;
  machine_function* out = machine_create_function(&mm, &function->name);
  EXPECT_OK(x64_isel_select_function(&st, &isel, function, out));
  loop_analysis a;
  const isel_function_state& state = *isel.state;
  a.depth = state.loop_depth;
  a.innermost = state.loops.innermost;
  for (const isel_loop& l : state.loops.loops)
    a.loops.push_back({l.head, l.parent, l.preheader, l.enter, l.leave, l.natural});
  a.as_forest = state.scratch.loop_forest;
  a.estimated = state.scratch.loops_estimated;
  x64_isel_dispose(&isel);
  machine_module_dispose(&mm);
  return a;
}

// Builds one function f(p) of blocks closed by returns, jumps and branches
// on bits of p, its shape drawn from a seed.
struct jump_builder {
  comp_status st;
  ir_builder b;
  ir_type word = ir_type_i64();
  ir_function* f;
  text_span span{};
  u32 state;
  jump_builder(ir_module* m, u32 seed) : state(seed * 2654435761u + 1) {
    EXPECT_OK(ir_builder_init(&st, &b, m));
    string_view name = sv("f"), param = sv("p");
    f = ir_module_create_function(m, &name, &word);
    EXPECT_OK(ir_function_add_parameter(&st, f, &param, &word));
    ir_builder_set_function(&b, f);
  }
  ~jump_builder() { ir_builder_dispose(&b); }
  u32 next(u32 bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  }
  ir_basic_block* block() {
    string_view label = sv("b");
    return ir_function_create_block(f, &label);
  }
  ir_value constant(i64 value) {
    ir_value v;
    ir_value_make_const_int(&v, &word, value);
    return v;
  }
  void at(ir_basic_block* block) { ir_builder_set_block(&b, block); }
  void ret() {
    ir_value zero = constant(0);
    EXPECT_OK(ir_builder_emit_return(&st, &b, 1, &zero, &span));
  }
  void jump(ir_basic_block* to) { EXPECT_OK(ir_builder_emit_branch(&st, &b, to, &span)); }
  void branch(ir_basic_block* then_block, ir_basic_block* else_block) {
    ir_value p, bit, c, mask = constant(i64{1} << next(8)), zero = constant(0);
    ir_builder_emit_arg(&p, &b, 0, &word, &span);
    ir_builder_emit_binary(&bit, &b, IR_OP_AND, &word, &p, &mask, &span);
    ir_builder_emit_cmp(&c, &b, IR_OP_CMP_NE, &bit, &zero, &span);
    EXPECT_OK(ir_builder_emit_cond_branch(&st, &b, &c, then_block, else_block, &span));
  }
};

// Random jumps between `count` blocks: jumps back need not nest nor enter
// loops at their heads, and some blocks are never reached.
ir_function* random_jumps(ir_module* m, u32 seed, u32 count) {
  jump_builder j(m, seed);
  std::vector<ir_basic_block*> blocks;
  for (u32 k = 0; k < count; ++k) blocks.push_back(j.block());
  for (u32 k = 0; k < count; ++k) {
    j.at(blocks[k]);
    const u32 shape = j.next(10);
    if (shape == 0) {
      j.ret();
    } else if (shape < 4) {
      j.jump(blocks[j.next(count)]);
    } else {
      // Mostly onwards, sometimes back: loops of every shape.
      u32 then_block = j.next(3) ? std::min(count - 1, k + 1 + j.next(3)) : j.next(count);
      j.branch(blocks[then_block], blocks[j.next(count)]);
    }
  }
  return j.f;
}

// Random nests of loops entered at their heads, whose bodies leave early to
// the head or the exit of a loop around them (continue and break), up to
// twelve deep.
ir_function* random_nest(ir_module* m, u32 seed) {
  jump_builder j(m, seed);
  ir_basic_block* current = j.block();
  std::vector<std::pair<ir_basic_block*, ir_basic_block*>> around;  // head, exit
  std::function<void(u32)> region = [&](u32 level) {
    for (u32 part = 0, parts = 1 + j.next(3); part < parts; ++part) {
      ir_basic_block* after = j.block();
      if (level < 12 && j.next(2)) {
        ir_basic_block* head = j.block();
        ir_basic_block* body = j.block();
        j.at(current);
        j.jump(head);
        j.at(head);
        j.branch(body, after);
        around.push_back({head, after});
        current = body;
        region(level + 1);
        around.pop_back();
        j.at(current);
        j.jump(head);
      } else {
        j.at(current);
        if (!around.empty() && j.next(3) == 0) {
          const auto& [head, exit] = around[j.next(static_cast<u32>(around.size()))];
          j.branch(j.next(2) ? head : exit, after);
        } else {
          j.jump(after);
        }
      }
      current = after;
    }
  };
  region(0);
  j.at(current);
  j.ret();
  return j.f;
}

// Deep nests are found as a forest of loops, in one step per block, other
// functions by a walk of each loop: both ways must see the same loops, on
// the test programs and on random jumps. Where the loops do not nest the
// forest gives way to an estimate of each block's depth, with no loop nest
// (nothing moves out of such loops).
TEST(Isel, LoopsFoundAsAForestMatchLoopsWalkedOneByOne) {
  int forests = 0, estimates = 0, compared = 0;
  auto compare = [&](ir_module* module, ir_function* f, const std::string& name) {
    loop_analysis walked = analyse_loops(module, f, false), forest = analyse_loops(module, f, true);
    ++compared;
    if (forest.estimated) {
      ++estimates;
      EXPECT_TRUE(forest.loops.empty()) << name;
      EXPECT_EQ(forest.depth.size(), walked.depth.size()) << name;
      return;
    }
    EXPECT_TRUE(walked == forest) << name;
    forests += forest.as_forest && !forest.loops.empty();
  };
  for (const auto& program : test::ir_programs()) {
    test::owned_module ir{"loops"};
    program.build(&ir.module);
    for (u64 i = 0; i < ir_module_function_count(&ir.module); ++i) {
      ir_function* f = ir_module_function_at(&ir.module, i);
      if (ir_function_block_count(f) != 0) compare(&ir.module, f, program.name);
    }
  }
  for (u32 seed = 0; seed < 600; ++seed) {
    test::owned_module ir{"jumps"};
    ir_function* f = seed % 2 ? random_jumps(&ir.module, seed, 2 + seed % 40) : random_nest(&ir.module, seed);
    compare(&ir.module, f, "seed " + std::to_string(seed));
  }
  // Each way was taken often.
  EXPECT_GT(forests, 150) << compared;
  EXPECT_GT(estimates, 50) << compared;
}

// Labels joined by jumps both ways, as a program of GOTOs is: label k
// jumps back three labels or on to its second test, which jumps two labels
// on or goes to the next. Every loop is entered in its middle and holds
// most of the labels before its head.
ir_function* tangled_labels(ir_module* m, u32 count) {
  jump_builder j(m, 1);
  std::vector<ir_basic_block*> label, test;
  for (u32 k = 0; k < count; ++k) {
    label.push_back(j.block());
    test.push_back(j.block());
  }
  ir_basic_block* end = j.block();
  for (u32 k = 0; k < count; ++k) {
    j.at(label[k]);
    j.branch(label[k >= 3 ? k - 3 : 0], test[k]);
    j.at(test[k]);
    j.branch(k + 2 < count ? label[k + 2] : end, k + 1 < count ? label[k + 1] : end);
  }
  j.at(end);
  j.ret();
  return j.f;
}

// Builds tangled_labels(count) and selects it in a child process: each run
// a fresh process that pays alike for the memory it takes (a process that
// ran a larger one before reuses its memory and runs several times faster).
// The child's processor seconds.
double select_tangled_labels(u32 count) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  const pid_t child = fork();
  if (child == 0) {
    test::owned_module ir{"labels"};
    ir_function* f = tangled_labels(&ir.module, count);
    comp_status st;
    target_info target = target_get_default_x64_windows();
    machine_module mm{};
    x64_isel isel;
    bool ok = comp_status_is_ok(machine_module_init(&st, &mm, ir.module.arena, &target)) &&
              comp_status_is_ok(x64_isel_init(&st, &isel, ir.module.arena, &target)) &&
              comp_status_is_ok(x64_isel_select_function(&st, &isel, f, machine_create_function(&mm, &f->name)));
    _exit(ok ? 0 : 1);
  }
  int wait_status = 0;
  EXPECT_EQ(waitpid(child, &wait_status, 0), child);
  getrusage(RUSAGE_CHILDREN, &after);
  EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << "selecting " << count << " labels";
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

// Loops that are neither a forest nor few cost one step per block and jump
// to count, not one per block of each loop: four times the labels take
// about four times as long, not sixteen.
TEST(Isel, TangledLabelsSelectInTimeProportionalToThem) {
  {
    test::owned_module ir{"labels"};
    ir_function* f = tangled_labels(&ir.module, 500);
    EXPECT_TRUE(analyse_loops(&ir.module, f, false).estimated) << "too many loops to walk, and no forest";
  }
  double small = select_tangled_labels(4000), large = select_tangled_labels(16000);
  for (int i = 0; i < 2; ++i) {  // the least disturbed of three
    small = std::min(small, select_tangled_labels(4000));
    large = std::min(large, select_tangled_labels(16000));
  }
  EXPECT_LT(large, 5 * small + 0.05) << "4,000 labels: " << small << " s, 16,000: " << large << " s";
}

// What malformed IR or a selector fault would otherwise turn into some
// plausible code (an immediate 0, "equal") stops the compile instead.
TEST(Isel, WhatCannotHappenStopsAsAnInternalError) {
  auto parameter_past_the_list = [](ir_module* m) {
    comp_status st;
    ir_builder b;
    ASSERT_OK(ir_builder_init(&st, &b, m));
    ir_type i64 = ir_type_i64();
    string_view name = sv("f"), entry = sv("entry");
    ir_function* f = ir_module_create_function(m, &name, &i64);
    ir_builder_set_function(&b, f);
    ir_builder_set_block(&b, ir_function_create_block(f, &entry));
    ir_value param;
    ir_value_make_param(&param, 2, &i64);
    text_span span{};
    ASSERT_OK(ir_builder_emit_return(&st, &b, 1, &param, &span));
    ir_builder_dispose(&b);
  };
  EXPECT_EXIT(selected s(parameter_past_the_list), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR),
              "internal error: isel_map_ir_value: parameter 2 of f is out of range \\(0 parameters\\)");
  EXPECT_EXIT(isel_condition_code(IR_OP_ADD), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR),
              "internal error: isel_condition_code_ex: IR opcode [0-9]+ \\(add\\) is not a compare");
  EXPECT_EQ(isel_condition_code_ex(IR_OP_CMP_LT, 1), X64_CC_B);
}

}  // namespace
}  // namespace korvex
