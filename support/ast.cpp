/*
 * Makes syntax-tree nodes and walks them. Nodes are heap blocks recorded in the context's list,
 * through which disposal frees them, while the lists inside type and declaration nodes are set up
 * on the context's arena. The context therefore has to be initialised first, and its arena has to
 * last as long as the tree is used. The visit functions call one another through `walk`, which
 * carries the running result and passes over the remaining children once that result is 1.
 */
#include "support/ast.h"

#include <cstdlib>

#include "support/heap.h"

namespace korvex {

// Not for a context that still holds nodes: the reset forgets the list, and with it the only
// record of what to free.
comp_status ast_context_init(comp_status* status, ast_context* context, arena* a) {
  if (!context) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_context_init");
  *context = ast_context{};
  context->arena = a;
  return vector_init(status, &context->nodes, a, sizeof(void*), 64);
}

// Hands `node` to the context, which later passes it to std::free. It must therefore come from the
// matching allocator and be tracked once, or it would be freed twice.
comp_status ast_track_node(comp_status* status, ast_context* context, void* node) {
  if (!context || !node) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ast_track_node");
  return vector_push(status, &context->nodes, &node);
}

void* ast_alloc_node(ast_context* context, u64 size) {
  if (!context || size == 0) return nullptr;
  void* node = heap_calloc(1, size);
  if (!node) return nullptr;
  comp_status s;
  // A node that could not be recorded has no owner yet, so it is released here rather than by
  // ast_context_dispose.
  if (!comp_status_is_ok(&(s = ast_track_node(&s, context, node)))) {
    std::free(node);
    return nullptr;
  }
  return node;
}

// Reads `context` unchecked; callers get here only with a node in hand, and ast_alloc_node gives
// none for a null context.
static bool make_entry_list(ast_context* context, vector* list) {
  comp_status s;
  return comp_status_is_ok(&(s = vector_init(&s, list, context->arena, sizeof(ast_entry), 4)));
}

ast_type* ast_make_type(ast_context* context) {
  auto* node = static_cast<ast_type*>(ast_alloc_node(context, sizeof(ast_type)));
  // On failure the node is already tracked, so it is left for ast_context_dispose; freeing it here
  // would free it twice.
  if (node && !make_entry_list(context, &node->members)) return nullptr;
  return node;
}

// Unlike types and declarations, an expression gets no list set up here: `arguments` is left
// without a vector_init.
ast_expr* ast_make_expr(ast_context* context) {
  return static_cast<ast_expr*>(ast_alloc_node(context, sizeof(ast_expr)));
}

ast_stmt* ast_make_stmt(ast_context* context) {
  return static_cast<ast_stmt*>(ast_alloc_node(context, sizeof(ast_stmt)));
}

ast_decl* ast_make_decl(ast_context* context) {
  auto* node = static_cast<ast_decl*>(ast_alloc_node(context, sizeof(ast_decl)));
  if (node && !make_entry_list(context, &node->parameters)) return nullptr;
  return node;
}

// The unit only points at declarations; those made by ast_make_decl belong to their context and
// dangle once it is disposed.
void ast_translation_unit_init(ast_translation_unit* unit, arena* a) {
  if (!unit) return;
  *unit = ast_translation_unit{};
  // A failed first reservation leaves an empty list, and the first
  // declaration added reserves again and reports the failure.
  comp_status s;
  (void)vector_init(&s, &unit->declarations, a, sizeof(ast_decl*), 16);
}

void ast_context_dispose(ast_context* context) {
  if (!context) return;
  // Frees the node blocks alone, without following child pointers, so a node shared by two parents
  // is still freed once. It runs before the list that names them is disposed.
  for (u64 i = 0; i < context->nodes.count; ++i) std::free(*vector_get<void*>(&context->nodes, i));
  vector_dispose(&context->nodes);
  context->arena = nullptr;
}

// ---- visiting ----------------------------------------------------------------
//
// Each node runs its family's callback first (1 stops everything), then its
// children in order; the result is that of the last child visited, or the
// callback's result when no child was visited.

namespace {

struct visitor {
  ast_decl_callback on_decl;
  ast_stmt_callback on_stmt;
  ast_expr_callback on_expr;
  ast_type_callback on_type;
  void* user;
};

// Visits the children of one node. A null child is skipped and leaves `result` alone; otherwise
// the child's result replaces the previous one, so only 1 survives later siblings: children giving
// 7 and then 0 leave 0.
struct walk {
  const visitor& v;
  i32 result;
  bool stopped() const { return result == 1; }
  void decl(ast_decl* d) {
    if (d && !stopped()) result = ast_visit_decl(d, v.on_decl, v.on_stmt, v.on_expr, v.on_type, v.user);
  }
  void stmt(ast_stmt* s) {
    if (s && !stopped()) result = ast_visit_stmt(s, v.on_decl, v.on_stmt, v.on_expr, v.on_type, v.user);
  }
  void expr(ast_expr* e) {
    if (e && !stopped()) result = ast_visit_expr(e, v.on_decl, v.on_stmt, v.on_expr, v.on_type, v.user);
  }
  void type(ast_type* t) {
    if (t && !stopped()) result = ast_visit_type_spec(t, v.on_decl, v.on_stmt, v.on_expr, v.on_type, v.user);
  }
  void entry_types(const vector* list) {
    // `count` is read again on each round, so entries a callback appends to this list are visited
    // too.
    for (u64 i = 0; i < list->count && !stopped(); ++i) type(vector_get<ast_entry>(list, i)->type);
  }
  void entry_values(const vector* list) {
    for (u64 i = 0; i < list->count && !stopped(); ++i) expr(vector_get<ast_entry>(list, i)->value);
  }
  void expr_list(const vector* list) {
    for (u64 i = 0; i < list->count && !stopped(); ++i) expr(*vector_get<ast_expr*>(list, i));
  }
  void stmt_list(const vector* list) {
    for (u64 i = 0; i < list->count && !stopped(); ++i) stmt(*vector_get<ast_stmt*>(list, i));
  }
};

}  // namespace

i32 ast_visit_type_spec(ast_type* t, ast_decl_callback d, ast_stmt_callback s, ast_expr_callback e,
                        ast_type_callback ty, void* user) {
  if (!t) return 0;
  visitor v{d, s, e, ty, user};
  // The callback runs before `kind` and the children are read, so changes it makes to the node
  // steer the descent. It must not free the node.
  walk w{v, ty ? ty(t, user) : 0};
  if (w.stopped()) return 1;
  switch (t->kind) {
    case AST_TYPE_POINTER: w.type(t->target); break;
    case AST_TYPE_ARRAY: w.type(t->target); w.expr(t->count); break;
    // Parameters come before the return type here, the reverse of AST_DECL_FUNCTION, which matters
    // to callbacks that depend on order.
    case AST_TYPE_FUNCTION: w.entry_types(&t->members); w.type(t->target); break;
    case AST_TYPE_RECORD: w.entry_types(&t->members); break;
    case AST_TYPE_NAMED:
    case AST_TYPE_BUILTIN: break;
  }
  return w.result;
}

i32 ast_visit_expr(ast_expr* x, ast_decl_callback d, ast_stmt_callback s, ast_expr_callback e,
                   ast_type_callback ty, void* user) {
  if (!x) return 0;
  visitor v{d, s, e, ty, user};
  walk w{v, e ? e(x, user) : 0};
  if (w.stopped()) return 1;
  switch (x->kind) {
    case AST_EXPR_UNARY:
    case AST_EXPR_SINGLE: w.expr(x->operands[0]); break;
    case AST_EXPR_BINARY:
    case AST_EXPR_ASSIGN:
    case AST_EXPR_PAIR: w.expr(x->operands[0]); w.expr(x->operands[1]); break;
    case AST_EXPR_CALL: w.expr(x->operands[0]); w.expr_list(&x->arguments); break;
    case AST_EXPR_CAST: w.type(x->type); w.expr(x->operands[0]); break;
    case AST_EXPR_SIZEOF:
      // `flag` selects the one operand that is walked; the other is ignored even if set.
      if (x->flag) w.type(x->type);
      else w.expr(x->operands[0]);
      break;
    case AST_EXPR_TRIPLE: w.expr(x->operands[0]); w.expr(x->operands[1]); w.expr(x->operands[2]); break;
    case AST_EXPR_LIST: w.expr_list(&x->arguments); break;
    case AST_EXPR_NAME:
    case AST_EXPR_INTEGER:
    case AST_EXPR_BOOL:
    case AST_EXPR_STRING:
    case AST_EXPR_CHAR: break;
  }
  return w.result;
}

i32 ast_visit_stmt(ast_stmt* st, ast_decl_callback d, ast_stmt_callback s, ast_expr_callback e,
                   ast_type_callback ty, void* user) {
  if (!st) return 0;
  visitor v{d, s, e, ty, user};
  walk w{v, s ? s(st, user) : 0};
  if (w.stopped()) return 1;
  switch (st->kind) {
    case AST_STMT_BLOCK: w.stmt_list(&st->statements); break;
    case AST_STMT_DECL: w.decl(st->declaration); break;
    case AST_STMT_EXPR: w.expr(st->expr); break;
    case AST_STMT_IF: w.expr(st->expr); w.stmt(st->body); w.stmt(st->else_body); break;
    case AST_STMT_WHILE: w.expr(st->expr); w.stmt(st->body); break;
    // Source order, not execution order: the step is visited before the body. Omitted clauses are
    // null and are skipped.
    case AST_STMT_FOR: w.stmt(st->init); w.expr(st->expr); w.expr(st->step); w.stmt(st->body); break;
    case AST_STMT_RETURN: w.expr(st->expr); break;
    case AST_STMT_BREAK:
    case AST_STMT_CONTINUE:
    case AST_STMT_EMPTY: break;
  }
  return w.result;
}

i32 ast_visit_decl(ast_decl* dl, ast_decl_callback d, ast_stmt_callback s, ast_expr_callback e,
                   ast_type_callback ty, void* user) {
  if (!dl) return 0;
  visitor v{d, s, e, ty, user};
  walk w{v, d ? d(dl, user) : 0};
  if (w.stopped()) return 1;
  switch (dl->kind) {
    // A declaration without a body has a null `body`, so the walk ends with its parameters.
    case AST_DECL_FUNCTION: w.type(dl->type); w.entry_types(&dl->parameters); w.stmt(dl->body); break;
    case AST_DECL_VARIABLE:
    case AST_DECL_CONSTANT: w.type(dl->type); w.expr(dl->init); break;
    case AST_DECL_STRUCT: w.entry_types(&dl->parameters); break;
    // Enumerators carry their expression in `value`, so this list is walked by value where the
    // struct case walks by type.
    case AST_DECL_ENUM: w.entry_values(&dl->parameters); break;
    case AST_DECL_TYPEDEF:
    case AST_DECL_EXTERN: w.type(dl->type); break;
    case AST_DECL_TYPE: break;
  }
  return w.result;
}

// Declarations nested in function bodies reach `on_decl` too, since the descent goes on through
// statements with null callbacks. Those null callbacks count as 0: if `on_decl` returns 5 for a
// variable that has a type, visiting the type turns the result into 0. Only 1 is dependable as a
// signal.
i32 ast_visit_translation_unit(const ast_translation_unit* unit, ast_decl_callback on_decl, void* user) {
  if (!unit) return 0;
  i32 result = 0;
  for (u64 i = 0; i < unit->declarations.count; ++i) {
    result = ast_visit_decl(*vector_get<ast_decl*>(&unit->declarations, i), on_decl, nullptr, nullptr, nullptr, user);
    if (result == 1) return 1;
  }
  return result;
}

}  // namespace korvex
