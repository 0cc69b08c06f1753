// A PILOT front end that builds a syntax tree instead of IR: remarks ("R:"),
// text lines ("T:" with a quoted string literal or nothing) and end lines
// ("E:") become the body of the entry function "pilot_main", beside an extern
// declaration of the run-time routine "bestof_pilot_text". The AST lowering
// turns the unit into IR.
#pragma once

#include "support/ast.h"
#include "support/diagnostics.h"
#include "support/source_manager.h"

namespace korvex {

// ---- Node builders: null when the node or its list cannot be made ----

ast_type* pilot_make_builtin_type(ast_context* context, ast_builtin_code builtin, text_span span);
ast_type* pilot_make_pointer_type(ast_context* context, ast_type* pointee, text_span span);
ast_expr* pilot_make_name_expr(ast_context* context, string_view name, text_span span);
ast_expr* pilot_make_string_literal_expr(ast_context* context, string_view text, text_span span);
ast_expr* pilot_make_int_literal_expr(ast_context* context, i64 value, text_span span);
ast_expr* pilot_make_call_expr(ast_context* context, ast_expr* callee, text_span span);
ast_stmt* pilot_make_expr_stmt(ast_context* context, ast_expr* expr, text_span span);
ast_stmt* pilot_make_return_stmt(ast_context* context, ast_expr* value, text_span span);
ast_stmt* pilot_make_block_stmt(ast_context* context, text_span span);

// ---- Assembly and parsing ----

comp_status pilot_append_decl(comp_status* status, ast_translation_unit* unit, ast_decl* decl);
comp_status pilot_append_stmt(comp_status* status, ast_stmt* block, ast_stmt* stmt);
// The extern "bestof_pilot_text": a function of one "text" parameter (a
// pointer to u8) returning void.
comp_status pilot_append_runtime_decls(comp_status* status, ast_context* context, ast_translation_unit* unit,
                                       text_span span);
// The function "pilot_main" returning i64 with `body` as its body.
comp_status pilot_append_entry_function(comp_status* status, ast_context* context, ast_translation_unit* unit,
                                        ast_stmt* body, text_span span);
// Checks the text after "T:" (empty, or a quoted literal) and appends a call
// of bestof_pilot_text with the text between the quotes.
comp_status pilot_append_text_stmt(comp_status* status, ast_context* context, ast_stmt* block, string_view text,
                                   text_span span);
comp_status pilot_frontend_parse_translation_unit(comp_status* status, const source_file* source,
                                                  diagnostic_sink* sink, ast_context* context,
                                                  ast_translation_unit* unit);
// One error diagnostic, category "frontend/pilot_frontend".
comp_status pilot_emit_diag(comp_status* status, diagnostic_sink* sink, text_span span, const char* message);
bool pilot_is_space(char c);
string_view pilot_trim(string_view* out, string_view text);

}  // namespace korvex
