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

// The builtin types of an AST_TYPE_BUILTIN type.
enum ast_builtin_code : u32 {
  AST_BUILTIN_I8 = 30,
  AST_BUILTIN_I16 = 31,
  AST_BUILTIN_I32 = 32,
  AST_BUILTIN_I64 = 33,
  AST_BUILTIN_U8 = 34,
  AST_BUILTIN_U16 = 35,
  AST_BUILTIN_U32 = 36,
  AST_BUILTIN_U64 = 37,
  AST_BUILTIN_F32 = 38,
  AST_BUILTIN_F64 = 39,
  AST_BUILTIN_BOOL = 40,
  AST_BUILTIN_VOID = 41,
};

enum ast_type_kind : u32 {
  AST_TYPE_NAMED = 0,
  AST_TYPE_POINTER = 1,
  AST_TYPE_ARRAY = 2,
  AST_TYPE_FUNCTION = 3,
  AST_TYPE_RECORD = 4,
  AST_TYPE_BUILTIN = 5,
};

struct ast_type {
  ast_type_kind kind;
  text_span span;
  string_view name;
  ast_type* target;       // pointee, element or return type
  ast_expr* count;        // array element count, may be null
  vector members;         // ast_entry: parameters (function) or members (record)
  u8 variadic;
  ast_builtin_code builtin;  // AST_TYPE_BUILTIN
};

enum ast_expr_kind : u32 {
  AST_EXPR_NAME = 1,
  AST_EXPR_INTEGER = 2,
  AST_EXPR_BOOL = 4,
  AST_EXPR_STRING = 5,
  AST_EXPR_CHAR = 6,
  AST_EXPR_UNARY = 8,
  AST_EXPR_BINARY = 9,
  AST_EXPR_ASSIGN = 10,
  AST_EXPR_CALL = 11,
  AST_EXPR_CAST = 12,
  AST_EXPR_SIZEOF = 13,
  // No front end makes these; they are named by the children they carry.
  AST_EXPR_PAIR = 14,    // operands [0] and [1]
  AST_EXPR_SINGLE = 15,  // operand [0]
  AST_EXPR_TRIPLE = 16,  // operands [0], [1] and [2]
  AST_EXPR_LIST = 17,    // the expressions of `arguments`
};

// `op` of a unary expression.
enum ast_unary_op : u32 {
  AST_UNARY_PLUS = 0,
  AST_UNARY_NEGATE = 1,
  AST_UNARY_NOT = 2,
  AST_UNARY_COMPLEMENT = 3,
  AST_UNARY_ADDRESS = 4,
  AST_UNARY_DEREF = 5,
};

// `op` of a binary expression.
enum ast_binary_op : u32 {
  AST_BINARY_ADD = 0,
  AST_BINARY_SUB = 1,
  AST_BINARY_MUL = 2,
  AST_BINARY_DIV = 3,
  AST_BINARY_REM = 4,
  AST_BINARY_AND = 5,
  AST_BINARY_OR = 6,
  AST_BINARY_XOR = 7,
  AST_BINARY_SHL = 8,
  AST_BINARY_SHR = 9,
  AST_BINARY_EQ = 10,
  AST_BINARY_NE = 11,
  AST_BINARY_LT = 12,
  AST_BINARY_LE = 13,
  AST_BINARY_GT = 14,
  AST_BINARY_GE = 15,
  AST_BINARY_LOGICAL_AND = 16,
  AST_BINARY_LOGICAL_OR = 17,
};

// `op` of an assignment: plain, or the compound form of one arithmetic
// operator (AST_ASSIGN_ADD .. AST_ASSIGN_SHR follow add .. shr).
enum ast_assign_op : u32 {
  AST_ASSIGN_PLAIN = 0,
  AST_ASSIGN_ADD = 1,
  AST_ASSIGN_SUB = 2,
  AST_ASSIGN_MUL = 3,
  AST_ASSIGN_DIV = 4,
  AST_ASSIGN_REM = 5,
  AST_ASSIGN_AND = 6,
  AST_ASSIGN_OR = 7,
  AST_ASSIGN_XOR = 8,
  AST_ASSIGN_SHL = 9,
  AST_ASSIGN_SHR = 10,
};

struct ast_expr {
  ast_expr_kind kind;
  text_span span;
  string_view name;       // name; string literal text
  i64 int_value;
  u8 flag;                // integer: literal flag; sizeof: operand is a type
  u32 bit_width;
  u8 bool_value;
  u32 char_value;
  // The operator, by kind: an ast_unary_op, ast_binary_op or ast_assign_op
  // (read through ast_unary_op_of and its two siblings).
  u32 op;
  ast_expr* operands[3];  // unary: [0]; binary/assignment: [0],[1]; AST_EXPR_TRIPLE: all three
  vector arguments;       // ast_expr*: call arguments, AST_EXPR_LIST's list
  ast_type* type;         // cast and sizeof
};

// The operator of a unary, binary or assignment expression.
inline ast_unary_op ast_unary_op_of(const ast_expr* expr) { return static_cast<ast_unary_op>(expr->op); }
inline ast_binary_op ast_binary_op_of(const ast_expr* expr) { return static_cast<ast_binary_op>(expr->op); }
inline ast_assign_op ast_assign_op_of(const ast_expr* expr) { return static_cast<ast_assign_op>(expr->op); }

enum ast_stmt_kind : u32 {
  AST_STMT_BLOCK = 0,
  AST_STMT_DECL = 1,
  AST_STMT_EXPR = 2,
  AST_STMT_IF = 3,
  AST_STMT_WHILE = 4,
  AST_STMT_FOR = 5,
  AST_STMT_BREAK = 6,
  AST_STMT_CONTINUE = 7,
  AST_STMT_RETURN = 8,
  AST_STMT_EMPTY = 9,
};

struct ast_stmt {
  ast_stmt_kind kind;
  text_span span;
  vector statements;      // ast_stmt*: block
  ast_decl* declaration;
  ast_expr* expr;         // expression, condition, return value
  ast_stmt* init;         // for
  ast_expr* step;         // for
  ast_stmt* body;         // then, loop body
  ast_stmt* else_body;
};

enum ast_decl_kind : u32 {
  AST_DECL_FUNCTION = 0,
  AST_DECL_VARIABLE = 1,
  AST_DECL_CONSTANT = 2,
  AST_DECL_STRUCT = 3,
  AST_DECL_ENUM = 4,
  AST_DECL_TYPEDEF = 5,
  AST_DECL_TYPE = 6,
  AST_DECL_EXTERN = 7,
};

struct ast_decl {
  ast_decl_kind kind;
  text_span span;
  string_view name;
  ast_type* type;         // return, variable, aliased or extern type
  vector parameters;      // ast_entry: function parameters, struct members, enumerators
  ast_stmt* body;
  u8 flags[3];            // function: [0] declaration without body
  ast_expr* init;
  string_view link_name;  // extern
  u8 is_function;         // AST_DECL_TYPE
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
