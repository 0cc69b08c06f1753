// B64 parser: sources compiled to IR, checked as IR text (up to the numbering
// of temporaries), by the verifier
// and by the diagnostics they report.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "b64_test_support.h"
#include "ir/ir_canonical.h"
#include "frontend/b64/b64_frontend.h"
#include "frontend/b64/b64_parser.h"

namespace korvex {
namespace {

using strings = std::vector<std::string>;

// Compiles B64 sources through b64_frontend_build_ir and checks what comes out: the IR text, the
// instructions and globals of the module, or the messages and the status. The module, the sink and
// the lookups function() and global() are used through the fixture, so a test that compiles
// several sources calls TearDown and SetUp between them to start with an empty module and no old
// reports. Tests of refused sources use build and judge the result themselves; tests of accepted
// ones use build_ok. Some checks go past the text to the instruction objects.
class B64Parser : public test::FrontendFixture {
 protected:
  // Asserts nothing about success, so a test can look at the status and the messages of a source
  // that fails.
  test::frontend_result build(const std::string& text) { return compile(b64_frontend_build_ir, text); }

  // A source that must compile cleanly into verified IR.
  test::frontend_result build_ok(const std::string& text) { return compile_ok(b64_frontend_build_ir, text); }
};

TEST_F(B64Parser, ArithmeticFollowsPrecedenceAndIfWithoutElseMakesTwoBlocks) {
  // "a * 2 % 3" groups from the left, giving mul and then rem. The second minus is a negation,
  // written as 0 - a. The bracket holds only constants and so leaves a single operand, 7. A
  // condition is always a comparison with 0, and since there is no else, the code after the if
  // goes straight into if_else_2 without an if_end block.
  test::frontend_result r = build_ok("fn f(a: i64): i64 { if a { return 1; } return a * 2 % 3 - -a + (1 << 2 + 3); }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    arg -> 2 0\n"
            "    store v1,v2\n"
            "    load -> 3 v1\n"
            "    cmp_ne -> 4 v3,0\n"
            "    brcond v4,if_then_1,if_else_2\n"
            "  block if_then_1\n"
            "    ret 1\n"
            "  block if_else_2\n"
            "    load -> 5 v1\n"
            "    mul -> 6 v5,2\n"
            "    rem -> 7 v6,3\n"
            "    load -> 8 v1\n"
            "    sub -> 9 0,v8\n"
            "    sub -> 10 v7,v9\n"
            "    add -> 11 v10,7\n"
            "    ret v11\n");
}

TEST_F(B64Parser, ShortCircuitUsesSlotsAndSharedBlockCounter) {
  // && binds tighter than ||, and each operator has its own result slot: v7 for || and v10 for &&.
  // When a is not 0, lor_true_3 stores 1 and b is never loaded. When a and b are both 0, the path
  // runs through lor_rhs_1, land_false_6 and land_end_5 and brings 0 to lor_end_2. One counter
  // numbers the blocks of both operators: 1 to 3 for the outer, 4 to 6 for the inner.
  test::frontend_result r = build_ok("fn f(a: i64, b: i64): i64 { return a || b && 2; }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    arg -> 2 0\n"
            "    store v1,v2\n"
            "    alloca -> 3\n"
            "    arg -> 4 1\n"
            "    store v3,v4\n"
            "    load -> 5 v1\n"
            "    cmp_ne -> 6 v5,0\n"
            "    alloca -> 7\n"
            "    brcond v6,lor_true_3,lor_rhs_1\n"
            "  block lor_rhs_1\n"
            "    load -> 8 v3\n"
            "    cmp_ne -> 9 v8,0\n"
            "    alloca -> 10\n"
            "    brcond v9,land_rhs_4,land_false_6\n"
            "  block lor_end_2\n"
            "    load -> 12 v7\n"
            "    ret v12\n"
            "  block lor_true_3\n"
            "    store v7,1\n"
            "    br lor_end_2\n"
            "  block land_rhs_4\n"
            "    store v10,2\n"
            "    br land_end_5\n"
            "  block land_end_5\n"
            "    load -> 11 v10\n"
            "    store v7,v11\n"
            "    br lor_end_2\n"
            "  block land_false_6\n"
            "    store v10,0\n"
            "    br land_end_5\n");
}

TEST_F(B64Parser, IndexingDereferenceAndUnaryOperators) {
  // An index counts 8-byte words: i is multiplied by 8 at run time, while the constant 2 becomes
  // the byte offset 16 at once. The target p[i] is worked out before the right side, and its
  // address v8 is what the store uses later. ~ is an xor with -1, and ! is a comparison with 0
  // widened to a word so that it can be added.
  test::frontend_result r = build_ok("fn f(p: *i64, i: i64): i64 { p[i] = p[2]; return *p + ~i + !i; }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    arg -> 2 0\n"
            "    store v1,v2\n"
            "    alloca -> 3\n"
            "    arg -> 4 1\n"
            "    store v3,v4\n"
            "    load -> 5 v1\n"
            "    load -> 6 v3\n"
            "    mul -> 7 v6,8\n"
            "    gep -> 8 v5,v7\n"
            "    load -> 9 v8\n"
            "    load -> 10 v1\n"
            "    gep -> 11 v10,16\n"
            "    load -> 12 v11\n"
            "    store v8,v12\n"
            "    load -> 13 v1\n"
            "    load -> 14 v13\n"
            "    load -> 15 v3\n"
            "    xor -> 16 v15,-1\n"
            "    add -> 17 v14,v16\n"
            "    load -> 18 v3\n"
            "    cmp_eq -> 19 v18,0\n"
            "    cast -> 20 v19\n"
            "    add -> 21 v17,v20\n"
            "    ret v21\n");
}

// Operators on constants give the constant, as the generated code would
// compute it; the most negative value divided by -1 wraps.
TEST_F(B64Parser, ConstantOperandsFoldToTheirValue) {
  struct row {
    const char* expression;
    const char* ir;  // the function's block
  } rows[] = {
      {"1 + 2 * 3 - (10 - 2 - 3)", "    ret 2\n"},
      {"9223372036854775807 + 1", "    ret -9223372036854775808\n"},
      {"-7 / 2 + -7 % 2 * 10", "    ret -13\n"},
      {"(1 << 65) + (-8 >> 1) * 10", "    ret -38\n"},
      {"~0 + !0 + !5 + (0xFF & 0x0F | 0x30 ^ 0x01)", "    ret 63\n"},
      {"(3 < 4) + (4 <= 3) * 2 + (-1 < 0) * 4 + (2 == 2) * 8 + (2 != 2) * 16", "    ret 13\n"},
      {"(-9223372036854775807 - 1) / -1", "    ret -9223372036854775808\n"},
      {"(-9223372036854775807 - 1) % -1", "    ret 0\n"},
  };
  for (const row& r : rows) {
    // Each row defines a function f again, which would be a redefinition in a module kept from the
    // row before.
    TearDown();
    SetUp();
    test::frontend_result res = build_ok(std::string("fn f(): i64 { return ") + r.expression + "; }");
    EXPECT_IR_EQ(res.ir, std::string("function f\n  block entry\n") + r.ir) << r.expression;
  }
}

// A long sum is read in a loop, not by recursion: literal terms make one
// constant, and a sum of variables is one add per term.
TEST_F(B64Parser, LongSumsCompile) {
  std::string literals = "1";
  // The first "1" and 299999 times "+1" make 300000 terms, so the folded sum is 300000.
  for (int i = 1; i < 300000; ++i) literals += "+1";
  test::frontend_result r = build_ok("fn f(): i64 { return " + literals + "; }");
  EXPECT_IR_EQ(r.ir, "function f\n  block entry\n    ret 300000\n");
  TearDown();
  SetUp();
  std::string names = "x";
  for (int i = 1; i < 20000; ++i) names += "+x";
  r = build_ok("fn f(x: i64): i64 { return " + names + "; }");
  u64 adds = 0;
  // Counts the add instructions in the text; starting again one character after each hit keeps the
  // loop moving until nothing is found. 20000 terms need one add fewer, 19999.
  for (u64 at = r.ir.find("    add -> "); at != std::string::npos; at = r.ir.find("    add -> ", at + 1)) ++adds;
  EXPECT_EQ(adds, 19999u);
}

TEST_F(B64Parser, LoopsBreakAndContinueTargets) {
  // break goes to the end block of the innermost loop. continue goes to for_inc in a for loop, so
  // that i still grows, and to the condition in a while loop, which has no increment. A for
  // without a condition enters its body by a plain branch, and its for_inc block is written out
  // even though the body leaves by break. The increment stands before the body in the source, so
  // its temporaries v5 to v7 come before the v8 of the body.
  test::frontend_result r = build_ok(
      "fn f(): i64 { for (;;) { break; } let x: i64 = 0;"
      " for (let i: i64 = 0; i < 3; i += 1) { if i == 1 { continue; } x = x + i; }"
      " while x { x -= 1; continue; } return x; }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    br for_cond_1\n"
            "  block for_cond_1\n"
            "    br for_body_2\n"
            "  block for_body_2\n"
            "    br for_end_4\n"
            "  block for_inc_3\n"
            "    br for_cond_1\n"
            "  block for_end_4\n"
            "    alloca -> 1\n"
            "    store v1,0\n"
            "    alloca -> 2\n"
            "    store v2,0\n"
            "    br for_cond_5\n"
            "  block for_cond_5\n"
            "    load -> 3 v2\n"
            "    cmp_lt -> 4 v3,3\n"
            "    brcond v4,for_body_6,for_end_8\n"
            "  block for_body_6\n"
            "    load -> 8 v2\n"
            "    cmp_eq -> 9 v8,1\n"
            "    brcond v9,if_then_9,if_else_10\n"
            "  block for_inc_7\n"
            "    load -> 5 v2\n"
            "    load -> 6 v2\n"
            "    add -> 7 v6,1\n"
            "    store v2,v7\n"
            "    br for_cond_5\n"
            "  block for_end_8\n"
            "    br while_cond_11\n"
            "  block if_then_9\n"
            "    br for_inc_7\n"
            "  block if_else_10\n"
            "    load -> 10 v1\n"
            "    load -> 11 v1\n"
            "    load -> 12 v2\n"
            "    add -> 13 v11,v12\n"
            "    store v1,v13\n"
            "    br for_inc_7\n"
            "  block while_cond_11\n"
            "    load -> 14 v1\n"
            "    cmp_ne -> 15 v14,0\n"
            "    brcond v15,while_body_12,while_end_13\n"
            "  block while_body_12\n"
            "    load -> 16 v1\n"
            "    load -> 17 v1\n"
            "    sub -> 18 v17,1\n"
            "    store v1,v18\n"
            "    br while_cond_11\n"
            "  block while_end_13\n"
            "    load -> 19 v1\n"
            "    ret v19\n");
}

TEST_F(B64Parser, CodeAfterJumpsGoesToUnreachableBlocks) {
  test::frontend_result r =
      build_ok("fn f(): i64 { return 1; let x: i64 = 2; while 1 { break; break; } return x; }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    ret 1\n"
            "  block dead_1\n"
            "    alloca -> 1\n"
            "    store v1,2\n"
            "    br while_cond_2\n"
            "  block while_cond_2\n"
            "    cmp_ne -> 2 1,0\n"
            "    brcond v2,while_body_3,while_end_4\n"
            "  block while_body_3\n"
            "    br while_end_4\n"
            "  block while_end_4\n"
            "    load -> 3 v1\n"
            "    ret v3\n"
            "  block dead_5\n"
            "    br while_end_4\n");
}

TEST_F(B64Parser, ValuesStoredAreConvertedToTheSlotType) {
  // A compare stored into an i64 slot is widened to a whole word; an i64
  // stored into a bool slot becomes "value != 0", kept as the word 0 or 1,
  // and read back as "word != 0"; returns take the function's type.
  test::frontend_result r =
      build_ok("fn f(a: i64): bool { let x: i64 = a < 4; let b: bool = x; x = b; let c: bool = 300; return x; }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    arg -> 2 0\n"
            "    store v1,v2\n"
            "    alloca -> 3\n"
            "    load -> 4 v1\n"
            "    cmp_lt -> 5 v4,4\n"
            "    cast -> 6 v5\n"
            "    store v3,v6\n"
            "    alloca -> 7\n"
            "    load -> 8 v3\n"
            "    cmp_ne -> 9 v8,0\n"
            "    cast -> 10 v9\n"
            "    store v7,v10\n"
            "    load -> 11 v3\n"
            "    load -> 12 v7\n"
            "    cmp_ne -> 13 v12,0\n"
            "    cast -> 14 v13\n"
            "    store v3,v14\n"
            "    alloca -> 15\n"
            "    store v15,1\n"
            "    load -> 16 v3\n"
            "    cmp_ne -> 17 v16,0\n"
            "    ret v17\n");
  // The printed cast shows no type, so the types are read from the instruction and the function
  // themselves.
  ir_function* f = function("f");
  ASSERT_NE(f, nullptr);
  ir_basic_block* entry = ir_function_block_at(f, 0);
  // The stored compare result was widened to the slot's i64.
  ir_instruction* cast = ir_block_instruction_at(entry, 6);
  EXPECT_EQ(cast->opcode, static_cast<u32>(IR_OP_CAST));
  EXPECT_EQ(cast->result_type.kind, static_cast<u32>(IR_TYPE_I64));
  EXPECT_EQ(f->return_type.kind, static_cast<u32>(IR_TYPE_BOOL));
}

TEST_F(B64Parser, ReturnMatchesTheFunctionType) {
  // A body that runs to its closing brace without a return gets one: 0 in an i64 function and no
  // value in a void one.
  test::frontend_result r = build_ok(
      "fn v(): void { return; }\n"
      "fn x(): i64 { }\n"
      "fn y(): void { }\n");
  EXPECT_IR_EQ(r.ir,
            "function v\n  block entry\n    ret\n"
            "function x\n  block entry\n    ret 0\n"
            "function y\n  block entry\n    ret\n");
}

TEST_F(B64Parser, StructsHaveFullStorageAndFieldOffsets) {
  // Every field takes 8 bytes, even the bool, so a, b and c lie at 0, 8 and 16. The return value
  // packs four sizes into one constant: 24 for the struct, 8 for the pointer, 1 for bool and 0 for
  // void make 24000000 + 80000 + 100 = 24080100. The 3 stored in the bool field becomes 1. A
  // global struct is addressed directly by name, a pointer only after its value is loaded, and a
  // field at offset 0 still gets its gep.
  test::frontend_result r = build_ok(
      "struct P { a: i64; b: *i64; c: bool; }\n"
      "var gp: P;\n"
      "fn f(q: *P): i64 { let p: P; p.c = 3; gp.b = q->b + q->a; return sizeof(P) * 1000000 + sizeof(*P) * 10000 "
      "+ sizeof(bool) * 100 + sizeof(void); }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    arg -> 2 0\n"
            "    store v1,v2\n"
            "    alloca -> 3\n"
            "    gep -> 4 v3,16\n"
            "    load -> 5 v4\n"
            "    cmp_ne -> 6 v5,0\n"
            "    store v4,1\n"
            "    gep -> 7 @gp,8\n"
            "    load -> 8 v7\n"
            "    load -> 9 v1\n"
            "    gep -> 10 v9,8\n"
            "    load -> 11 v10\n"
            "    load -> 12 v1\n"
            "    gep -> 13 v12,0\n"
            "    load -> 14 v13\n"
            "    add -> 15 v11,v14\n"
            "    store v7,v15\n"
            "    ret 24080100\n");
  // The local struct slot and the global hold all three 8-byte fields.
  ir_instruction* slot = ir_block_instruction_at(ir_function_block_at(function("f"), 0), 3);
  EXPECT_EQ(slot->opcode, static_cast<u32>(IR_OP_ALLOCA));
  // Three words of 64 bits; a slot of a single word would let p.c at offset 16 write outside it.
  EXPECT_EQ(slot->result_type.bits, 192u);
  ir_global* gp = global("gp");
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->initializer.count, 24u);
}

// A struct crosses a call as C passes one of its size: 8 bytes as its
// word, more as the address of the caller's copy (which lives until the
// call returns), and a result of more than 8 bytes through a hidden first
// argument that the callee writes and gives back. A struct value is
// copied whole; a bool parameter is the low byte of its word.
TEST_F(B64Parser, StructValuesCrossCallsAsCPassesThem) {
  // f copies its argument into a slot of its own, word by word. Its call of make passes the result
  // slot v7 before the real argument, and y is then read from v7 at offset 8. g gets its 8-byte
  // struct as the word itself and masks the bool with 255 before testing it. In h the result
  // address is argument 0, so p moves to argument 1. k passes the address of a copy that it marks
  // as live just around the call.
  test::frontend_result r = build_ok(
      "struct P { x: i64; y: i64; }\nstruct One { v: i64; }\n"
      "extern fn make(k: i64): P;\n"
      "fn f(p: P): i64 { return make(p.x).y; }\n"
      "fn g(o: One, b: bool): One { return o; }\n"
      "fn h(p: P): P { let q: P = p; return q; }\n"
      "fn k(p: P): i64 { return f(p); }\n");
  EXPECT_IR_EQ(r.ir,
               "function make\n"
               "function f\n"
               "  block entry\n"
               "    alloca -> 1\n"
               "    arg -> 2 0\n"
               "    load -> 3 v2\n"
               "    store v1,v3\n"
               "    gep -> 4 v2,8\n"
               "    load -> 5 v4\n"
               "    gep -> 6 v1,8\n"
               "    store v6,v5\n"
               "    alloca -> 7\n"
               "    lifetime.start v7\n"
               "    gep -> 8 v1,0\n"
               "    load -> 9 v8\n"
               "    call -> 10 make,v7,v9\n"
               "    gep -> 11 v7,8\n"
               "    load -> 12 v11\n"
               "    ret v12\n"
               "function g\n"
               "  block entry\n"
               "    alloca -> 1\n"
               "    arg -> 2 0\n"
               "    store v1,v2\n"
               "    alloca -> 3\n"
               "    arg -> 4 1\n"
               "    and -> 5 v4,255\n"
               "    cmp_ne -> 6 v5,0\n"
               "    cast -> 7 v6\n"
               "    store v3,v7\n"
               "    load -> 8 v1\n"
               "    ret v8\n"
               "function h\n"
               "  block entry\n"
               "    arg -> 1 0\n"
               "    alloca -> 2\n"
               "    arg -> 3 1\n"
               "    load -> 4 v3\n"
               "    store v2,v4\n"
               "    gep -> 5 v3,8\n"
               "    load -> 6 v5\n"
               "    gep -> 7 v2,8\n"
               "    store v7,v6\n"
               "    alloca -> 8\n"
               "    load -> 9 v2\n"
               "    store v8,v9\n"
               "    gep -> 10 v2,8\n"
               "    load -> 11 v10\n"
               "    gep -> 12 v8,8\n"
               "    store v12,v11\n"
               "    load -> 13 v8\n"
               "    store v1,v13\n"
               "    gep -> 14 v8,8\n"
               "    load -> 15 v14\n"
               "    gep -> 16 v1,8\n"
               "    store v16,v15\n"
               "    ret v1\n"
               "function k\n"
               "  block entry\n"
               "    alloca -> 1\n"
               "    arg -> 2 0\n"
               "    load -> 3 v2\n"
               "    store v1,v3\n"
               "    gep -> 4 v2,8\n"
               "    load -> 5 v4\n"
               "    gep -> 6 v1,8\n"
               "    store v6,v5\n"
               "    alloca -> 7\n"
               "    lifetime.start v7\n"
               "    load -> 8 v1\n"
               "    store v7,v8\n"
               "    gep -> 9 v1,8\n"
               "    load -> 10 v9\n"
               "    gep -> 11 v7,8\n"
               "    store v11,v10\n"
               "    call -> 12 f,v7\n"
               "    lifetime.end v7\n"
               "    ret v12\n");
  // The IR signatures are those of the calls: (parameter types, result).
  struct row {
    const char* name;
    std::vector<ir_type_kind> params;
    ir_type_kind result;
  } rows[] = {
      {"make", {IR_TYPE_PTR, IR_TYPE_I64}, IR_TYPE_PTR},
      {"f", {IR_TYPE_PTR}, IR_TYPE_I64},
      {"g", {IR_TYPE_I64, IR_TYPE_BOOL}, IR_TYPE_I64},
      {"h", {IR_TYPE_PTR, IR_TYPE_PTR}, IR_TYPE_PTR},
  };
  for (const row& want : rows) {
    ir_function* fn = function(want.name);
    ASSERT_NE(fn, nullptr) << want.name;
    // Asserted before the loop, which would otherwise ask for parameters that the function does
    // not have.
    ASSERT_EQ(ir_function_param_count(fn), want.params.size()) << want.name;
    for (u32 i = 0; i < want.params.size(); ++i)
      EXPECT_EQ(ir_function_get_parameter(fn, i)->type.kind, want.params[i]) << want.name << " " << i;
    EXPECT_EQ(fn->return_type.kind, want.result) << want.name;
  }
}

// A struct of more than 16 words is copied by a loop over its words, so
// the code does not grow with the struct.
TEST_F(B64Parser, LargeStructsAreCopiedByALoop) {
  std::string fields;
  // Seventeen words is one more than is copied word by word, so this is the smallest struct that
  // gets the loop.
  for (int i = 0; i < 17; ++i) fields += "a" + std::to_string(i) + ": i64; ";
  test::frontend_result r = build_ok("struct Big { " + fields + "}\nfn k(b: Big): i64 { return b.a16; }\n");
  // v3 is the byte offset: 0 when coming from entry, then the v7 of the round before. The test
  // stands at the bottom and compares the next offset with the size, 17 * 8 = 136, so offsets 0 to
  // 128 are copied in 17 rounds. Field a16 is the last word, at 16 * 8 = 128.
  EXPECT_IR_EQ(r.ir,
               "function k\n"
               "  block entry\n"
               "    alloca -> 1\n"
               "    arg -> 2 0\n"
               "    br copy_loop_1\n"
               "  block copy_loop_1\n"
               "    phi -> 3 0,entry,v7,copy_loop_1\n"
               "    gep -> 4 v2,v3\n"
               "    load -> 5 v4\n"
               "    gep -> 6 v1,v3\n"
               "    store v6,v5\n"
               "    add -> 7 v3,8\n"
               "    cmp_lt -> 8 v7,136\n"
               "    brcond v8,copy_loop_1,copy_end_2\n"
               "  block copy_end_2\n"
               "    gep -> 9 v1,128\n"
               "    load -> 10 v9\n"
               "    ret v10\n");
}

TEST_F(B64Parser, MemberAccessWithDotOnAPointerIsReported) {
  test::frontend_result r = build("struct P { a: i64; b: i64; } fn f(q: *P): i64 { return q.b; }");
  // Column 57 is the dot, not the name before it or the member after it.
  EXPECT_EQ(r.messages, strings{"1:57: member access with '.' on a pointer, use '->'"});
  EXPECT_EQ(r.status.code, static_cast<u32>(STATUS_REPORTED));
}

TEST_F(B64Parser, MemberAccessWithArrowOnAStructValueIsReported) {
  // A struct value's first word is no address.
  test::frontend_result r = build("struct P { a: i64; b: i64; } var g: P; fn f(): i64 { let s: P; return s->b + g->a; }");
  // Both uses are reported in one run, the local s and the global g, so the first one does not
  // stop the expression.
  EXPECT_EQ(r.messages, (strings{"1:72: member access with '->' on a struct value, use '.'",
                                 "1:79: member access with '->' on a struct value, use '.'"}));
  EXPECT_EQ(r.status.code, static_cast<u32>(STATUS_REPORTED));
}

TEST_F(B64Parser, AddressOfVariablesAndGlobalsIsAPointer) {
  // A bool variable lives in a whole word, so its address can be taken as a *i64. The operand of &
  // is first read like any other expression, which leaves the load (and for b the comparison) in
  // the IR; what gets stored is the address of the slot.
  test::frontend_result r = build_ok("var g: i64 = 1; fn f(): *i64 { let b: bool = 1; let p: *i64 = &b; p = &g; return p; }");
  // p's slot takes b's slot's address, then g's.
  EXPECT_TRUE(test::ir_contains(r.ir, "alloca -> 1\n    store v1,1\n    alloca -> 2\n    load -> 3 v1\n    cmp_ne -> 4 v3,0\n"
                                      "    store v2,v1\n"))
      << r.ir;
  // Starts with the line that ended the piece above, which ties the two in order: first the
  // address of b, then the address of g.
  EXPECT_TRUE(test::ir_contains(r.ir, "    store v2,v1\n    load -> 5 v2\n    load -> 6 @g\n    store v2,@g\n"))
      << r.ir;
}

TEST_F(B64Parser, CallsPassWordsAndAtMost64Arguments) {
  std::string args;
  std::string params;
  // Makes 65 arguments with the values 0 to 64, and a declaration of h with as many parameters, so
  // that the number of arguments matches.
  for (int i = 0; i < 65; ++i) {
    args += (i ? "," : "") + std::to_string(i);
    params += (i ? ", p" : "p") + std::to_string(i) + ": i64";
  }
  test::frontend_result r = build_ok("extern fn g(x: i64): i64;\nextern fn h(" + params +
                                     "): i64;\nfn f(a: i64): i64 { g(a < 2); return h(" + args + "); }");
  std::string expected_call = "call -> 7 h";
  for (int i = 0; i < 64; ++i) expected_call += "," + std::to_string(i);
  // The comparison is widened by a cast before the call, because g takes an i64.
  EXPECT_TRUE(test::ir_contains(r.ir, "    cmp_lt -> 4 v3,2\n    cast -> 5 v4\n    call -> 6 g,v5\n")) << r.ir;
  EXPECT_TRUE(test::ir_contains(r.ir, "    call -> 7 h,0,1,"));
  std::smatch call;
  // The pattern accepts any temporary number and takes the rest of the line, which ends with the
  // last argument.
  ASSERT_TRUE(std::regex_search(r.ir, call, std::regex(R"(call -> \d+ h,[^\n]*)"))) << r.ir;
  const std::string call_line = call.str();
  // Arguments count from 0, so a last value of 63 means that 64 were passed and the 65th was left
  // out.
  EXPECT_EQ(call_line.substr(call_line.rfind(',') + 1), "63");
}

TEST_F(B64Parser, CastEmitsOneConversion) {
  // Only v2 and v6 come from the casts in the source. v3 widens the bool to the word that its slot
  // holds, and v5 turns the loaded word back into a bool by comparing it with 0.
  test::frontend_result r = build_ok("fn f(): i64 { let b: bool = cast<bool>(5); return cast<i64>(b); }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    cast -> 2 5\n"
            "    cast -> 3 v2\n"
            "    store v1,v3\n"
            "    load -> 4 v1\n"
            "    cmp_ne -> 5 v4,0\n"
            "    cast -> 6 v5\n"
            "    ret v6\n");
}

TEST_F(B64Parser, ExternThenDefinitionSharesOneFunction) {
  // A declaration may come before the definition and again after it. All three name the same
  // function, so the module holds f once, with the body, followed by puts, which has none.
  test::frontend_result r = build_ok(
      "extern fn f(a: i64): i64;\n"
      "fn f(a: i64): i64 { return a; }\n"
      "extern fn f(a: i64): i64;\n"
      "extern fn puts(s: *i64): i64;\n");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    arg -> 2 0\n"
            "    store v1,v2\n"
            "    load -> 3 v1\n"
            "    ret v3\n"
            "function puts\n");
  // One parameter, not one for each time that f was declared.
  EXPECT_EQ(ir_function_param_count(function("f")), 1u);
  EXPECT_EQ(ir_module_function_count(&module_), 2u);
}

TEST_F(B64Parser, SecondGlobalOfOneNameIsReported) {
  test::frontend_result r = build("var g: i64 = 1;\nvar g: i64 = 2;\nfn main(): i64 { return g; }");
  // The report points at the second name, in column 5 of its line, not at the var in front of it.
  EXPECT_EQ(r.messages, strings{"2:5: redefinition of global 'g'"});
  EXPECT_EQ(r.status.code, static_cast<u32>(STATUS_REPORTED));
}

TEST_F(B64Parser, SecondDefinitionIsReportedAndSkipped) {
  test::frontend_result r = build("fn f(): i64 { return 1; }\nfn f(): i64 { return 2; }\nfn g(): i64 { return 3; }");
  EXPECT_EQ(r.messages, strings{"2:4: redefinition of function 'f'"});
  EXPECT_EQ(r.status.code, static_cast<u32>(STATUS_REPORTED));
  // The module must stay valid after the refused definition, and g after it must still be
  // compiled.
  EXPECT_TRUE(comp_status_is_ok(&r.verify));
  EXPECT_NE(r.ir.find("function g\n  block entry\n    ret 3\n"), std::string::npos);
}

TEST_F(B64Parser, DefinitionDifferingFromItsDeclarationIsReported) {
  test::frontend_result r = build("extern fn f(a: i64, b: i64): i64;\nfn f(a: i64): i64 { return a; }");
  // Here the number of parameters differs, two against one. The report stands at the name in the
  // definition, since the declaration was accepted first.
  EXPECT_EQ(r.messages, strings{"2:4: definition of 'f' does not match its extern declaration"});
}

TEST_F(B64Parser, GlobalInitializersAreEvaluatedAtCompileTime) {
  struct row {
    const char* decl;
    const char* name;
    const char* image;
  };
  // The images are written lowest byte first: 42 is 0x2a, so m starts with "2a". Division rounds
  // toward zero: 7 / -2 is -3 (fd) and leaves the remainder 1. 1 << 64 takes its count modulo 64
  // and stays 1. "- ~ !0" works from the inside out: 1, then -2, then 2. 'A' + true is 65 + 1, or
  // 0x42. A bool fills 8 bytes, and a number given to a struct sets its first word and leaves the
  // rest 0.
  const row rows[] = {
      {"var n: i64;", "n", "0000000000000000"},
      {"var b: bool = 1;", "b", "0100000000000000"},
      {"const c: i64 = -1;", "c", "ffffffffffffffff"},
      {"var a: i64 = 6; var m: i64 = a * 7;", "m", "2a00000000000000"},
      {"var s1: i64 = 1 << 64;", "s1", "0100000000000000"},
      {"var s2: i64 = -8 >> 1;", "s2", "fcffffffffffffff"},
      {"var d1: i64 = 7 / -2;", "d1", "fdffffffffffffff"},
      {"var r1: i64 = 7 % -2;", "r1", "0100000000000000"},
      {"var p: i64 = 1 << 2 + 3;", "p", "2000000000000000"},
      {"var mn: i64 = (-9223372036854775807 - 1) / -1;", "mn", "0000000000000080"},
      {"var mr: i64 = (-9223372036854775807 - 1) % -1;", "mr", "0000000000000000"},
      {"var lg: i64 = 2 && 3 || 0;", "lg", "0100000000000000"},
      {"var un: i64 = - ~ !0;", "un", "0200000000000000"},
      {"var ch: i64 = 'A' + true;", "ch", "4200000000000000"},
      {"struct S { x: i64; y: i64; } var st: S = 9;", "st", "09000000000000000000000000000000"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    test::frontend_result res = build_ok(r.decl);
    ir_global* g = global(r.name);
    ASSERT_NE(g, nullptr) << r.decl;
    EXPECT_EQ(image_hex(g), r.image) << r.decl;
  }
  // Reads the module of the last row, which the loop leaves in place because it resets only at the
  // start of a round.
  ir_global* c = global("st");
  EXPECT_EQ(c->is_constant, 0u);
}

TEST_F(B64Parser, ConstGlobalIsReadOnly) {
  build_ok("const c: i64 = 3; var v: i64 = c;");
  // const makes the global read-only, but its value may still be used in a later initializer: v
  // takes the 3 and stays writable.
  EXPECT_EQ(global("c")->is_constant, 1u);
  EXPECT_EQ(global("v")->is_constant, 0u);
  EXPECT_EQ(image_hex(global("v")), "0300000000000000");
}

TEST_F(B64Parser, StringLiteralsBecomeLocalConstantGlobals) {
  test::frontend_result r = build_ok("fn f(): *i64 { let a: *i64 = \"hi\\n\"; return \"x\"; }");
  std::vector<ir_global*> literals;
  // This source declares no global, so each one in the module comes from a literal, in the order
  // of the text.
  for (u64 i = 0; i < ir_module_global_count(&module_); ++i) literals.push_back(ir_module_global_at(&module_, i));
  ASSERT_EQ(literals.size(), 2u);
  std::string first(literals[0]->name.data, literals[0]->name.length);
  std::string second(literals[1]->name.data, literals[1]->name.length);
  ASSERT_EQ(first.rfind(".b64.str.", 0), 0u);
  // The prefix ".b64.str." has 9 characters, and the number follows. It is read from the first
  // name instead of being expected as 0, because the numbering runs through the whole process and
  // other tests may have used literals before.
  u32 n = static_cast<u32>(std::stoul(first.substr(9)));
  EXPECT_EQ(second, ".b64.str." + std::to_string(n + 1));
  // The escape is already decoded and the length leaves out any closing zero: three bytes, 'h',
  // 'i' and the newline.
  EXPECT_EQ(std::string(literals[0]->string_bytes.data, literals[0]->string_bytes.length), "hi\n");
  EXPECT_EQ(literals[0]->is_string_literal, 1u);
  EXPECT_EQ(literals[0]->is_constant, 1u);
  EXPECT_EQ(literals[0]->is_internal, 1u);
  EXPECT_EQ(literals[0]->value_type.kind, static_cast<u32>(IR_TYPE_PTR));
  EXPECT_TRUE(test::ir_contains(r.ir, "alloca -> 1\n    store v1,@" + first + "\n")) << r.ir;

  // A later compile in the same process continues the numbering.
  TearDown();
  SetUp();
  build_ok("fn g(): *i64 { return \"y\"; }");
  ir_global* later = ir_module_global_at(&module_, 0);
  EXPECT_EQ(std::string(later->name.data, later->name.length), ".b64.str." + std::to_string(n + 2));
}

TEST_F(B64Parser, ScopesReuseSlotsInsteadOfShadowing) {
  test::frontend_result r =
      build_ok("fn f(): i64 { let x: i64 = 1; { let x: bool = 0; x = 2; } let y: i64 = x; return y; }");
  // One slot for x (i64), one for y.
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,1\n"
            "    store v1,0\n"
            "    load -> 2 v1\n"
            "    store v1,2\n"
            "    alloca -> 3\n"
            "    load -> 4 v1\n"
            "    store v3,v4\n"
            "    load -> 5 v3\n"
            "    ret v5\n");
}

TEST_F(B64Parser, ANameDeclaredAgainAfterItsBlockGetsANewSlot) {
  // The first t is out of scope when its block closes, so the second gets a slot and a type of its
  // own. As a bool it stores 2 as 1, where the i64 slot would have kept the 2.
  test::frontend_result r = build_ok("fn f(): i64 { { let t: i64 = 1; } { let t: bool = 2; } return 0; }");
  EXPECT_IR_EQ(r.ir,
            "function f\n"
            "  block entry\n"
            "    alloca -> 1\n"
            "    store v1,1\n"
            "    alloca -> 2\n"
            "    store v2,1\n"
            "    ret 0\n");
  // The bool's own slot: a whole word, as every B64 value's.
  ir_instruction* second = ir_block_instruction_at(ir_function_block_at(function("f"), 0), 2);
  EXPECT_EQ(second->opcode, static_cast<u32>(IR_OP_ALLOCA));
  EXPECT_EQ(second->result_type.kind, static_cast<u32>(IR_TYPE_I64));
}

TEST_F(B64Parser, TypedefsAliasTypes) {
  // The type comes before the new name, as in C. The alias must act as bool both when a value is
  // stored and in sizeof.
  test::frontend_result r = build_ok("typedef bool flag; fn f(): i64 { let a: flag = 7; return sizeof(flag); }");
  // 7 stored as a bool is 1; sizeof(flag) is a bool's size.
  EXPECT_IR_EQ(r.ir, "function f\n  block entry\n    alloca -> 1\n    store v1,1\n    ret 1\n");
}

TEST_F(B64Parser, EmptySourcesGiveAnEmptyModule) {
  // Lone semicolons and comments are accepted between declarations and leave nothing behind.
  for (const char* text : {"", ";;", "// nothing\n"}) {
    TearDown();
    SetUp();
    test::frontend_result r = build_ok(text);
    EXPECT_IR_EQ(r.ir, "");
    EXPECT_EQ(ir_module_function_count(&module_), 0u);
  }
}

TEST_F(B64Parser, NullArgumentsAreRefused) {
  comp_status s;
  // A null source is refused before any work starts: the status message names the function, and
  // neither the sink nor the module is touched.
  s = b64_frontend_build_ir(&s, nullptr, &sink_, &module_);
  EXPECT_EQ(s.code, static_cast<u32>(STATUS_INVALID_ARGUMENT));
  EXPECT_EQ(std::string(s.message.data, s.message.length), "b64_frontend_build_ir");
  EXPECT_EQ(sink_.records.count, 0u);
  EXPECT_EQ(ir_module_function_count(&module_), 0u);
}

TEST_F(B64Parser, LexerErrorAloneLeavesTheStatusOk) {
  test::frontend_result r = build("fn f(): i64 {\n  return 'a; }");
  // The status follows the parser's own errors, so a caller that wants to know whether the source
  // was clean has to look at the sink as well.
  EXPECT_TRUE(comp_status_is_ok(&r.status));
  EXPECT_EQ(r.messages, strings{"2:10: unterminated char literal"});
  // The broken literal still has the value of its character, 'a' = 97, so the return compiles.
  EXPECT_NE(r.ir.find("ret 97"), std::string::npos);
  EXPECT_EQ(r.categories, strings{"frontend/b64_lexer"});
}

TEST_F(B64Parser, ErrorsAreReportedWithPositionsAndParsingGoesOn) {
  // Rows marked `first` check only the first report: the parser then goes on
  // token by token and reports what follows as well.
  struct row {
    const char* source;
    strings messages;
    // False unless a row sets it, and then the messages must match in number as well as in text.
    bool first = false;
  };
  // Each message is line:column and the text, both counted from 1. A brace missing at the end of a
  // function is reported at 1:1, where the function starts, while an inner block left open is
  // reported where the text ends, in column 27. "0 && (1 / 0)" is refused although the 0 already
  // decides the result. After a bad declaration the parser goes on with the next one, so in the
  // long row g may use the x and y that were declared with let and gets no further report.
  const row rows[] = {
      {"fn f(): i64 { return y; }", {"1:22: undefined identifier 'y'"}},
      {"fn f(): i64 { let x: i64; (x + 1) = 2; return x; }", {"1:35: left side of assignment is not assignable"}},
      {"fn f(): i64 { let x = 5; return 0; }", {"1:21: expected ':', got '='"}},
      {"fn f(): i64 { let x: i64; let y: i64; x = 1 y = 2; return x; }", {"1:45: expected ';', got 'y'"}},
      {"fn f(): i64 { const c: i64; return c; }", {"1:21: const requires initializer"}},
      {"fn f(): i64 { break; }", {"1:15: break outside loop"}},
      {"fn f(): i64 { continue; }", {"1:15: continue outside loop"}},
      {"fn f(): i64 { let 5: i64; }", {"1:19: expected variable name"}},
      {"fn f(): i64 { let x: Q; return 0; }", {"1:22: unknown type name 'Q'"}},
      // One fault at one token is said once.
      {"fn f(): i64 { let x: 5; return 0; }", {"1:22: expected type (i64, bool, void, *type, or struct name)"}},
      {"fn f() { return 0; }",
       {"1:8: expected ':' and the return type after the parameters (': void' returns nothing), got '{'"}},
      {"extern fn g(a: i64);\nfn f(): i64 { return 0; }",
       {"1:20: expected ':' and the return type after the parameters (': void' returns nothing), got ';'"}},
      {"fn f(): i64 { return ); }", {"1:22: unexpected token in expression"}},
      {"fn f(): i64 { return cast(5); }", {"1:26: expected '<', got '('"}},
      {"struct P { a: i64; } fn f(p: P): i64 { return p.; }", {"1:48: expected member name after '.'"}},
      {"fn f(q: *i64): i64 { return q->; }", {"1:30: expected member name after '->'"}},
      // A function left open is reported at its line, a block inside it
      // where the text ends.
      {"fn f(): i64 { return 1;", {"1:1: missing '}' at the end of function 'f'"}},
      {"fn f(): i64 { { return 1; }", {"1:1: missing '}' at the end of function 'f'"}},
      {"fn f(): i64 { { return 1; ",
       {"1:27: expected '}', got end of file", "1:1: missing '}' at the end of function 'f'"}},
      // A token that begins no declaration is reported once, and what it
      // begins is skipped.
      {"let x: i64;", {"1:1: a global variable is declared with 'var', not 'let'"}},
      {"let x: i64 = 1;\nlet y: i64;\nfunc main(): i64 { var z: i64 = 1; return z; }\nfn g(): i64 { return x + y; }\n}",
       {"1:1: a global variable is declared with 'var', not 'let'",
        "2:1: a global variable is declared with 'var', not 'let'",
        "3:1: expected a declaration (fn, extern fn, struct, var, const or typedef), got 'func'", "5:1: expected a declaration (fn, extern fn, struct, var, const or typedef), got '}'"}},
      {"extern fn 5;", {"1:11: expected function name"}},
      {"var 5: i64;", {"1:5: expected variable name"}},
      {"extern 5;", {"1:8: expected 'fn', got '5'"}},
      {"fn (): i64 { }", {"1:4: expected function name"}, true},
      {"fn f(5): i64 { return 0; }", {"1:6: expected param"}, true},
      {"extern fn f(5): i64;", {"1:13: expected param name"}, true},
      {"fn f(): i64 return 0;", {"1:13: expected '{', got 'return'"}, true},
      {"struct { }", {"1:8: expected struct name", "1:10: expected a declaration (fn, extern fn, struct, var, const or typedef), got '}'"}},
      {"typedef i64 ;", {"1:13: expected typedef name"}},
      {"const c: i64;", {"1:7: const global requires initializer"}},
      {"var b: i64 = z;", {"1:14: global initializer requires a compile-time integer expression"}},
      {"var b: i64 = ;", {"1:14: expected constant integer expression"}},
      {"var x: i64 = 0 && (1 / 0);", {"1:22: division by zero in global initializer"}},
      {"var x: i64 = 5 % 0;", {"1:16: division by zero in global initializer"}},
      {"var v: void;", {"1:8: void is not a value type"}},
      {"fn f(): i64 { let v: void; return 0; }", {"1:22: void is not a value type"}},
      {"typedef void nothing; fn f(a: nothing): i64 { return 0; }", {"1:31: void is not a value type"}},
      {"fn f(): i64 { return cast<void>(1); }", {"1:22: cannot cast to void"}},
      {"fn f(): i64 { { let t: i64 = 1; } return t; }", {"1:42: undefined identifier 't'"}},
      // Values as their types allow, each fault said once.
      {"fn f(): i64 { let p: *i64 = &5; return 0; }", {"1:29: expression is not addressable '5'"}},
      {"fn g(): i64 { return 1; } fn f(): *i64 { return &g(); }",
       {"1:49: expression is not addressable 'g()'"}},
      {"fn f(): void { return 1 + 2; }", {"1:23: a void function returns no value 'f'"}},
      {"fn v(): void { } fn f(): i64 { return v() * 2; }", {"1:39: a call of a void function gives no value 'v'"}},
      {"var a: i64 = 1 + a;", {"1:18: a global's initializer names the global itself 'a'"}},
      {"fn f(x: i64): i64 { x ^= 1; return x; }", {"1:23: B64 has no '^=' operator (write x = x ^ 1)"}},
      {"struct P { a: i64; } fn f(p: P): i64 { return -p; }",
       {"1:48: a struct value is not a word (use one of its members) 'p'"}},
      {"struct P { a: i64; } struct Q { a: i64; } fn f(q: Q): P { return q; }",
       {"1:66: expected a value of struct 'P', got 'q'"}},
      // An undefined name is not refused again as the place it names.
      {"fn f(): i64 { x = 1 }", {"1:15: undefined identifier 'x'", "1:21: expected ';', got '}'"}},
      {"fn f(): i64 { let total: i64 = 0; totl = 5; return total; }", {"1:35: undefined identifier 'totl'"}},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    test::frontend_result res = build(r.source);
    if (r.first) {
      // Checked before the resize, which would otherwise fill a list that is too short with empty
      // strings and hide the real count.
      ASSERT_GE(res.messages.size(), r.messages.size()) << r.source;
      res.messages.resize(r.messages.size());
    }
    EXPECT_EQ(res.messages, r.messages) << r.source;
    // Runs over the categories of all reports, also those whose messages were cut off for a
    // `first` row.
    for (const std::string& c : res.categories) EXPECT_EQ(c, "frontend/b64_parser") << r.source;
    if (r.messages.empty()) {
      EXPECT_TRUE(comp_status_is_ok(&res.status)) << r.source;
    } else {
      EXPECT_EQ(res.status.code, static_cast<u32>(STATUS_REPORTED)) << r.source;
      // The status carries one fixed text whatever went wrong; the details are only in the sink.
      EXPECT_EQ(std::string(res.status.message.data, res.status.message.length), "b64 parse had errors");
    }
  }
}

TEST_F(B64Parser, DeepNestingIsReportedNotRecursedInto) {
  struct row {
    std::string source;
    std::string message;
  };
  // One constant wrapped in 5000 pairs of brackets, used both in a function body and in a global
  // initializer.
  const std::string parens = std::string(5000, '(') + "1" + std::string(5000, ')');
  // Each row nests in another way: brackets, unary minus, brackets in an initializer, blocks, and
  // assignments. "x = x = 1" groups from the right, so each of the 3000 "x = " goes one level
  // deeper.
  const row rows[] = {
      {"fn f(): i64 { return " + parens + "; }", "expression nested too deeply"},
      {"fn f(): i64 { return " + std::string(5000, '-') + "1; }", "expression nested too deeply"},
      {"var g: i64 = " + parens + ";", "expression nested too deeply"},
      {"fn f(): i64 { " + std::string(5000, '{') + std::string(5000, '}') + " return 1; }",
       "statements nested too deeply"},
      {"fn f(): i64 { let x: i64; " + [] {
         std::string s;
         for (int i = 0; i < 3000; ++i) s += "x = ";
         return s;
       }() + "1; return x; }",
       "expression nested too deeply"},
  };
  for (const row& r : rows) {
    TearDown();
    SetUp();
    test::frontend_result res = build(r.source);
    // Exactly one report: when the limit is reached thousands of levels down, the levels above
    // must not each add their own, such as a missing bracket.
    ASSERT_EQ(res.messages.size(), 1u) << r.source.substr(0, 40) << " " << res.messages.front();
    // Searches inside the message because it starts with a position, which these rows do not fix.
    EXPECT_NE(res.messages[0].find(r.message), std::string::npos) << res.messages[0];
    EXPECT_EQ(res.status.code, static_cast<u32>(STATUS_REPORTED));
  }
}

TEST_F(B64Parser, LongElseIfChainsAndPointerChainsNeedNoNesting) {
  std::string chain = "fn f(x: i64): i64 { if x == 0 { return 0; }";
  // Adds 1999 branches to the first. Each "else if" continues the same chain, so its length must
  // not count against the nesting limit that the deep sources above run into.
  for (int i = 1; i < 2000; ++i) chain += " else if x == " + std::to_string(i) + " { return " + std::to_string(i) + "; }";
  chain += " else { return 9; } }";
  // The 3000 stars of one pointer type are likewise no nesting.
  chain += " fn g(p: " + std::string(3000, '*') + "i64): i64 { return 0; }";
  test::frontend_result r = build_ok(chain);
  // The first if takes the block numbers 1 to 3. Its branches all return, yet the end block is
  // there and gets the "ret 0" that closes an i64 function.
  EXPECT_NE(r.ir.find("block if_end_3\n    ret 0\n"), std::string::npos);
}

}  // namespace
}  // namespace korvex
