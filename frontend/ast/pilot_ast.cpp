// PILOT to syntax tree: one statement per accepted line in the body of
// "pilot_main". Only remarks, text lines with a quoted literal and end lines
// are understood; the first other line ends the parse with a diagnostic.
#include "frontend/ast/pilot_ast.h"

namespace korvex {

namespace {

// Either character ends a line, so files with \n, \r or \r\n are cut alike.
bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// "X:" where X is the command letter in either case.
bool is_command(string_view line, char upper) {
  // The length test comes first so that both reads stay inside the line. The colon must follow the
  // letter at once: "t:" matches 'T', "T :" does not.
  return line.length >= 2 && (line.data[0] == upper || line.data[0] == upper + ('a' - 'A')) && line.data[1] == ':';
}

}  // namespace

// Like the other node makers below, it returns null when the node cannot be allocated and reports
// nothing; the caller turns null into STATUS_NO_MEMORY.
ast_type* pilot_make_builtin_type(ast_context* context, ast_builtin_code builtin, text_span span) {
  ast_type* type = ast_make_type(context);
  if (!type) return nullptr;
  type->kind = AST_TYPE_BUILTIN;
  type->builtin = builtin;
  type->span = span;
  return type;
}

// A null pointee is stored unchecked, so the caller has to test the pointee as well as the result.
ast_type* pilot_make_pointer_type(ast_context* context, ast_type* pointee, text_span span) {
  ast_type* type = ast_make_type(context);
  if (!type) return nullptr;
  type->kind = AST_TYPE_POINTER;
  type->target = pointee;
  type->span = span;
  return type;
}

ast_expr* pilot_make_name_expr(ast_context* context, string_view name, text_span span) {
  ast_expr* expr = ast_make_expr(context);
  if (!expr) return nullptr;
  expr->kind = AST_EXPR_NAME;
  expr->name = name;
  expr->span = span;
  return expr;
}

// The text goes into the name field as a view, not a copy. For T: lines it points into the source
// text, which must therefore live as long as the tree.
ast_expr* pilot_make_string_literal_expr(ast_context* context, string_view text, text_span span) {
  ast_expr* expr = ast_make_expr(context);
  if (!expr) return nullptr;
  expr->kind = AST_EXPR_STRING;
  expr->name = text;
  expr->span = span;
  return expr;
}

ast_expr* pilot_make_int_literal_expr(ast_context* context, i64 value, text_span span) {
  ast_expr* expr = ast_make_expr(context);
  if (!expr) return nullptr;
  expr->kind = AST_EXPR_INTEGER;
  expr->int_value = value;
  expr->flag = 0;
  expr->bit_width = 64;
  expr->span = span;
  return expr;
}

// The argument vector is set up here, so callers can push into it directly. The callee goes in
// operands[0], the place where type inference looks for the function name. The local status is
// dropped, since null already tells of the failure.
ast_expr* pilot_make_call_expr(ast_context* context, ast_expr* callee, text_span span) {
  ast_expr* expr = ast_make_expr(context);
  if (!expr) return nullptr;
  comp_status s{};
  if (!comp_status_is_ok(vector_init(&s, &expr->arguments, context->arena, sizeof(ast_expr*), 2))) return nullptr;
  expr->kind = AST_EXPR_CALL;
  expr->operands[0] = callee;
  expr->span = span;
  return expr;
}

ast_stmt* pilot_make_expr_stmt(ast_context* context, ast_expr* expr, text_span span) {
  ast_stmt* stmt = ast_make_stmt(context);
  if (!stmt) return nullptr;
  stmt->kind = AST_STMT_EXPR;
  stmt->expr = expr;
  stmt->span = span;
  return stmt;
}

ast_stmt* pilot_make_return_stmt(ast_context* context, ast_expr* value, text_span span) {
  ast_stmt* stmt = ast_make_stmt(context);
  if (!stmt) return nullptr;
  stmt->kind = AST_STMT_RETURN;
  stmt->expr = value;
  stmt->span = span;
  return stmt;
}

// Blocks given to pilot_append_stmt should come from here, because the statement vector has to be
// initialized before the first push.
ast_stmt* pilot_make_block_stmt(ast_context* context, text_span span) {
  ast_stmt* stmt = ast_make_stmt(context);
  if (!stmt) return nullptr;
  comp_status s{};
  if (!comp_status_is_ok(vector_init(&s, &stmt->statements, context->arena, sizeof(ast_stmt*), 8))) return nullptr;
  stmt->kind = AST_STMT_BLOCK;
  stmt->span = span;
  return stmt;
}

// The vector holds pointers to declarations, so the address of the pointer is pushed, not the
// declaration itself.
comp_status pilot_append_decl(comp_status* status, ast_translation_unit* unit, ast_decl* decl) {
  if (!unit || !decl) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pilot_append_decl");
  return vector_push(status, &unit->declarations, &decl);
}

comp_status pilot_append_stmt(comp_status* status, ast_stmt* block, ast_stmt* stmt) {
  if (!block || !stmt) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pilot_append_stmt");
  return vector_push(status, &block->statements, &stmt);
}

// Declares the run-time routine that T: lines call, as an extern function taking one pointer to u8
// and returning nothing.
comp_status pilot_append_runtime_decls(comp_status* status, ast_context* context, ast_translation_unit* unit,
                                       text_span span) {
  const char* fn = "pilot_append_runtime_decls";
  ast_decl* decl = ast_make_decl(context);
  ast_type* u8_type = pilot_make_builtin_type(context, AST_BUILTIN_U8, span);
  ast_type* text_type = pilot_make_pointer_type(context, u8_type, span);
  ast_type* void_type = pilot_make_builtin_type(context, AST_BUILTIN_VOID, span);
  ast_type* function_type = ast_make_type(context);
  // One test covers all five allocations, including a pointer type that was built around a null u8
  // type.
  if (!decl || !u8_type || !text_type || !void_type || !function_type) {
    return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  }
  // In a function type, target is the return type and members holds the parameters.
  function_type->kind = AST_TYPE_FUNCTION;
  function_type->target = void_type;
  function_type->variadic = 0;
  function_type->span = span;
  KX_TRY(vector_init(status, &function_type->members, context->arena, sizeof(ast_entry), 1));
  ast_entry parameter{};
  parameter.name = sv("text");
  parameter.type = text_type;
  parameter.span = span;
  // The parameter is pushed as a whole entry, not as a pointer, so its own vector must be ready
  // before the push.
  KX_TRY(vector_init(status, &parameter.entries, context->arena, sizeof(ast_entry), 1));
  KX_TRY(vector_push(status, &function_type->members, &parameter));
  decl->kind = AST_DECL_EXTERN;
  // This must match the name that pilot_append_text_stmt puts in its calls, as callees are looked
  // up by name.
  decl->name = sv("bestof_pilot_text");
  decl->link_name = sv("bestof_pilot_text");
  decl->type = function_type;
  decl->span = span;
  return pilot_append_decl(status, unit, decl);
}

// Wraps the finished body in the function "pilot_main", which returns i64 and takes no parameters.
// The type field holds the return type directly, and the parameter vector is initialized though it
// stays empty.
comp_status pilot_append_entry_function(comp_status* status, ast_context* context, ast_translation_unit* unit,
                                        ast_stmt* body, text_span span) {
  const char* fn = "pilot_append_entry_function";
  ast_decl* decl = ast_make_decl(context);
  ast_type* i64_type = decl ? pilot_make_builtin_type(context, AST_BUILTIN_I64, span) : nullptr;
  if (!decl || !i64_type) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  decl->kind = AST_DECL_FUNCTION;
  decl->name = sv("pilot_main");
  decl->type = i64_type;
  decl->body = body;
  decl->flags[0] = decl->flags[1] = decl->flags[2] = 0;
  decl->span = span;
  KX_TRY(vector_init(status, &decl->parameters, context->arena, sizeof(ast_entry), 1));
  return pilot_append_decl(status, unit, decl);
}

comp_status pilot_append_text_stmt(comp_status* status, ast_context* context, ast_stmt* block, string_view text,
                                   text_span span) {
  const char* fn = "pilot_append_text_stmt";
  string_view trimmed;
  pilot_trim(&trimmed, text);
  string_view inner{trimmed.data, 0};
  if (trimmed.length > 0) {
    // The length test matters for a lone quote, which is both first and last character: without it
    // the length minus 2 below would wrap around. Inner quotes are kept as they are, with no
    // escapes, so "a"b" yields a"b.
    if (trimmed.length < 2 || trimmed.data[0] != '"' || trimmed.data[trimmed.length - 1] != '"') {
      return comp_status_fail(status, STATUS_REPORTED, "PILOT T: text must be a quoted string");
    }
    inner = string_view{trimmed.data + 1, trimmed.length - 2};
  }
  // The line becomes a call of the run-time text routine with the text
  // between the quotes (an empty text for a bare "T:").
  ast_expr* callee = pilot_make_name_expr(context, sv("bestof_pilot_text"), span);
  ast_expr* literal = pilot_make_string_literal_expr(context, inner, span);
  ast_expr* call = callee && literal ? pilot_make_call_expr(context, callee, span) : nullptr;
  if (!call) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  KX_TRY(vector_push(status, &call->arguments, &literal));
  ast_stmt* stmt = pilot_make_expr_stmt(context, call, span);
  if (!stmt) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  return pilot_append_stmt(status, block, stmt);
}

// Reads the source line by line into one block, then wraps it in the entry function. The lines T:
// "HI" and E: give a call statement and a return of 0. On success the unit holds the run-time
// declaration first and pilot_main second; on failure pilot_main has not been added.
comp_status pilot_frontend_parse_translation_unit(comp_status* status, const source_file* source,
                                                  diagnostic_sink* sink, ast_context* context,
                                                  ast_translation_unit* unit) {
  const char* fn = "pilot_frontend_parse_translation_unit";
  if (!source || !context || !unit) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, fn);
  const string_view text = source->text;
  const u32 length = static_cast<u32>(text.length);
  const text_span whole{source->id, 0, length};
  ast_translation_unit_init(unit, context->arena);
  ast_stmt* body = pilot_make_block_stmt(context, whole);
  if (!body) return comp_status_fail(status, STATUS_NO_MEMORY, fn);
  // An empty span at offset 0 is used because no source text stands for this declaration.
  KX_TRY(pilot_append_runtime_decls(status, context, unit, text_span{source->id, 0, 0}));

  bool saw_end = false;
  u64 cursor = 0;
  while (cursor < text.length) {
    u64 end = cursor;
    while (end < text.length && !is_line_break(text.data[end])) ++end;
    // The end offset is one past the last character of the line and leaves out the line break; the
    // span covers the untrimmed line.
    const text_span line_span{source->id, static_cast<u32>(cursor), static_cast<u32>(end)};
    string_view line;
    pilot_trim(&line, string_view{text.data + cursor, end - cursor});
    if (line.length == 0 || is_command(line, 'R')) {
      // blank line or remark
    } else if (is_command(line, 'T')) {
      string_view rest{line.data + 2, line.length - 2};
      if (!comp_status_is_ok(pilot_append_text_stmt(status, context, body, rest, line_span))) {
        // The diagnostic below writes to its own status, so the caller receives this failure and
        // not the outcome of the report.
        comp_status failure = *status;
        if (sink) {
          comp_status pushed{};  // the failure returned below stands for a message lost for want of memory
          (void)pilot_emit_diag(&pushed, sink, line_span, "PILOT T: text must be a quoted string");
        }
        return *status = failure;
      }
    } else if (is_command(line, 'E')) {
      // An end line becomes "return 0" and does not stop the reading: later lines are still
      // checked and added after the return. Text following "E:" is ignored.
      ast_expr* zero = pilot_make_int_literal_expr(context, 0, line_span);
      ast_stmt* ret = zero ? pilot_make_return_stmt(context, zero, line_span) : nullptr;
      if (!ret) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot return allocation failed");
      KX_TRY(pilot_append_stmt(status, body, ret));
      saw_end = true;
    } else {
      // The sink is optional; without one the parse fails all the same, just with no message sent.
      if (sink) {
        comp_status pushed{};  // as above
        (void)pilot_emit_diag(&pushed, sink, line_span,
                              "this PILOT reader takes only R:, T: with a quoted string, and E: lines");
      }
      return comp_status_fail(status, STATUS_REPORTED, "unsupported PILOT command");
    }
    // Skips the whole run of line breaks, so \r\n counts once and empty lines vanish. It also
    // keeps the loop moving: when the file starts with a break, end equals cursor and this step
    // alone advances.
    cursor = end;
    while (cursor < text.length && is_line_break(text.data[cursor])) ++cursor;
  }
  // A program without an end line gets a return of 0, so the body of pilot_main contains at least
  // one return. Its span is the whole file, as no single line stands for it.
  if (!saw_end) {
    ast_expr* zero = pilot_make_int_literal_expr(context, 0, whole);
    ast_stmt* ret = zero ? pilot_make_return_stmt(context, zero, whole) : nullptr;
    if (!ret) return comp_status_fail(status, STATUS_NO_MEMORY, "pilot implicit return allocation failed");
    KX_TRY(pilot_append_stmt(status, body, ret));
  }
  unit->span = whole;
  return pilot_append_entry_function(status, context, unit, body, whole);
}

// Sends one error to the sink under the PILOT category. A null sink is a failure here, which is
// why the parser tests it before calling.
comp_status pilot_emit_diag(comp_status* status, diagnostic_sink* sink, text_span span, const char* message) {
  if (!sink) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pilot_emit_diag");
  diagnostic d{};
  d.severity = DIAG_ERROR;
  d.code = 0;
  d.span = span;
  d.message = sv(message);
  d.category = sv("frontend/pilot_frontend");
  return diagnostic_emit(status, sink, &d);
}

bool pilot_is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Narrows the view from both ends without copying, so the result points into the same buffer. "
// R: x " has start 2 and end 6, which leaves "R: x". Text of spaces alone gives length 0, since
// the second loop stops at start.
string_view pilot_trim(string_view* out, string_view text) {
  u64 start = 0, end = text.length;
  while (start < end && pilot_is_space(text.data[start])) ++start;
  while (end > start && pilot_is_space(text.data[end - 1])) --end;
  // Null data is passed through as null instead of having an offset added to it.
  return *out = string_view{text.data ? text.data + start : text.data, end - start};
}

}  // namespace korvex
