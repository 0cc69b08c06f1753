// Lowering of the generic syntax tree to IR: type mapping, storage sizes,
// type inference and constant folding for globals; the per-function lowering
// context with its name bindings; expressions, conditions, statements,
// functions and whole translation units.
//
// Every named variable lives in memory (alloca, load, store) for the
// optimizer to promote later. User errors are diagnostics in the caller's
// sink (category "driver/pipeline") and leave the returned status ok, so the
// caller tests the sink's error count; only allocation failures (1) and null
// arguments (2) come back as statuses.
#pragma once

#include "ir/ir_builder.h"
#include "support/ast.h"
#include "support/diagnostics.h"

namespace korvex {

// What the lowering takes from its caller: the sink that receives user
// errors and the arena that block names and the context's tables come from.
struct ast_lower_host {
  diagnostic_sink* diagnostics;
  korvex::arena* arena;
};

// ---- Types, constants and globals -------------------------------------------

ir_type ast_lower_ir_type_void(ir_type* out);
ir_type ast_lower_ir_type_bool(ir_type* out);
ir_type ast_lower_ir_type_i64(ir_type* out);
ir_type ast_lower_ir_type_ptr(ir_type* out);
ir_type ast_lower_ir_type_from_spec(ir_type* out, const ast_type* spec);
bool ast_lower_ir_type_is_void(const ir_type* type);
bool ast_lower_ir_type_is_bool(const ir_type* type);
bool ast_lower_ir_type_is_integer_scalar(const ir_type* type);
u64 ast_lower_type_spec_storage_size(const ast_translation_unit* unit, const ast_type* spec);
ast_decl* ast_lower_find_named_decl(const ast_translation_unit* unit, string_view name);
ast_type* ast_lower_decl_type_spec(const ast_decl* decl);
ir_type ast_lower_infer_expr_type(ir_type* out, const ast_translation_unit* unit, const ast_expr* expr);
comp_status ast_lower_eval_const_expr_internal(comp_status* status, const ast_translation_unit* unit,
                                              const ast_expr* expr, i32 depth, i64* value);
comp_status ast_lower_eval_const_expr(comp_status* status, const ast_translation_unit* unit, const ast_expr* expr,
                                     i64* value);
comp_status ast_lower_append_global_initializer(comp_status* status, ir_global* global, i64 value);
comp_status ast_lower_global_decl(comp_status* status, const ast_lower_host* host, const ast_translation_unit* unit,
                                       const ast_decl* decl, ir_module* module);
bool ast_lower_declares_function(const ast_translation_unit* unit, string_view name);
ir_type ast_lower_declared_function_return_type(ir_type* out, const ast_translation_unit* unit, string_view name);

// ---- The per-function lowering context ----------------------------------------

struct lower_binding {
  string_view name;    // points into the AST text
  ir_type type;        // of the value, or of the object in storage
  ast_type* type_spec;  // declared AST type or null
  ir_value value;      // value binding: the value; storage binding: its address
  u8 is_storage;
  u8 is_mutable;
};

struct lower_loop {
  ir_basic_block* break_target;
  ir_basic_block* continue_target;
};

struct lower_address {
  ir_value address;
  ir_type type;         // of the object at the address
  ast_type* type_spec;  // AST type of that object, or null
};

struct lower_context {
  ast_lower_host host;
  ast_translation_unit* unit;
  ir_module* module;
  ir_builder builder;
  vector bindings;     // lower_binding, innermost last
  vector scope_marks;  // u64 binding counts at scope entry
  vector loops;        // lower_loop, innermost last
  vector literals;     // ir_global*
  u32 block_counter;
  u32 literal_counter;  // runs across the translation unit
  u8 saw_return;
};

// Pushes one error diagnostic (category "driver/pipeline") at `span`.
comp_status lower_report(comp_status* status, const ast_lower_host* host, const text_span* span, const char* message);

lower_binding* lower_find_binding(lower_context* ctx, string_view name);
ast_type* lower_binding_type_spec(const lower_binding* binding);
ast_type* lower_expr_type_spec(lower_context* ctx, const ast_expr* expr);
comp_status lower_bind_value(comp_status* status, lower_context* ctx, string_view name, const ir_value* value);
comp_status lower_bind_storage_ex(comp_status* status, lower_context* ctx, string_view name, const ir_type* type,
                                  ast_type* type_spec, const ir_value* address, u8 is_mutable);
comp_status lower_bind_storage(comp_status* status, lower_context* ctx, string_view name, const ir_type* type,
                               ast_type* type_spec, const ir_value* address);
comp_status lower_seed_global_bindings(comp_status* status, lower_context* ctx);

comp_status lower_emit_const(comp_status* status, lower_context* ctx, const ir_type* type, i64 value,
                             const text_span* span, ir_value* out);
comp_status lower_emit_alloca(comp_status* status, lower_context* ctx, const ir_type* slot_type,
                              const text_span* span, ir_value* out);
comp_status lower_emit_load(comp_status* status, lower_context* ctx, const ir_value* address, const ir_type* type,
                            const text_span* span, ir_value* out);
comp_status lower_emit_store(comp_status* status, lower_context* ctx, const ir_value* address,
                             const ir_value* value, const text_span* span);
comp_status lower_emit_compare(comp_status* status, lower_context* ctx, u32 opcode, const ir_value* left,
                               const ir_value* right, const text_span* span, ir_value* out);
// Converts `value` by value to `target` with one cast when the two types
// differ (a bool target compares against zero instead); void on either side
// leaves the value as it is.
comp_status lower_convert(comp_status* status, lower_context* ctx, const ir_value* value, const ir_type* target,
                          const text_span* span, ir_value* out);
ir_global* lower_create_string_literal(lower_context* ctx, string_view bytes);
comp_status lower_load_binding(comp_status* status, lower_context* ctx, const lower_binding* binding,
                               const text_span* span, ir_value* out);
comp_status lower_store_binding(comp_status* status, lower_context* ctx, const lower_binding* binding,
                                const ir_value* value, const text_span* span);
comp_status lower_address_expr(comp_status* status, lower_context* ctx, const ast_expr* expr, lower_address* out);
comp_status lower_coerce_to_bool(comp_status* status, lower_context* ctx, const ir_value* value,
                                 const text_span* span, ir_value* out);
ir_opcode lower_binary_opcode(ast_binary_op op);
ir_opcode lower_compare_opcode(ast_binary_op op);
comp_status lower_call_expr(comp_status* status, lower_context* ctx, const ast_expr* call, ir_value* out);
comp_status lower_expr(comp_status* status, lower_context* ctx, const ast_expr* expr, ir_value* out);

// ---- Functions, statements and the translation unit ------------------------

comp_status ast_lower_translation_unit(comp_status* status, const ast_lower_host* host, ast_translation_unit* unit,
                                            ir_module* module);
comp_status lower_function(comp_status* status, const ast_lower_host* host, ast_translation_unit* unit, ast_decl* decl,
                           ir_module* module);
// lower_function with the unit-wide string-literal counter taken from and
// handed back through `literal_counter` (null: start at 0).
comp_status lower_function_counted(comp_status* status, const ast_lower_host* host, ast_translation_unit* unit,
                                   ast_decl* decl, ir_module* module, u32* literal_counter);
comp_status lower_stmt(comp_status* status, lower_context* ctx, const ast_stmt* stmt);
comp_status lower_stmt_scoped_if_needed(comp_status* status, lower_context* ctx, const ast_stmt* stmt);
comp_status lower_condition(comp_status* status, lower_context* ctx, const ast_expr* expr,
                            ir_basic_block* true_block, ir_basic_block* false_block);
comp_status lower_local_decl(comp_status* status, lower_context* ctx, const ast_decl* decl);
comp_status lower_push_scope(comp_status* status, lower_context* ctx);
void lower_pop_scope(lower_context* ctx);
comp_status lower_push_loop(comp_status* status, lower_context* ctx, ir_basic_block* break_target,
                            ir_basic_block* continue_target);
void lower_pop_loop(lower_context* ctx);
lower_loop* lower_current_loop(lower_context* ctx);
string_view lower_make_block_name(string_view* out, lower_context* ctx, const char* prefix);
ir_basic_block* lower_create_block(lower_context* ctx, const char* prefix);
comp_status lower_switch_to_fresh_block(comp_status* status, lower_context* ctx, const char* prefix);

}  // namespace korvex
