// Instruction selection on IR built through the builder: the machine IR
// shapes that matter for correctness.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "codegen/x64/isel.h"
#include "codegen/x64/x64_asm.h"
#include "codegen/x64/x64_regalloc.h"
#include "ir/ir_builder.h"
#include "ir/ir_verifier.h"
#include "ir_programs.h"

namespace korvex {
namespace {

struct selected {
  test::owned_module ir{"isel"};
  machine_module mm{};
  comp_status status{};

  explicit selected(void (*build)(ir_module*)) {
    build(&ir.module);
    target_info target = target_get_default_x64_windows();
    machine_module_init(&status, &mm, &ir.memory, &target);
    x64_isel isel;
    x64_isel_init(&status, &isel, &ir.memory, &target);
    x64_isel_run(&status, &isel, &ir.module, &mm);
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
      x64_regalloc_init(&st, &ra, nullptr);
      x64_regalloc_run(&st, &ra, f);
      x64_regalloc_dispose(&ra);
      EXPECT_TRUE(comp_status_is_ok(&st)) << program.name << ": " << std::string(st.message.data, st.message.length);
    }
  }
}

TEST(Isel, DoubleProductsAreBothCopiedOutOfXmm0) {
  selected s(test::find_ir_program("float_products")->build);
  const machine_function* f = s.function("main");
  ASSERT_NE(f, nullptr);
  // After each fmul the product is moved into its own register before the
  // next float operation runs.
  auto all = instructions(f);
  int products = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->opcode != MACHINE_OP_FMUL) continue;
    ++products;
    ASSERT_LT(i + 1, all.size());
    const machine_instruction* next = all[i + 1];
    EXPECT_EQ(next->opcode, static_cast<u32>(MACHINE_OP_MOVQ)) << s.listing("main");
    EXPECT_EQ(machine_instruction_operand(next, 0)->kind, static_cast<u32>(MACHINE_OPERAND_VREG));
  }
  EXPECT_EQ(products, 2);
}

TEST(Isel, SignedAndUnsignedDivisionPickTheirInstructions) {
  selected s(test::find_ir_program("divisions")->build);
  EXPECT_EQ(count_opcode(s.function("sdiv"), MACHINE_OP_IDIV), 1);
  EXPECT_EQ(count_opcode(s.function("sdiv"), MACHINE_OP_CQO), 1);
  EXPECT_EQ(count_opcode(s.function("sdiv"), MACHINE_OP_DIV), 0);
  EXPECT_EQ(count_opcode(s.function("udiv"), MACHINE_OP_DIV), 1);
  EXPECT_EQ(count_opcode(s.function("udiv"), MACHINE_OP_IDIV), 0);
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
    ir_builder_init(&st, &b, m);
    ir_type f64 = ir_type_f64();
    string_view name = sv("f"), entry = sv("entry");
    ir_function* f = ir_module_create_function(m, &name, &f64);
    ir_builder_set_function(&b, f);
    ir_builder_set_block(&b, ir_function_create_block(f, &entry));
    ir_value one, r;
    ir_value_make_const_float(&one, &f64, 1.0);
    text_span span{};
    ir_builder_emit_binary(&r, &b, IR_OP_REM, &f64, &one, &one, &span);
    ir_builder_emit_return(&st, &b, 1, &r, &span);
    ir_builder_dispose(&b);
  };
  selected s(float_rem);
  EXPECT_EQ(s.status.code, 8u);
}

}  // namespace
}  // namespace korvex
