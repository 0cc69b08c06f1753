// AST lowering: storage sizes, constant folding and global images; then
// whole functions checked through their IR text, the verifier and the
// diagnostics they report.
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "ast_lowering_test_support.h"
#include "ir/ir_canonical.h"
#include "test_status.h"

namespace korvex {
namespace {

using test::ast_fixture;

// Each test builds a small tree with its own ast_fixture, then either calls one lowering helper
// directly or runs f.lower() over the whole unit. All trees have to be in place before lower(),
// which fills the fixture's module and diagnostic sink; ir_text(), verifies(), diagnostics() and
// fn() then read those. Errors in the lowered program land in the sink while lower() still returns
// an ok status, so the tests check both. Many expected strings spell out block and value numbers,
// so a change in the order in which lowering hands out numbers shows up here.
constexpr ast_builtin_code I8 = AST_BUILTIN_I8, I32 = AST_BUILTIN_I32, I64 = AST_BUILTIN_I64, U8 = AST_BUILTIN_U8,
                           F64 = AST_BUILTIN_F64, BOOL = AST_BUILTIN_BOOL, VOID = AST_BUILTIN_VOID;

// The message is a data pointer with a length, so the copy goes by the length and does not look
// for a terminator.
std::string status_text(const comp_status& s) { return std::string(s.message.data, s.message.length); }

// The search resumes one character after the start of the last match, so overlapping matches
// count: "aa" occurs twice in "aaa". A longer name with the same beginning counts too, as "block
// while_cond_1" would match "block while_cond_10".
u64 count_of(const std::string& text, const std::string& what) {
  u64 n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- storage sizes and types ----------------------------------------------

TEST(AstLoweringTypes, StorageSizesOfAstTypes) {
  ast_fixture f;
  // N is a real constant of the unit with the value 10, so the row that counts an array by N gets
  // its 0 because the size walk does not look the name up, not because N is absent.
  ast_decl* n = f.constant("N", nullptr, f.lit(10));
  (void)n;
  // Record sizes include padding: i8 then i64 puts the second member at offset 8 and ends at 16,
  // and i32 then i8 uses 5 bytes and is rounded up to 8. Members of alignment 1 need none, so 1 +
  // 3 stays 4.
  struct row {
    const char* what;
    ast_type* type;
    u64 size;
  } rows[] = {
      {"i8 then i64", f.record({f.builtin(I8), f.builtin(I64)}), 16},
      {"i32 then i8", f.record({f.builtin(I32), f.builtin(I8)}), 8},
      {"empty record", f.record({}), 0},
      {"i8 then array of three i8", f.record({f.builtin(I8), f.array(f.builtin(I8), f.lit(3))}), 4},
      {"array of 10 i32", f.array(f.builtin(I32), f.lit(10)), 40},
      {"array counted by a named constant", f.array(f.builtin(I32), f.name("N")), 0},
      {"pointer", f.pointer(f.builtin(I8)), 8},
      {"named i32 without declaration", f.named("i32"), 8},
      {"null", nullptr, 0},
  };
  for (const row& r : rows) EXPECT_EQ(ast_lower_type_spec_storage_size(&f.unit, r.type), r.size) << r.what;
  // Once the unit declares something named "i32", the name maps to i32.
  f.var("i32", f.builtin(I64), nullptr);
  // The variable declared above has type i64, yet the size is 4: the declaration only has to
  // exist, and the size follows from the built-in name. The same lookup gave 8 in the table,
  // before the declaration was added.
  EXPECT_EQ(ast_lower_type_spec_storage_size(&f.unit, f.named("i32")), 4u);
}

// S has one member whose type is S again by name, so a walk that followed names without a limit
// would never come back. Returning from the call is the whole test.
TEST(AstLoweringTypes, SelfContainingStructStopsSizeWalk) {
  ast_fixture f;
  ast_decl* s = f.decl(AST_DECL_STRUCT, "S");
  ast_entry member{};
  member.type = f.named("S");
  comp_status st{};
  // A struct keeps its members in the same parameters vector that a function uses for its
  // parameters. The push is asserted because without the member there is no cycle to test.
  ASSERT_OK(vector_push(&st, &s->parameters, &member));
  // Terminates; the value for such a cycle is not meaningful.
  (void)ast_lower_type_spec_storage_size(&f.unit, f.named("S"));
}

// U8 and I8 share the kind IR_TYPE_I8 and differ only in is_signed, so code that looks at the kind
// alone cannot tell them apart. An unknown built-in code and an unknown name both fall back to an
// unsigned 64-bit pointer, while a null type becomes void.
TEST(AstLoweringTypes, TypeMapping) {
  ast_fixture f;
  struct row {
    ast_type* spec;
    ir_type type;
  } rows[] = {
      {f.builtin(I8), {IR_TYPE_I8, 8, 1}},     {f.builtin(U8), {IR_TYPE_I8, 8, 0}},
      {f.builtin(AST_BUILTIN_U64), {IR_TYPE_I64, 64, 0}},   {f.builtin(F64), {IR_TYPE_F64, 64, 1}},
      {f.builtin(BOOL), {IR_TYPE_BOOL, 1, 0}}, {f.builtin(VOID), {IR_TYPE_VOID, 0, 0}},
      {f.builtin(static_cast<ast_builtin_code>(99)), {IR_TYPE_PTR, 64, 0}},   {f.named("i64"), {IR_TYPE_I64, 64, 1}},
      {f.named("thing"), {IR_TYPE_PTR, 64, 0}}, {nullptr, {IR_TYPE_VOID, 0, 0}},
      {f.pointer(f.builtin(I8)), {IR_TYPE_PTR, 64, 0}},
  };
  for (const row& r : rows) {
    // Nothing is stored in got before the call, so the helper itself has to set all three fields
    // compared below, on the fallback paths as well.
    ir_type got;
    ast_lower_ir_type_from_spec(&got, r.spec);
    EXPECT_EQ(got.kind, r.type.kind);
    EXPECT_EQ(got.bits, r.type.bits);
    EXPECT_EQ(got.is_signed, r.type.is_signed);
  }
}

// x has no declared type, so its type comes from its initializer, which is x again. The inference
// has to give up at some point, and the answer it then settles on is i64.
TEST(AstLoweringTypes, SelfReferringInitializerInferenceTerminates) {
  ast_fixture f;
  f.var("x", nullptr, f.name("x"));
  ir_type t;
  ast_lower_infer_expr_type(&t, &f.unit, f.name("x"));
  EXPECT_EQ(t.kind, IR_TYPE_I64);
}

// ---- constant evaluation ----------------------------------------------------

TEST(AstLoweringConst, FoldsOperatorsAndReportsErrors) {
  ast_fixture f;
  // These four declarations feed the table. SELF refers to itself and must run into the recursion
  // limit. v and w differ in having a type, which makes their sizeof 4 and 8. v is still refused
  // as a constant although its initializer is a literal, because only constants may be folded by
  // name.
  f.constant("SELF", nullptr, f.name("SELF"));
  f.var("v", f.builtin(I32), f.lit(1));
  f.var("w", nullptr, f.lit(1));
  f.constant("K", nullptr, f.lit(7));
  // The quotient of this value and -1 does not fit in an i64, and plain C++ arithmetic on it is
  // undefined. The folder therefore needs its own handling, and the rows fix the results: quotient
  // and negation wrap back to kMin, and the remainder is 0.
  constexpr i64 kMin = std::numeric_limits<i64>::min();
  struct row {
    const char* what;
    ast_expr* e;
    // This is the folded i64 before it is fitted to any target type. A cast to i8 thus leaves 300
    // as it is; the cut to one byte happens only when a global's image is written, as the globals
    // test shows with 0x2C.
    i64 value;
    const char* error;  // null: success
  } rows[] = {
      {"shift left by 64 takes the count mod 64", f.bin(AST_BINARY_SHL, f.lit(1), f.lit(64)), 1, nullptr},
      {"arithmetic shift right", f.bin(AST_BINARY_SHR, f.lit(-8), f.lit(1)), -4, nullptr},
      {"remainder takes the dividend's sign", f.bin(AST_BINARY_REM, f.lit(-7), f.lit(2)), -1, nullptr},
      {"signed compare", f.bin(AST_BINARY_LT, f.lit(-1), f.lit(0)), 1, nullptr},
      {"named constant", f.bin(AST_BINARY_MUL, f.name("K"), f.lit(3)), 21, nullptr},
      {"character literal", f.chr(65), 65, nullptr},
      {"cast does not truncate", f.cast(f.builtin(I8), f.lit(300)), 300, nullptr},
      {"most negative divided by -1 wraps", f.bin(AST_BINARY_DIV, f.lit(kMin), f.lit(-1)), kMin, nullptr},
      {"its remainder is 0", f.bin(AST_BINARY_REM, f.lit(kMin), f.lit(-1)), 0, nullptr},
      {"negate wraps", f.un(AST_UNARY_NEGATE, f.lit(kMin)), kMin, nullptr},
      {"sizeof an i32 variable", f.size_of_expr(f.name("v")), 4, nullptr},
      {"sizeof an untyped variable", f.size_of_expr(f.name("w")), 8, nullptr},
      {"logical and evaluates both sides",
       f.bin(AST_BINARY_LOGICAL_AND, f.lit(0), f.bin(AST_BINARY_DIV, f.lit(1), f.lit(0))), 0,
       "division by zero in global initializer"},
      {"modulo by zero", f.bin(AST_BINARY_REM, f.lit(1), f.lit(0)), 0, "modulo by zero in global initializer"},
      {"self reference", f.name("SELF"), 0, "constant expression recursion too deep"},
      {"variable", f.name("v"), 0, "name is not a compile-time constant"},
      {"unknown name", f.name("nope"), 0, "unknown constant expression name"},
      {"string", f.str("x"), 0, "unsupported global initializer expression"},
  };
  for (const row& r : rows) {
    comp_status s{};
    i64 value = 0;
    // The call takes the status and also returns one; the returned status is what the checks below
    // read.
    s = ast_lower_eval_const_expr(&s, &f.unit, r.e, &value);
    // For rows with an error only the code and the exact message are compared. The 0 in their
    // value column is a filler, and the test promises nothing about what value holds after a
    // failure.
    if (r.error) {
      EXPECT_EQ(s.code, STATUS_FRONTEND) << r.what;
      EXPECT_EQ(status_text(s), r.error) << r.what;
    } else {
      EXPECT_TRUE(comp_status_is_ok(&s)) << r.what << ": " << status_text(s);
      EXPECT_EQ(value, r.value) << r.what;
    }
  }
}

// ---- global declarations -------------------------------------------------------

TEST(AstLoweringGlobals, ImagesFlagsAndRefusals) {
  ast_fixture f;
  // 300 is 0x12C, so an i8 image keeps only the low byte, 0x2C. The bool below is stored just as
  // plainly: 2 stays 0x02 and is not normalised to 1.
  f.var("small", f.builtin(I8), f.cast(f.builtin(I8), f.lit(300)));
  f.var("flag", f.builtin(BOOL), f.lit(2));
  // With no initializer the image is as many zero bytes as the type is wide, four for an i32. The
  // untyped wide takes the i64 type of its literal, so -2 becomes eight bytes with the lowest,
  // 0xFE, first.
  f.constant("zero", f.builtin(I32), nullptr);
  f.var("wide", nullptr, f.lit(-2));
  f.var("pointer", f.pointer(f.builtin(I8)), nullptr);
  f.var("real", f.builtin(F64), nullptr);
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  // An unknown global and one with an empty image both give an empty vector here. That is enough
  // for the checks below, which expect bytes; a test about empty images has to look the global up
  // itself.
  auto image = [&](const char* n) {
    string_view v = sv(n);
    ir_global* g = ir_module_find_global(&f.module, &v);
    std::vector<u8> bytes;
    if (!g) return bytes;
    for (u64 i = 0; i < g->initializer.count; ++i) bytes.push_back(*vector_get<u8>(&g->initializer, i));
    return bytes;
  };
  EXPECT_EQ(image("small"), std::vector<u8>{0x2C});
  EXPECT_EQ(image("flag"), std::vector<u8>{0x02});
  EXPECT_EQ(image("zero"), (std::vector<u8>{0, 0, 0, 0}));
  EXPECT_EQ(image("wide"), (std::vector<u8>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  string_view zero = sv("zero"), small = sv("small"), pointer = sv("pointer");
  EXPECT_EQ(ir_module_find_global(&f.module, &zero)->is_constant, 1);
  EXPECT_EQ(ir_module_find_global(&f.module, &small)->is_constant, 0);
  EXPECT_EQ(ir_module_find_global(&f.module, &pointer), nullptr);
  // The message appears twice, once for pointer and once for real. A refused declaration does not
  // end the run, and no global is made for it, as the null lookup above shows.
  EXPECT_EQ(f.diagnostics(),
            "global data lowering currently supports integer and boolean scalar declarations only\n"
            "global data lowering currently supports integer and boolean scalar declarations only\n");
}

TEST(AstLoweringGlobals, BadInitializerKeepsGlobalWithEmptyImage) {
  ast_fixture f;
  // A call cannot be folded, so this initializer is refused. Unlike a declaration of an
  // unsupported type, the global is still added to the module, only without bytes.
  f.constant("c", f.builtin(I64), f.call("g", {}));
  comp_status s = f.lower();
  EXPECT_TRUE(comp_status_is_ok(&s));
  EXPECT_EQ(f.diagnostics(), "global constant initializer must be a simple integer or boolean constant expression\n");
  string_view c = sv("c");
  // This has to be an assertion, since the next line dereferences the result of the same lookup.
  ASSERT_NE(ir_module_find_global(&f.module, &c), nullptr);
  EXPECT_EQ(ir_module_find_global(&f.module, &c)->initializer.count, 0u);
}

// ---- functions and statements --------------------------------------------------

TEST(AstLoweringStmt, WhileWithBreakNamesBlocksInOrder) {
  // One counter numbers the blocks of a function whatever their kind, hence cond 1, body 2, end 3
  // and after_break 4. The break ends its block with a branch to the end block and opens a fresh
  // one, so code after it has somewhere to go and no block gets two terminators. The literal
  // condition is not folded: 1 is compared with 0 at run time.
  ast_fixture f;
  f.function("f", f.builtin(VOID), {}, f.block({f.while_(f.lit(1), f.brk())}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  EXPECT_TRUE(test::ir_contains(text, "block entry\n    br while_cond_1\n"
                      "  block while_cond_1\n    const -> 1 1\n    const -> 2 0\n    cmp_ne -> 3 v1,v2\n"
                      "    brcond v3,while_body_2,while_end_3\n"
                      "  block while_body_2\n    br while_end_3\n"
                      "  block while_end_3\n    ret\n"
                      "  block after_break_4\n"))
      << text;
}

// Without a condition the cond block simply branches to the body. The continue goes to for_inc_3
// and not to for_cond_1; otherwise a loop with a step expression would skip its step.
TEST(AstLoweringStmt, ForLoopBlocksConditionlessAndContinueTarget) {
  ast_fixture f;
  f.function("f", f.builtin(VOID), {}, f.block({f.for_(nullptr, nullptr, nullptr, f.cont())}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  EXPECT_NE(text.find("block for_cond_1\n    br for_body_2\n  block for_body_2\n    br for_inc_3\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("block for_inc_3\n    br for_cond_1\n  block for_end_4\n"), std::string::npos) << text;
}

// The end block takes its number before the else block, so the false edge goes to if_else_3 and
// if_end_2 lies between. The return after the if is needed to keep the function free of the
// missing-return message, even though both branches return.
TEST(AstLoweringStmt, IfElseNumbersThenEndElse) {
  ast_fixture f;
  f.function("f", f.builtin(I64), {{"a", f.builtin(I64)}},
             f.block({f.if_(f.name("a"), f.ret(f.lit(1)), f.ret(f.lit(2))), f.ret(f.lit(3))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(brcond v\d+,if_then_1,if_else_3\n)"))) << text;
  EXPECT_NE(text.find("block if_end_2"), std::string::npos) << text;
  EXPECT_EQ(f.diagnostics(), "");
}

TEST(AstLoweringStmt, ShortCircuitConditions) {
  ast_fixture f;
  f.function("f", f.builtin(VOID), {{"a", f.builtin(I64)}, {"b", f.builtin(I64)}},
             f.block({f.if_(f.bin(AST_BINARY_LOGICAL_AND, f.bin(AST_BINARY_LT, f.name("a"), f.lit(1)),
                                  f.bin(AST_BINARY_GT, f.name("b"), f.lit(2))),
                            f.ret()),
                      f.if_(f.un(AST_UNARY_NOT, f.bin(AST_BINARY_EQ, f.name("a"), f.name("b"))), f.ret())}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  // The && gives two conditional branches, one for each comparison, with the second in the
  // land_rhs block. The negated equality gives the third. A truth value computed first and then
  // tested would change this count.
  EXPECT_EQ(count_of(text, "brcond"), 3u) << text;
  EXPECT_EQ(count_of(text, "block land_rhs"), 1u) << text;
  EXPECT_EQ(count_of(text, "cmp_ne"), 0u) << text;  // no compare against 0 for the not
  // The not swaps the targets: true goes to the end block.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(brcond v\d+,if_end_)"))) << text;
}

TEST(AstLoweringStmt, ScopesHideLoopInitAndBranchDeclarations) {
  ast_fixture f;
  // The last argument, false, keeps i and j out of the unit. Were they added there they would be
  // globals, the later uses would resolve, and the scoping would go untested. j also shows that a
  // single statement under an if has its own scope, even without a block around it.
  f.function("f", f.builtin(VOID), {},
             f.block({f.for_(f.local(f.var("i", f.builtin(I64), f.lit(0), false)), f.lit(0), nullptr, f.block({})),
                      f.expr_stmt(f.name("i")), f.if_(f.lit(1), f.local(f.var("j", f.builtin(I64), nullptr, false))),
                      f.expr_stmt(f.name("j"))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  EXPECT_EQ(f.diagnostics(), "unknown identifier in code generation\nunknown identifier in code generation\n");
}

TEST(AstLoweringStmt, JumpsOutsideLoopsAndMissingReturns) {
  ast_fixture f;
  f.function("f", f.builtin(VOID), {}, f.block({f.brk(), f.cont()}));
  f.function("g", f.builtin(I64), {}, f.block({}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  // Messages come in the order of the walk: the break, then the continue in f, then the end of g.
  // All three leave the status ok.
  EXPECT_EQ(f.diagnostics(),
            "break used outside of a loop\ncontinue used outside of a loop\n"
            "non-void function requires an explicit return\n");
  ir_function* fn = f.fn("f");
  ASSERT_EQ(ir_function_block_count(fn), 1u);  // no branch, no fresh block
  EXPECT_EQ(ir_block_instruction_count(ir_function_block_at(fn, 0)), 1u);  // the closing ret
}

TEST(AstLoweringStmt, EarlyReturnStillClosesReachableEnd) {
  // A return inside an if leaves the end of the body reachable: a void
  // function gets its closing ret; a non-void one is reported.
  ast_fixture f;
  f.function("v", f.builtin(VOID), {{"a", f.builtin(I64)}}, f.block({f.if_(f.name("a"), f.ret())}));
  f.function("n", f.builtin(I64), {{"a", f.builtin(I64)}}, f.block({f.if_(f.name("a"), f.ret(f.lit(1)))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  EXPECT_EQ(f.diagnostics(), "non-void function requires an explicit return\n");
  std::string why;
  comp_status s{};
  // Only v is verified, on its own. n was reported as an error, and the test makes no claim about
  // the IR it leaves behind.
  EXPECT_TRUE(comp_status_is_ok(ir_verify_function(&s, f.fn("v")))) << status_text(s);
}

TEST(AstLoweringStmt, ParametersGlobalsOrderAndDeclarationsWithoutBody) {
  ast_fixture f;
  f.function("proto", f.builtin(I64), {}, nullptr);
  f.function("f", f.builtin(I64), {{"a", f.builtin(I64)}, {"b", f.builtin(I32)}},
             f.block({f.ret(f.bin(AST_BINARY_ADD, f.name("a"), f.name("g")))}));
  // g is declared after the function that reads it, and f must still find it. Binding globals only
  // as the walk reaches them would make this an unknown identifier.
  f.var("g", f.builtin(I64), f.lit(5));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  // A function without a body leaves no function in the module, so a lookup by its name gives
  // null.
  EXPECT_EQ(f.fn("proto"), nullptr);
  ir_function* fn = f.fn("f");
  ASSERT_NE(fn, nullptr);
  ASSERT_EQ(ir_function_param_count(fn), 2u);
  EXPECT_EQ(ir_function_get_parameter(fn, 1)->index, 1u);
  EXPECT_EQ(ir_function_get_parameter(fn, 1)->type.kind, IR_TYPE_I32);
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  // Each parameter gets a stack slot and is stored there on entry, in parameter order, so values 1
  // and 2 are the slots. Loading a then takes 3, which is why the load of g is number 4.
  EXPECT_TRUE(test::ir_contains(text, "alloca -> 1\n    store v1,p0\n    alloca -> 2\n    store v2,p1\n")) << text;
  EXPECT_TRUE(test::ir_contains(text, "load -> 4 @g")) << text;
  EXPECT_NE(text.find("block after_return_1"), std::string::npos) << text;
}

TEST(AstLoweringStmt, UnsupportedDeclarationKindStopsTheWalk) {
  ast_fixture f;
  // The odd declaration must come before f, because the test is that nothing after it is lowered.
  // lower() still returns ok, so only the message and the absent function show that the walk
  // stopped.
  f.decl(static_cast<ast_decl_kind>(8), "odd");
  f.function("f", f.builtin(VOID), {}, f.block({}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  EXPECT_EQ(f.diagnostics(), "unsupported declaration kind in translation unit lowering\n");
  EXPECT_EQ(f.fn("f"), nullptr);
}

// Block and value numbers start again in each function, so while_cond_1 appears twice and both
// calls produce value 1. Literal numbers run on through the module, since each literal becomes a
// module global and two named .str.0 would clash.
TEST(AstLoweringStmt, FunctionsNumberOwnBlocksButShareLiteralNumbers) {
  ast_fixture f;
  // The function type makes puts something that can be called; an extern with a pointer type is
  // bound as data instead. The type lists no parameters, and the calls with one argument are
  // accepted all the same.
  f.extern_decl("puts", [&] {
    ast_type* t = f.function_type(f.builtin(I32));
    return t;
  }());
  f.function("a", f.builtin(VOID), {}, f.block({f.expr_stmt(f.call("puts", {f.str("x")})), f.while_(f.lit(0), f.block({}))}));
  f.function("b", f.builtin(VOID), {}, f.block({f.expr_stmt(f.call("puts", {f.str("y")})), f.while_(f.lit(0), f.block({}))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  EXPECT_EQ(count_of(text, "block while_cond_1"), 2u) << text;
  EXPECT_TRUE(test::ir_contains(text, "call -> 1 puts,@.str.0")) << text;
  EXPECT_TRUE(test::ir_contains(text, "call -> 1 puts,@.str.1")) << text;
  string_view s1 = sv(".str.1");
  ir_global* g = ir_module_find_global(&f.module, &s1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->is_constant, 1);
  EXPECT_EQ(g->is_string_literal, 1);
  EXPECT_EQ(g->is_internal, 1u);
  // The stored bytes are exactly the text of the literal, one byte here, with no terminating zero
  // counted in.
  EXPECT_EQ(std::string(g->string_bytes.data, g->string_bytes.length), "y");
}

// ---- expressions -------------------------------------------------------------------

TEST(AstLoweringExpr, AssignmentDiagnosticsInOrder) {
  ast_fixture f;
  f.constant("G", f.builtin(I64), f.lit(1));
  f.function("f", f.builtin(VOID), {},
             f.block({f.expr_stmt(f.assign(AST_ASSIGN_PLAIN, f.name("nope"), f.lit(1))),
                      f.local(f.constant("c", nullptr, f.lit(2), false)),
                      f.expr_stmt(f.assign(AST_ASSIGN_PLAIN, f.name("c"), f.lit(1))),
                      f.expr_stmt(f.assign(AST_ASSIGN_PLAIN, f.name("G"), f.lit(1)))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  // Three bad assignments give five messages. The unknown name fails as an address and then as a
  // target. The local constant c has no slot, so it is not addressable and is also immutable. The
  // global G has an address, so only its immutability is reported.
  EXPECT_EQ(f.diagnostics(),
            "unknown identifier in address expression\nassignment to unknown variable\n"
            "expression is not addressable\nassignment to immutable binding\n"
            "assignment to immutable binding\n");
  // No store at all may remain: the refused assignments emit none, and the local constant c is
  // bound without being written to memory.
  EXPECT_EQ(count_of(f.ir_text(), "store"), 0u);
}

// An operator number that names no operator is a fault of whoever built
// the tree, not of the program: the compile stops as an internal error.
TEST(AstLoweringExpr, BinaryOperatorNamingNoOperatorIsAnInternalError) {
  ast_fixture f;
  f.function("f", f.builtin(I64), {}, f.block({f.ret(f.bin(static_cast<ast_binary_op>(99), f.lit(1), f.lit(2)))}));
  // EXPECT_EXIT runs the statement in a child process, so the exit inside lower() does not end the
  // test run. It checks the exit code and matches the text against what the child wrote to stderr.
  EXPECT_EXIT((void)f.lower(), ::testing::ExitedWithCode(KORVEX_EXIT_INTERNAL_ERROR), "binary operator 99 names no operator");
}

TEST(AstLoweringExpr, CallsMustNameDeclaredFunctions) {
  ast_fixture f;
  f.function("h", f.builtin(I64), {}, f.block({f.ret(f.lit(0))}));
  // The local variable h hides the function of that name for ordinary uses, but a call looks up
  // functions, so h() is still emitted. Only the call to missing is reported, which leaves one
  // call in the text.
  f.function("f", f.builtin(VOID), {},
             f.block({f.local(f.var("h", f.builtin(I64), f.lit(1), false)), f.expr_stmt(f.call("h", {})),
                      f.expr_stmt(f.call("missing", {}))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  EXPECT_EQ(f.diagnostics(), "call target is not a declared function\n");
  EXPECT_EQ(count_of(f.ir_text(), "call -> "), 1u);
}

TEST(AstLoweringExpr, ValuesTypesAndConversions) {
  ast_fixture f;
  f.function("h", f.builtin(BOOL), {}, f.block({f.ret(f.boolean(1))}));
  // The locals have no declared type, so each takes the type lowering gives its initializer. That
  // makes the instruction behind each stored value the thing to check.
  f.function("f", f.builtin(I64), {{"p", f.pointer(f.builtin(I32))}, {"n", f.builtin(I32)}},
             f.block({
                 f.local(f.var("both", nullptr, f.bin(AST_BINARY_LOGICAL_AND, f.lit(0), f.call("h", {})), false)),
                 f.local(f.var("neg", nullptr, f.un(AST_UNARY_NEGATE, f.name("n")), false)),
                 f.local(f.var("inv", nullptr, f.un(AST_UNARY_COMPLEMENT, f.name("n")), false)),
                 f.local(f.var("small", nullptr, f.cast(f.builtin(I8), f.lit(300)), false)),
                 f.local(f.var("size", nullptr, f.size_of_expr(f.name("n")), false)),
                 f.local(f.var("deref", nullptr, f.un(AST_UNARY_DEREF, f.name("p")), false)),
                 f.local(f.constant("k", nullptr, f.lit(9), false)),
                 f.ret(f.bin(AST_BINARY_ADD, f.name("k"), f.name("k"))),
             }));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  EXPECT_EQ(f.diagnostics(), "");
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  // Find the instruction that produced each local's stored value.
  ir_function* fn = f.fn("f");
  ir_basic_block* entry = ir_function_block_at(fn, 0);
  // Searching the entry block is enough because the body does not branch; even the logical and is
  // computed as a plain value here. An id defined in another block would give null.
  auto defining = [&](u32 id) -> ir_instruction* {
    for (u64 i = 0; i < ir_block_instruction_count(entry); ++i) {
      ir_instruction* ins = ir_block_instruction_at(entry, i);
      if (ins->result_id == id) return ins;
    }
    return nullptr;
  };
  std::vector<ir_instruction*> stored;  // values stored into local slots, in order
  for (u64 i = 0; i < ir_block_instruction_count(entry); ++i) {
    ir_instruction* ins = ir_block_instruction_at(entry, i);
    if (ins->opcode != IR_OP_STORE) continue;
    // Operand 0 of a store is the address and operand 1 the value. Filtering on temporaries drops
    // the two stores that save the parameters p and n, since their values are parameters.
    const ir_operand* v = ir_instruction_operand_at(ins, 1);
    if (v->value.kind == IR_VALUE_TEMP) stored.push_back(defining(v->value.id));
  }
  // Six of the seven locals are expected: k is a constant without a slot and so has no store. The
  // indexes below follow the order of declaration, so a local added in between shifts them.
  ASSERT_EQ(stored.size(), 6u) << text;
  EXPECT_EQ(stored[0]->opcode, IR_OP_AND);  // logical and in value position, call emitted
  EXPECT_EQ(stored[0]->result_type.kind, IR_TYPE_BOOL);
  EXPECT_EQ(count_of(text, "call -> "), 1u);
  EXPECT_EQ(stored[1]->opcode, IR_OP_SUB);  // negation is computed in i64
  EXPECT_EQ(stored[1]->result_type.kind, IR_TYPE_I64);
  EXPECT_EQ(stored[2]->opcode, IR_OP_XOR);  // bitwise not keeps the operand's type
  EXPECT_EQ(stored[2]->result_type.kind, IR_TYPE_I32);
  EXPECT_EQ(stored[3]->opcode, IR_OP_CAST);  // an 8-bit cast converts by value
  EXPECT_EQ(stored[3]->result_type.kind, IR_TYPE_I8);
  EXPECT_EQ(stored[4]->opcode, IR_OP_CONST);  // sizeof of a bound i32
  EXPECT_EQ(stored[4]->result_type.is_signed, 0);
  EXPECT_EQ(ir_value_const_int(&ir_instruction_operand_at(stored[4], 0)->value), 4);
  EXPECT_EQ(stored[5]->opcode, IR_OP_LOAD);  // dereference of a pointer to i32
  EXPECT_EQ(stored[5]->result_type.kind, IR_TYPE_I32);
  // The local constant is used directly, without a load.
  EXPECT_NE(text.find("add -> "), std::string::npos);
}

TEST(AstLoweringExpr, CastToBoolAndCompoundAssignment) {
  ast_fixture f;
  f.function("f", f.builtin(I64), {{"a", f.builtin(I64)}},
             f.block({f.expr_stmt(f.assign(AST_ASSIGN_ADD, f.name("a"), f.lit(2))),
                      f.ret(f.cast(f.builtin(I64), f.cast(f.builtin(BOOL), f.name("a"))))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  // Value 1 is the slot of a, which is read once and written once: load, constant 2, add, store
  // back to the same slot.
  EXPECT_TRUE(test::ir_contains(text, "load -> 2 v1\n    const -> 3 2\n    add -> 4 v2,v3\n    store v1,v4\n"))
      << text;
  // A cast to bool compares with 0 and does not cut off bits. Truncating 256 to its low bit or
  // byte would give 0, although the value is not zero.
  EXPECT_NE(text.find("cmp_ne"), std::string::npos) << text;
}

TEST(AstLoweringExpr, ExternDataIsBoundAndPointerGlobalsAreNot) {
  ast_fixture f;
  f.extern_decl("ext", f.pointer(f.builtin(U8)));
  f.var("gp", f.pointer(f.builtin(I8)), nullptr);
  f.function("f", f.builtin(I64), {},
             f.block({f.expr_stmt(f.name("ext")), f.expr_stmt(f.name("gp")), f.ret(f.lit(0))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  // The second message follows from the first: gp was refused as a global, so its name is bound to
  // nothing when f uses it. ext has a pointer type as well, but as an extern it needs no image and
  // can be loaded.
  EXPECT_EQ(f.diagnostics(),
            "global data lowering currently supports integer and boolean scalar declarations only\n"
            "unknown identifier in code generation\n");
  EXPECT_TRUE(test::ir_contains(f.ir_text(), "load -> 1 @ext"));
}

TEST(AstLoweringExpr, ComparesWidenTheNarrowerSideAndVoidPointersAreRefused) {
  ast_fixture f;
  // n is an i32 while the literal 5 is an i64, so n must be cast before the comparison; operands
  // of different widths would not match. The refused dereference comes first, and the rest of the
  // function must still be lowered into IR that verifies.
  f.function("f", f.builtin(BOOL), {{"n", f.builtin(I32)}, {"v", f.pointer(f.builtin(VOID))}},
             f.block({f.expr_stmt(f.un(AST_UNARY_DEREF, f.name("v"))),
                      f.ret(f.bin(AST_BINARY_LT, f.name("n"), f.lit(5)))}));
  ASSERT_TRUE(comp_status_is_ok(f.lower()));
  EXPECT_EQ(f.diagnostics(), "cannot dereference a pointer to void\n");
  std::string text = f.ir_text(), why;
  EXPECT_TRUE(f.verifies(&why)) << why << text;
  ir_basic_block* entry = ir_function_block_at(f.fn("f"), 0);
  const ir_instruction* compare = nullptr;
  const ir_instruction* widened = nullptr;
  for (u64 i = 0; i < ir_block_instruction_count(entry); ++i) {
    const ir_instruction* ins = ir_block_instruction_at(entry, i);
    if (ins->opcode == IR_OP_CMP_LT) compare = ins;
    if (ins->opcode == IR_OP_CAST) widened = ins;
  }
  ASSERT_NE(compare, nullptr) << text;
  ASSERT_NE(widened, nullptr) << text;
  EXPECT_EQ(widened->result_type.kind, IR_TYPE_I64);
  EXPECT_EQ(ir_instruction_operand_at(compare, 0)->value.type.kind, IR_TYPE_I64);
}

}  // namespace
}  // namespace korvex
