// Syntax-tree store, type table, symbol tables and scopes.
#include <gtest/gtest.h>

#include <string>

#include "support/ast.h"
#include "support/scope.h"
#include "support/type_system.h"
#include "test_status.h"

namespace korvex {
namespace {

// The context is built on the arena, so the arena is set up first and disposed last.
struct Ast : ::testing::Test {
  comp_status s;
  arena a;
  ast_context ctx;
  void SetUp() override {
    ASSERT_OK(arena_init(&s, &a, 0));
    ASSERT_OK(ast_context_init(&s, &ctx, &a));
  }
  void TearDown() override {
    ast_context_dispose(&ctx);
    ast_context_dispose(&ctx);  // harmless twice
    arena_dispose(&a);
  }
};

// The callbacks share one string through the user pointer: each visited node adds a letter for its
// class and its kind number, so the string records the visiting order.
std::string* trace_of(void* user) { return static_cast<std::string*>(user); }
i32 on_decl(ast_decl* d, void* user) { *trace_of(user) += "D" + std::to_string(d->kind); return 0; }
i32 on_stmt(ast_stmt* s, void* user) { *trace_of(user) += "S" + std::to_string(s->kind); return 0; }
// The only callback here that can stop a walk: an integer literal of 99 returns 1, and
// ast_visit_decl hands that 1 back to its caller.
i32 on_expr(ast_expr* e, void* user) {
  *trace_of(user) += "E" + std::to_string(e->kind);
  return e->kind == AST_EXPR_INTEGER && e->int_value == 99 ? 1 : 0;
}
i32 on_type(ast_type* t, void* user) { *trace_of(user) += "T" + std::to_string(t->kind); return 0; }

TEST_F(Ast, PreOrderWalkStopsAtOne) {
  // A zero-size request gives null and leaves no entry in the node list.
  EXPECT_EQ(ast_alloc_node(&ctx, 0), nullptr);
  EXPECT_EQ(ctx.nodes.count, 0u);
  // fn f(int p) { return 1 + 99; x; }
  ast_decl* fn = ast_make_decl(&ctx);
  fn->kind = AST_DECL_FUNCTION;
  fn->type = ast_make_type(&ctx);
  fn->type->kind = AST_TYPE_BUILTIN;
  ast_entry param{};
  param.type = ast_make_type(&ctx);
  param.type->kind = AST_TYPE_POINTER;
  param.type->target = ast_make_type(&ctx);
  param.type->target->kind = AST_TYPE_BUILTIN;
  ASSERT_OK(vector_push(&s, &fn->parameters, &param));
  ast_stmt* body = ast_make_stmt(&ctx);
  body->kind = AST_STMT_BLOCK;
  ASSERT_OK(vector_init(&s, &body->statements, &a, sizeof(ast_stmt*), 4));
  ast_stmt* ret = ast_make_stmt(&ctx);
  ret->kind = AST_STMT_RETURN;
  ret->expr = ast_make_expr(&ctx);
  ret->expr->kind = AST_EXPR_BINARY;
  ret->expr->operands[0] = ast_make_expr(&ctx);
  ret->expr->operands[0]->kind = AST_EXPR_INTEGER;
  ret->expr->operands[1] = ast_make_expr(&ctx);
  ret->expr->operands[1]->kind = AST_EXPR_INTEGER;
  ret->expr->operands[1]->int_value = 99;
  ast_stmt* after = ast_make_stmt(&ctx);
  after->kind = AST_STMT_EMPTY;
  ASSERT_OK(vector_push(&s, &body->statements, &ret));
  ASSERT_OK(vector_push(&s, &body->statements, &after));
  fn->body = body;

  std::string trace;
  // Parents come before children: the function D0, its return type T5, the parameter's pointer T1
  // and its target T5, the block S0, the return S8, the binary E9, then both integers E2.
  EXPECT_EQ(ast_visit_decl(fn, on_decl, on_stmt, on_expr, on_type, &trace), 1);
  EXPECT_EQ(trace, "D0T5T1T5S0S8E9E2E2");  // stops at 99: the empty statement is never visited

  ast_translation_unit unit;
  ast_translation_unit_init(&unit, &a);
  ASSERT_OK(vector_push(&s, &unit.declarations, &fn));
  trace.clear();
  // The result is 0 although the body holds the 99, since no expression callback runs to stop the
  // walk.
  EXPECT_EQ(ast_visit_translation_unit(&unit, on_decl, &trace), 0);
  EXPECT_EQ(trace, "D0");  // only the declaration callback is passed on

  ast_decl* type_only = ast_make_decl(&ctx);
  type_only->kind = AST_DECL_TYPE;
  type_only->type = fn->type;
  trace.clear();
  // A type declaration adds only D6: its type is set, yet the walk does not descend into it.
  ast_visit_decl(type_only, on_decl, on_stmt, on_expr, on_type, &trace);
  EXPECT_EQ(trace, "D6");
}

TEST(TypeTable, BuiltinsLayoutsAndEquality) {
  comp_status s;
  arena a;
  ASSERT_OK(arena_init(&s, &a, 0));
  type_table t;
  ASSERT_OK(type_table_init(&s, &t, &a));
  EXPECT_EQ(type_table_get_builtin(&t, 0), nullptr);
  EXPECT_EQ(type_table_get_builtin(&t, 13), nullptr);
  const type_info* v = type_table_get_builtin(&t, TYPE_VOID);
  EXPECT_TRUE(sv_equal(v->name, sv("void")));
  EXPECT_EQ(v->size, 0u);
  EXPECT_EQ(v->align, 1u);
  const type_info* i32 = type_table_get_builtin(&t, TYPE_I32);
  const type_info* u32 = type_table_get_builtin(&t, TYPE_U32);
  type_info* arr = type_table_make_array(&t, i32, 10);
  EXPECT_EQ(arr->size, 40u);
  EXPECT_EQ(arr->align, 4u);
  EXPECT_EQ(type_table_make_array(&t, nullptr, 3)->size, 0u);
  EXPECT_TRUE(type_equals(type_table_make_pointer(&t, i32), type_table_make_pointer(&t, i32)));
  EXPECT_FALSE(type_equals(type_table_make_pointer(&t, i32), type_table_make_pointer(&t, u32)));

  vector fields;
  ASSERT_OK(vector_init(&s, &fields, nullptr, sizeof(type_field), 4));
  // Offsets are passed as 0 and worked out by the table: a sits at 0, b is aligned up from 1 to 4,
  // c lands at 8 and ends at 10, and the size rounds up to 12 for the 4-byte alignment.
  type_field f[3] = {{sv("a"), type_table_get_builtin(&t, TYPE_U8), 0, {7, 8}},
                     {sv("b"), i32, 0, {}},
                     {sv("c"), type_table_get_builtin(&t, TYPE_U16), 0, {}}};
  for (auto& field : f) ASSERT_OK(vector_push(&s, &fields, &field));
  string_view name = sv("S");
  type_info* st = type_table_make_struct(&t, &name, &fields);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->size, 12u);
  EXPECT_EQ(st->align, 4u);
  EXPECT_EQ(vector_get<type_field>(&st->fields, 1)->offset, 4u);
  EXPECT_EQ(vector_get<type_field>(&st->fields, 2)->offset, 8u);
  EXPECT_EQ(vector_get<type_field>(&st->fields, 0)->extra[1], 8u);
  // Editing the caller's vector after st is built must not reach st, which holds its own copy; the
  // changed field name makes the two structs unequal.
  vector_get<type_field>(&fields, 2)->name = sv("renamed");
  type_info* other = type_table_make_struct(&t, &name, &fields);
  EXPECT_FALSE(type_equals(st, other));
  // Two structs are now named S, and the lookup returns the first one.
  EXPECT_EQ(type_table_declare_struct(&t, &name), st);
  string_view fresh = sv("Fresh");
  type_info* declared = type_table_declare_struct(&t, &fresh);
  EXPECT_EQ(type_table_declare_struct(&t, &fresh), declared);
  EXPECT_EQ(declared->size, 0u);
  EXPECT_EQ(declared->align, 1u);
  EXPECT_EQ(type_table_complete_struct(&s, arr, nullptr).code, 2u);
  vector_dispose(&fields);
  type_table_dispose(&t);
  arena_dispose(&a);
}

TEST(Scope, DuplicatesShadowingAndLookup) {
  comp_status s;
  scope* outer = scope_enter(nullptr, 1, nullptr);
  ASSERT_NE(outer, nullptr);
  symbol x{sv("x"), 1, nullptr};
  symbol x2{sv("x"), 2, nullptr};
  EXPECT_TRUE(comp_status_is_ok(&(s = scope_bind(&s, outer, &x, nullptr))));
  // A second x in the same scope is refused with code 6, and the first binding stays in force.
  EXPECT_EQ(scope_bind(&s, outer, &x2, nullptr).code, 6u);
  string_view name = sv("x");
  EXPECT_EQ(scope_lookup(outer, &name)->kind, 1u);
  scope* inner = scope_enter(outer, 2, nullptr);
  EXPECT_TRUE(comp_status_is_ok(&(s = scope_bind(&s, inner, &x2, nullptr))));
  EXPECT_EQ(scope_lookup(inner, &name)->kind, 2u);
  EXPECT_EQ(scope_lookup(outer, &name)->kind, 1u);
  // Leaving only steps back to the parent: inner stays allocated and can still be searched, as the
  // lookup of y below does.
  EXPECT_EQ(scope_leave(inner), outer);
  string_view missing = sv("y");
  EXPECT_EQ(scope_lookup(inner, &missing), nullptr);
  scope_dispose(outer);  // frees the inner scope too
  // scope_dispose releases what hangs off outer but not the block outer itself occupies, which
  // scope_enter allocated.
  std::free(outer);
}

}  // namespace
}  // namespace korvex
