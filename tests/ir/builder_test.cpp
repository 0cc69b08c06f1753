#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

#include "ir_test_helpers.h"
#include "test_status.h"

namespace korvex::test {
namespace {

TEST(IrBuilder, NumbersTempsPerFunctionAndSkipsVoidInstructions) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  ir_function* f = fx.function("f", i64);
  ir_basic_block* entry = fx.block(f, "entry");
  fx.at(entry);
  ir_value slot, a, b;
  ir_builder_emit_alloca(&slot, &fx.builder, &i64, nullptr);
  ir_value seven = ci(7);
  ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &slot, &seven, nullptr));
  string_view callee = sv("puts");
  ir_type v = ir_type_void();
  ir_value none;
  ir_builder_emit_call(&none, &fx.builder, &callee, &v, &seven, 1, nullptr);
  ir_builder_emit_load(&a, &fx.builder, &slot, &i64, nullptr);
  ir_builder_emit_load(&b, &fx.builder, &slot, &i64, nullptr);
  EXPECT_EQ(slot.id, 1u);
  EXPECT_EQ(none.id, 0u);
  EXPECT_EQ(a.id, 2u);
  EXPECT_EQ(b.id, 3u);
  ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &b, nullptr));

  ir_function* g = fx.function("g", v);
  fx.at(fx.block(g, "entry"));
  ir_value c;
  ir_builder_emit_alloca(&c, &fx.builder, &i64, nullptr);
  EXPECT_EQ(c.id, 1u);
  ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 0, nullptr, nullptr));

  EXPECT_EQ(ir_text(&fx.module),
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,7\n"
            "    call puts,7\n"
            "    load -> 2 v1\n"
            "    load -> 3 v1\n"
            "    ret v3\n"
            "function g\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    ret\n");
  EXPECT_EQ(verify_message(&fx.module), "ok");
}

// Blocks made before their code (labels a jump above them named) move to
// where their code began; the others keep their order, the entry stays
// first, and every block's index is its new place.
TEST(IrBuilder, PlacedBlocksStandWhereTheirCodeBegan) {
  ir_fixture fx;
  ir_function* f = fx.function("f", ir_type_void());
  std::vector<ir_basic_block*> made;
  for (const char* name : {"entry", "L9", "L4", "a", "b", "c", "d"}) made.push_back(fx.block(f, name));
  // L4's code began when four blocks stood (before b), L9's when all seven
  // did (at the end); a move of the entry is ignored.
  const ir_block_placement moves[] = {{made[1], 7}, {made[2], 4}, {made[0], 5}};
  ASSERT_OK(ir_function_place_blocks(&fx.status, f, moves, 3));
  std::string order;
  for (u64 i = 0; i < ir_function_block_count(f); ++i) {
    const ir_basic_block* b = ir_function_block_at(f, i);
    EXPECT_EQ(b->index, i);
    order += std::string(b->name.data, b->name.length) + " ";
  }
  EXPECT_EQ(order, "entry a L4 b c d L9 ");
}

TEST(IrBuilder, BranchesRecordEdgesAndPhisTakeIncomingPairs) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  ir_function* f = fx.function("choose", i64, 1);
  ir_basic_block* entry = fx.block(f, "entry");
  ir_basic_block* then_b = fx.block(f, "then");
  ir_basic_block* else_b = fx.block(f, "else");
  ir_basic_block* join = fx.block(f, "join");
  EXPECT_EQ(join->index, 3u);
  fx.at(entry);
  ir_value p, cond;
  ir_builder_emit_arg(&p, &fx.builder, 0, &i64, nullptr);
  ir_value zero = ci(0);
  ir_builder_emit_cmp(&cond, &fx.builder, IR_OP_CMP_LT, &p, &zero, nullptr);
  EXPECT_EQ(cond.type.kind, IR_TYPE_BOOL);
  ASSERT_EQ(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &cond, then_b, else_b, nullptr).code, 0u);
  fx.at(then_b);
  ASSERT_OK(ir_builder_emit_branch(&fx.status, &fx.builder, join, nullptr));
  fx.at(else_b);
  ASSERT_OK(ir_builder_emit_branch(&fx.status, &fx.builder, join, nullptr));
  fx.at(join);
  ir_value phi;
  ir_builder_emit_phi(&phi, &fx.builder, &i64, nullptr);
  ir_value one = ci(1), minus = ci(-1);
  ASSERT_EQ(ir_builder_phi_add_incoming(&fx.status, &fx.builder, &phi, &minus, then_b).code, 0u);
  ASSERT_EQ(ir_builder_phi_add_incoming(&fx.status, &fx.builder, &phi, &one, else_b).code, 0u);
  ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &phi, nullptr));

  ASSERT_EQ(ir_block_successor_count(entry), 2u);
  EXPECT_EQ(ir_block_successor_at(entry, 0), then_b);
  EXPECT_EQ(ir_block_successor_at(entry, 1), else_b);
  ASSERT_EQ(ir_block_predecessor_count(join), 2u);
  EXPECT_EQ(ir_block_predecessor_at(join, 0), then_b);
  EXPECT_EQ(ir_block_predecessor_at(join, 1), else_b);
  EXPECT_EQ(ir_text(&fx.module),
            "function choose\n"
            "  block entry\n"
            "    arg -> 1 0\n"
            "    cmp_lt -> 2 v1,0\n"
            "    brcond v2,then,else\n"
            "  block then\n"
            "    br join\n"
            "  block else\n"
            "    br join\n"
            "  block join\n"
            "    phi -> 3 -1,then,1,else\n"
            "    ret v3\n");
  EXPECT_EQ(verify_message(&fx.module), "ok");

  ir_value ghost = ir_value{};
  ghost.id = 99;
  EXPECT_EQ(ir_builder_phi_add_incoming(&fx.status, &fx.builder, &ghost, &one, then_b).code, 3u);
  EXPECT_EQ(std::string(fx.status.message.data), "phi instruction not found in current block");
}

TEST(IrBuilder, CondBranchToOneBlockRecordsTwoEdges) {
  ir_fixture fx;
  ir_type v = ir_type_void();
  ir_function* f = fx.function("f", v);
  ir_basic_block* entry = fx.block(f, "entry");
  ir_basic_block* next = fx.block(f, "next");
  fx.at(entry);
  ir_value t = ci(1, ir_type_bool());
  ASSERT_OK(ir_builder_emit_cond_branch(&fx.status, &fx.builder, &t, next, next, nullptr));
  EXPECT_EQ(ir_block_successor_count(entry), 2u);
  EXPECT_EQ(ir_block_predecessor_count(next), 2u);
}

TEST(IrBuilder, WithoutBlockNothingIsEmitted) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  ir_function* f = fx.function("f", i64);
  ir_basic_block* entry = fx.block(f, "entry");
  fx.at(nullptr);
  ir_value addr = gv("g"), loaded;
  ir_builder_emit_load(&loaded, &fx.builder, &addr, &i64, nullptr);
  EXPECT_EQ(loaded.id, 0u);
  EXPECT_EQ(ir_builder_emit_store(&fx.status, &fx.builder, &addr, &addr, nullptr).code, 2u);
  EXPECT_EQ(std::string(fx.status.message.data), "ir_builder_emit_store");
  string_view callee = sv("f");
  ir_value r;
  ir_builder_emit_call(&r, &fx.builder, &callee, &i64, nullptr, 0, nullptr);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(ir_block_instruction_count(entry), 0u);
  EXPECT_EQ(ir_builder_emit_branch(&fx.status, &fx.builder, entry, nullptr).code, 2u);
  fx.at(entry);
  EXPECT_EQ(ir_builder_emit_branch(&fx.status, &fx.builder, nullptr, nullptr).code, 2u);
  ir_builder_emit_load(&loaded, &fx.builder, &addr, &i64, nullptr);
  EXPECT_EQ(loaded.id, 1u);  // the failed emits consumed no number
}

// An opcode a front end computed wrongly stops the compile rather than
// becoming another instruction.
TEST(IrBuilder, AnOpcodeOfTheWrongFamilyIsAnInternalError) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  fx.at(fx.block(fx.function("f", i64), "entry"));
  ir_value one = ci(1), r;
  const auto exits = ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR);
  EXPECT_EXIT(ir_builder_emit_cmp(&r, &fx.builder, IR_OP_ADD, &one, &one, nullptr), exits,
              "internal error: ir_builder_emit_cmp: opcode [0-9]+ \\(add\\) does not belong here");
  EXPECT_EXIT(ir_builder_emit_binary(&r, &fx.builder, IR_OP_LOAD, &i64, &one, &one, nullptr), exits,
              "internal error: ir_builder_emit_binary: opcode [0-9]+ \\(load\\)");
  ir_instruction ins;
  EXPECT_EXIT(ir_instruction_make(&ins, IR_OP_COUNT, &i64, nullptr), exits,
              "internal error: ir_instruction_make: opcode " + std::to_string(IR_OP_COUNT) + " is not an IR opcode");
  // A compare through emit_binary is the same instruction as through emit_cmp.
  ir_type b = ir_type_bool();
  ir_builder_emit_binary(&r, &fx.builder, IR_OP_CMP_LT, &b, &one, &one, nullptr);
  EXPECT_EQ(r.id, 1u);
}

// A value-producing emit reports no status, and a call of void result gives
// the zero value even when it worked: a failed append is kept in the
// builder for the caller to see.
TEST(IrBuilder, AFailedEmitIsKeptForTheCaller) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64(), v = ir_type_void();
  ir_basic_block* entry = fx.block(fx.function("f", i64), "entry");
  fx.at(entry);
  ir_value one = ci(1), r;
  string_view callee = sv("puts");
  ir_builder_emit_call(&r, &fx.builder, &callee, &v, &one, 1, nullptr);
  EXPECT_TRUE(comp_status_is_ok(fx.builder.failure));
  vector_dispose(&entry->instructions);
  entry->instructions.elem_size = 0;  // every append to the block now fails
  ir_builder_emit_call(&r, &fx.builder, &callee, &v, &one, 1, nullptr);
  EXPECT_EQ(r.id, 0u);
  EXPECT_EQ(fx.builder.failure.code, u32{STATUS_NO_MEMORY});
  comp_status first = fx.builder.failure;
  ir_builder_emit_binary(&r, &fx.builder, IR_OP_ADD, &i64, &one, &one, nullptr);
  EXPECT_EQ(r.id, 0u);
  EXPECT_TRUE(sv_equal(fx.builder.failure.message, first.message));  // the first failure stays
  entry->instructions.elem_size = sizeof(ir_instruction);
}

TEST(IrBuilder, CallCopiesCalleeNameWithTerminatingNul) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  ir_function* f = fx.function("f", i64);
  ir_basic_block* entry = fx.block(f, "entry");
  fx.at(entry);
  char name[] = "printfXYZ";
  string_view callee{name, 6};
  ir_value r;
  ir_builder_emit_call(&r, &fx.builder, &callee, &i64, nullptr, 0, nullptr);
  std::memcpy(name, "zzzzzz", 6);  // the instruction holds its own copy
  ir_instruction* call = ir_block_instruction_at(entry, 0);
  ASSERT_EQ(ir_instruction_operand_count(call), 1u);
  const ir_operand* op = ir_instruction_operand_at(call, 0);
  EXPECT_EQ(op->kind, IR_OPERAND_SYMBOL);
  EXPECT_EQ(op->symbol.length, 6u);
  EXPECT_STREQ(op->symbol.data, "printf");
}

TEST(IrBuilder, ArgCastAndBitcast) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64(), f64 = ir_type_f64(), i32 = ir_type_i32();
  ir_function* f = fx.function("f", i64, 3);
  fx.at(fx.block(f, "entry"));
  ir_value p, c, bits, back;
  ir_builder_emit_arg(&p, &fx.builder, 2, &i64, nullptr);
  ir_builder_emit_cast(&c, &fx.builder, &p, &i32, nullptr);
  ir_value d = cf(2.5);
  ir_builder_emit_bitcast(&bits, &fx.builder, &d, &i64, nullptr);
  ir_builder_emit_bitcast(&back, &fx.builder, &bits, &f64, nullptr);
  ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &bits, nullptr));
  ir_instruction* arg = ir_block_instruction_at(ir_function_block_at(f, 0), 0);
  const ir_operand* pos = ir_instruction_operand_at(arg, 0);
  EXPECT_EQ(pos->value.kind, IR_VALUE_CONST_INT);
  EXPECT_TRUE(ir_type_equal(&pos->value.type, &i64));
  EXPECT_EQ(ir_value_const_int(&pos->value), 2);
  EXPECT_FALSE(ir_instruction_is_bitcast(ir_block_instruction_at(ir_function_block_at(f, 0), 1)));
  EXPECT_TRUE(ir_instruction_is_bitcast(ir_block_instruction_at(ir_function_block_at(f, 0), 2)));
  EXPECT_EQ(ir_text(&fx.module),
            "function f\n"
            "  block entry\n"
            "    arg -> 1 2\n"
            "    cast -> 2 v1\n"
            "    bitcast -> 3 2.5\n"
            "    bitcast -> 4 v3\n"
            "    ret v3\n");
  EXPECT_EQ(verify_message(&fx.module), "ok");
}

TEST(IrModel, ModuleQueriesAndGlobals) {
  ir_fixture fx;
  ir_type v = ir_type_void();
  ir_function* first = fx.function("dup", v);
  fx.function("dup", v);
  string_view dup = sv("dup"), missing = sv("missing");
  EXPECT_EQ(ir_module_find_function(&fx.module, &dup), first);
  EXPECT_EQ(ir_module_find_function(&fx.module, &missing), nullptr);
  EXPECT_EQ(ir_function_block_count(first), 0u);  // a declaration

  string_view gname = sv("table");
  ir_type block_type = ir_type_make(IR_TYPE_PTR, 128, 0);
  ir_global* g = ir_module_create_global(&fx.module, &gname, &block_type);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->initializer.count, 0u);
  EXPECT_EQ(g->relocations.count, 0u);
  EXPECT_EQ(g->is_constant + g->is_external + g->is_string_literal + g->is_internal, 0u);
  for (int i = 0; i < 16; ++i) {
    u8 zero = 0;
    ASSERT_OK(vector_push(&fx.status, &g->initializer, &zero));
  }
  ir_global_relocation rel{8, sv("dup"), 4, 1};
  ASSERT_EQ(vector_push(&fx.status, &g->relocations, &rel).code, 0u);
  EXPECT_EQ(ir_module_find_global(&fx.module, &gname), g);
  EXPECT_EQ(vector_get<ir_global_relocation>(&g->relocations, 0)->addend, 4);
}

// A front end looks up a name for every definition and call while it keeps
// adding functions: lookups interleave with additions, the first function
// of a name wins, and a module of many thousands of functions is searched
// without walking the whole list each time.
TEST(IrModel, FunctionLookupKeepsUpWithAdditionsAtScale) {
  ir_fixture fx;
  ir_type v = ir_type_void();
  constexpr int kFunctions = 60000;
  std::vector<std::string> names(kFunctions);
  std::vector<ir_function*> made(kFunctions);
  for (int i = 0; i < kFunctions; ++i) {
    names[i] = "fn" + std::to_string(i);
    string_view n{names[i].c_str(), names[i].size()};
    // Every definition is preceded by a (missing) lookup of its own name and
    // followed by one of the previous name, as a parser does.
    ASSERT_EQ(ir_module_find_function(&fx.module, &n), nullptr) << i;
    made[i] = ir_module_create_function(&fx.module, &n, &v);
    ASSERT_EQ(ir_module_find_function(&fx.module, &n), made[i]) << i;
    if (i > 0) {
      string_view previous{names[i - 1].c_str(), names[i - 1].size()};
      ASSERT_EQ(ir_module_find_function(&fx.module, &previous), made[i - 1]) << i;
    }
  }
  string_view again{names[7].c_str(), names[7].size()};
  ir_function* duplicate = ir_module_create_function(&fx.module, &again, &v);
  EXPECT_NE(duplicate, made[7]);
  EXPECT_EQ(ir_module_find_function(&fx.module, &again), made[7]);
  string_view missing = sv("fn60000");
  EXPECT_EQ(ir_module_find_function(&fx.module, &missing), nullptr);
}

TEST(IrModel, TerminatorQueryAndInstructionRemoval) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  ir_function* f = fx.function("f", i64);
  ir_basic_block* b = fx.block(f, "entry");
  EXPECT_EQ(ir_basic_block_get_terminator(b), nullptr);
  fx.at(b);
  ir_value slot;
  ir_builder_emit_alloca(&slot, &fx.builder, &i64, nullptr);
  ir_value one = ci(1);
  ASSERT_OK(ir_builder_emit_store(&fx.status, &fx.builder, &slot, &one, nullptr));
  EXPECT_EQ(ir_basic_block_get_terminator(b), nullptr);
  ASSERT_OK(ir_builder_emit_return(&fx.status, &fx.builder, 1, &one, nullptr));
  ASSERT_NE(ir_basic_block_get_terminator(b), nullptr);
  EXPECT_EQ(ir_basic_block_get_terminator(b)->opcode, IR_OP_RET);
  ir_basic_block_remove_instruction_at(b, 1);
  ir_basic_block_remove_instruction_at(b, 9);
  EXPECT_EQ(ir_text(&fx.module), "function f\n  block entry\n    alloca -> 1\n    ret 1\n");
}

// The constants that the adds of a block take as their second operand, in
// list order: each test below numbers them as it appends.
std::vector<i64> added_constants(ir_basic_block* block) {
  std::vector<i64> out;
  for (u64 i = 0; i < ir_block_instruction_count(block); ++i)
    out.push_back(ir_value_const_int(&ir_instruction_operand_at(ir_block_instruction_at(block, i), 1)->value));
  return out;
}

void emit_add(ir_fixture& fx, ir_basic_block* block, i64 number) {
  fx.at(block);
  ir_type i64_type = ir_type_i64();
  ir_value r, zero = ci(0), n = ci(number);
  ir_builder_emit_binary(&r, &fx.builder, IR_OP_ADD, &i64_type, &zero, &n, nullptr);
  ASSERT_NE(r.id, 0u);
}

// Blocks are made ahead (an if's arms and join) and filled one after
// another: each keeps exactly the room it filled once the next one starts,
// however long it grew.
TEST(IrModel, BlocksFilledOneAfterAnotherKeepOnlyTheRoomTheyFill) {
  ir_fixture fx;
  ir_function* f = fx.function("f", ir_type_i64());
  ir_basic_block* then_block = fx.block(f, "then");
  ir_basic_block* else_block = fx.block(f, "else");
  ir_basic_block* join = fx.block(f, "join");
  const u64 sizes[] = {5, 40, 3};
  ir_basic_block* blocks[] = {then_block, else_block, join};
  i64 number = 0;
  std::vector<i64> expected[3];
  for (int b = 0; b < 3; ++b)
    for (u64 i = 0; i < sizes[b]; ++i) {
      emit_add(fx, blocks[b], number);
      expected[b].push_back(number++);
    }
  EXPECT_EQ(then_block->instructions.capacity, 5u);
  EXPECT_EQ(else_block->instructions.capacity, 40u);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(added_constants(blocks[b]), expected[b]) << b;
}

// Blocks filled by turns (the entry block's slots while later blocks are
// written) move as they grow and keep every instruction in order.
TEST(IrModel, BlocksFilledByTurnsKeepEveryInstructionInOrder) {
  ir_fixture fx;
  ir_function* f = fx.function("f", ir_type_i64());
  ir_basic_block* entry = fx.block(f, "entry");
  ir_basic_block* body = fx.block(f, "body");
  std::vector<i64> in_entry, in_body;
  for (i64 k = 0; k < 100; ++k) {
    emit_add(fx, entry, k);
    in_entry.push_back(k);
    for (i64 j = 0; j < k % 3; ++j) {
      emit_add(fx, body, 1000 + 10 * k + j);
      in_body.push_back(1000 + 10 * k + j);
    }
  }
  EXPECT_EQ(added_constants(entry), in_entry);
  EXPECT_EQ(added_constants(body), in_body);
}

// Two blocks filled one instruction each by turns, as the entry block gets
// a stack slot for each local declared after a loop: each move gives the
// list room for as many again, so the arena holds a few times the bytes of
// the lists, not a copy of the whole list per instruction.
TEST(IrModel, BlocksFilledByTurnsTakeRoomInProportionToTheirSize) {
  ir_fixture fx;
  ir_function* f = fx.function("f", ir_type_i64());
  ir_basic_block* entry = fx.block(f, "entry");
  ir_basic_block* body = fx.block(f, "body");
  constexpr i64 kTurns = 1000;
  for (i64 k = 0; k < kTurns; ++k) {
    emit_add(fx, entry, k);
    emit_add(fx, body, k);
  }
  const u64 held = 2 * kTurns * sizeof(ir_instruction);
  EXPECT_LT(f->list_arena->total_capacity, 8 * held + (u64{1} << 20));
  EXPECT_EQ(ir_block_instruction_count(entry), u64{kTurns});
  EXPECT_EQ(added_constants(body).back(), kTurns - 1);
}

// Packing the lists of a function whose passes removed most instructions
// keeps the IR as it was, leaves each list exactly as long as it is, and
// the blocks still take new instructions afterwards.
TEST(IrModel, CompactedListsKeepTheirInstructionsAndStillGrow) {
  ir_fixture fx;
  ir_function* f = fx.function("f", ir_type_i64());
  std::vector<ir_basic_block*> blocks;
  for (int b = 0; b < 300; ++b) blocks.push_back(fx.block(f, "b"));
  i64 number = 0;
  for (ir_basic_block* block : blocks)
    for (int i = 0; i < 200; ++i) emit_add(fx, block, number++);
  for (ir_basic_block* block : blocks)
    while (ir_block_instruction_count(block) > 20) ir_basic_block_remove_instruction_at(block, 3);
  const std::string before = ir_text(&fx.module);
  std::vector<std::vector<i64>> kept;
  for (ir_basic_block* block : blocks) kept.push_back(added_constants(block));
  arena* old_lists = f->list_arena;
  ir_function_compact_lists(f);
  EXPECT_NE(f->list_arena, old_lists);
  EXPECT_EQ(ir_text(&fx.module), before);
  for (ir_basic_block* block : blocks) EXPECT_EQ(block->instructions.capacity, block->instructions.count);
  emit_add(fx, blocks[7], -1);
  kept[7].push_back(-1);
  for (u64 b = 0; b < blocks.size(); ++b) EXPECT_EQ(added_constants(blocks[b]), kept[b]) << b;
  // A function with little room to win keeps its lists where they are.
  arena* packed = f->list_arena;
  ir_function_compact_lists(f);
  EXPECT_EQ(f->list_arena, packed);
}

TEST(IrModel, BlockAppendMakesADeepCopy) {
  ir_fixture fx;
  ir_type i64 = ir_type_i64();
  ir_function* f = fx.function("f", i64);
  ir_basic_block* b = fx.block(f, "entry");
  ir_instruction ins;
  ir_instruction_make(&ins, IR_OP_ADD, &i64, nullptr);
  ins.result_id = 4;
  ir_value a = ci(1), c = ci(2);
  ASSERT_OK(ir_instruction_add_value_operand(&fx.status, &ins, &a));
  ASSERT_OK(ir_instruction_add_value_operand(&fx.status, &ins, &c));
  ASSERT_EQ(ir_block_append(&fx.status, b, &ins).code, 0u);
  ir_instruction_dispose(&ins);
  ir_instruction empty;
  ir_instruction_make(&empty, IR_OP_RET, nullptr, nullptr);
  ASSERT_OK(ir_block_append(&fx.status, b, &empty));
  ir_instruction_dispose(&empty);
  EXPECT_EQ(ir_text(&fx.module), "function f\n  block entry\n    add -> 4 1,2\n    ret\n");
}

TEST(IrModel, ValueClassesAndConstants) {
  ir_type f32 = ir_type_f32();
  ir_value x = cf(0.1, f32);
  double d = 0.1;
  u64 bits;
  std::memcpy(&bits, &d, 8);
  EXPECT_EQ(x.payload[0], bits);  // f32 constants hold the double's bits
  ir_fixture fx;
  ir_type i32 = ir_type_i32();
  ir_function* f = fx.function("f", i32);
  fx.at(fx.block(f, "entry"));
  ir_value slot;
  ir_builder_emit_alloca(&slot, &fx.builder, &i32, nullptr);
  EXPECT_TRUE(ir_value_is_pointer_like(f, &slot));
  ir_value small = ci(3, i32);
  EXPECT_FALSE(ir_value_is_pointer_like(f, &small));
  ir_value wide = ci(3);
  EXPECT_TRUE(ir_value_is_pointer_like(f, &wide));
  ir_value g = gv("x", i32);
  EXPECT_TRUE(ir_value_is_pointer_like(f, &g));
  EXPECT_STREQ(ir_opcode_name(IR_OP_ALLOCA_DYNAMIC), "alloca.dynamic");
  EXPECT_STREQ(ir_opcode_name(IR_OP_COUNT), "?");
}

// What a compare means, on 64-bit integers.
bool compare_holds(u32 opcode, i64 a, i64 b) {
  switch (opcode) {
    case IR_OP_CMP_EQ: return a == b;
    case IR_OP_CMP_NE: return a != b;
    case IR_OP_CMP_LT: return a < b;
    case IR_OP_CMP_LE: return a <= b;
    case IR_OP_CMP_GT: return a > b;
    case IR_OP_CMP_GE: return a >= b;
    default: ADD_FAILURE() << "not a compare: " << opcode; return false;
  }
}

// Every compare's swapped form holds with the operands exchanged, and its
// negated form exactly when it does not; every other opcode has neither.
TEST(IrModel, CompareRowsSwapAndNegateWhatTheyMean) {
  u32 compares = 0;
  const i64 samples[] = {-2, 0, 5};
  for (u32 op = 0; op < IR_OP_COUNT; ++op) {
    if (!ir_opcode_is_compare(op)) {
      EXPECT_EXIT(ir_compare_swapped(op), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR), "not a compare")
          << ir_opcode_name(op);
      continue;
    }
    ++compares;
    for (i64 a : samples)
      for (i64 b : samples) {
        EXPECT_EQ(compare_holds(ir_compare_swapped(op), b, a), compare_holds(op, a, b)) << ir_opcode_name(op);
        EXPECT_NE(compare_holds(ir_compare_negated(op), a, b), compare_holds(op, a, b)) << ir_opcode_name(op);
      }
  }
  EXPECT_EQ(compares, 6u);
}

// The one compare evaluator: signed and unsigned order at the ends of the
// range, and the three-way form the BASIC text compares use.
TEST(IrModel, CompareEvaluatorOrdersSignedAndUnsignedIntegers) {
  struct integer_case {
    ir_opcode op;
    i64 a, b;
    bool is_unsigned, holds;
  };
  const integer_case cases[] = {
      {IR_OP_CMP_LT, -1, 1, false, true},           {IR_OP_CMP_LT, -1, 1, true, false},
      {IR_OP_CMP_GT, INT64_MIN, INT64_MAX, true, true}, {IR_OP_CMP_GT, INT64_MIN, INT64_MAX, false, false},
      {IR_OP_CMP_LE, 7, 7, false, true},             {IR_OP_CMP_GE, 0, -1, true, false},
      {IR_OP_CMP_EQ, -1, -1, true, true},            {IR_OP_CMP_NE, 0, INT64_MIN, false, true},
  };
  for (const integer_case& c : cases)
    EXPECT_EQ(ir_compare_integers(c.op, c.a, c.b, c.is_unsigned), c.holds)
        << ir_opcode_name(c.op) << " " << c.a << " " << c.b << (c.is_unsigned ? " unsigned" : " signed");
  for (u32 op = 0; op < IR_OP_COUNT; ++op) {
    if (!ir_opcode_is_compare(op)) continue;
    for (int order : {-5, 0, 3})
      EXPECT_EQ(ir_compare_holds(op, order), compare_holds(op, order, 0)) << ir_opcode_name(op) << " " << order;
  }
  EXPECT_EXIT(ir_compare_holds(IR_OP_ADD, 0), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR), "not a compare");
}

// One size for every IR type, whoever asks (the code generator, the C and
// B64 front ends): f32 is 4 bytes, an aggregate is reached through its
// address.
TEST(IrModel, TypeSizes) {
  const struct {
    ir_type type;
    u32 size;
  } cases[] = {{ir_type_void(), 0}, {ir_type_bool(), 1}, {ir_type_i8(), 1},  {ir_type_i16(), 2},
               {ir_type_i32(), 4},  {ir_type_f32(), 4},  {ir_type_i64(), 8}, {ir_type_u64(), 8},
               {ir_type_f64(), 8},  {ir_type_ptr(), 8},  {ir_type{IR_TYPE_PTR, 192, 0}, 8}};
  for (const auto& c : cases) EXPECT_EQ(ir_type_size(&c.type), c.size) << c.type.kind << "/" << c.type.bits;
}

}  // namespace
}  // namespace korvex::test
