// A generic syntax-tree store: a context owning every node, four node
// families that begin with a kind and a span, a translation unit listing the
// top-level declarations, and a pre-order visitor.
#pragma once

#include "support/text.h"

namespace korvex {

struct ast_type;
struct ast_expr;
struct ast_stmt;
struct ast_decl;

// One entry of a parameter, member or enumerator list.
struct ast_entry {
  string_view name;
  ast_type* type;
  vector entries;  // left empty
  text_span span;
  ast_expr* value;  // enumerators
};

// Type kinds: 0 named, 1 pointer, 2 array, 3 function, 4 record, 5 builtin.
struct ast_type {
  u32 kind;
  text_span span;
  string_view name;
  ast_type* target;       // pointee, element or return type
  ast_expr* count;        // array element count, may be null
  vector members;         // ast_entry: parameters (function) or members (record)
  u8 variadic;
  u32 builtin;            // 30 i8 .. 37 u64, 38 f32, 39 f64, 40 bool, 41 void
};

// Expression kinds: 1 name, 2 integer, 4 bool, 5 string, 6 char, 8 unary,
// 9 binary, 10 assignment, 11 call, 12 cast, 13 sizeof, 14..17 others.
struct ast_expr {
  u32 kind;
  text_span span;
  string_view name;       // name; string literal text
  i64 int_value;
  u8 flag;                // integer: literal flag; sizeof: operand is a type
  u32 bit_width;
  u8 bool_value;
  u32 char_value;
  u32 op;                 // unary, binary and assignment operator
  ast_expr* operands[3];  // unary: [0]; binary/assignment: [0],[1]; kind 16: all three
  vector arguments;       // ast_expr*: call arguments, kind 17 list
  ast_type* type;         // cast and sizeof
};

// Statement kinds: 0 block, 1 declaration, 2 expression, 3 if, 4 while,
// 5 for, 6 break, 7 continue, 8 return, 9 empty.
struct ast_stmt {
  u32 kind;
  text_span span;
  vector statements;      // ast_stmt*: block
  ast_decl* declaration;
  ast_expr* expr;         // expression, condition, return value
  ast_stmt* init;         // for
  ast_expr* step;         // for
  ast_stmt* body;         // then, loop body
  ast_stmt* else_body;
};

// Declaration kinds: 0 function, 1 variable, 2 constant, 3 struct, 4 enum,
// 5 typedef, 6 type, 7 extern.
struct ast_decl {
  u32 kind;
  text_span span;
  string_view name;
  ast_type* type;         // return, variable, aliased or extern type
  vector parameters;      // ast_entry: function parameters, struct members, enumerators
  ast_stmt* body;
  u8 flags[3];            // function: [0] declaration without body
  ast_expr* init;
  string_view link_name;  // extern
  u8 is_function;         // kind 6
};

struct ast_context {
  korvex::arena* arena;
  vector nodes;  // void*: every node made, in creation order
};

struct ast_translation_unit {
  vector declarations;  // ast_decl*
  text_span span;
};

comp_status ast_context_init(comp_status* status, ast_context* context, arena* a);
void* ast_alloc_node(ast_context* context, u64 size);
comp_status ast_track_node(comp_status* status, ast_context* context, void* node);
ast_type* ast_make_type(ast_context* context);
ast_expr* ast_make_expr(ast_context* context);
ast_stmt* ast_make_stmt(ast_context* context);
ast_decl* ast_make_decl(ast_context* context);
void ast_translation_unit_init(ast_translation_unit* unit, arena* a);
void ast_context_dispose(ast_context* context);

using ast_decl_callback = i32 (*)(ast_decl*, void*);
using ast_stmt_callback = i32 (*)(ast_stmt*, void*);
using ast_expr_callback = i32 (*)(ast_expr*, void*);
using ast_type_callback = i32 (*)(ast_type*, void*);

// Pre-order walks; a callback returning 1 stops the whole walk.
i32 ast_visit_translation_unit(const ast_translation_unit* unit, ast_decl_callback on_decl, void* user);
i32 ast_visit_decl(ast_decl* decl, ast_decl_callback, ast_stmt_callback, ast_expr_callback, ast_type_callback,
                   void* user);
i32 ast_visit_stmt(ast_stmt* stmt, ast_decl_callback, ast_stmt_callback, ast_expr_callback, ast_type_callback,
                   void* user);
i32 ast_visit_expr(ast_expr* expr, ast_decl_callback, ast_stmt_callback, ast_expr_callback, ast_type_callback,
                   void* user);
i32 ast_visit_type_spec(ast_type* type, ast_decl_callback, ast_stmt_callback, ast_expr_callback,
                        ast_type_callback, void* user);

}  // namespace korvex
